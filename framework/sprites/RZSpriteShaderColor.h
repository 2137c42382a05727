#pragma once

#include "framework/sprites/RZSpriteShader.h"

// Blends the sprite with its mask texture: the mask's hue and saturation with the sprite's lightness.
class RZSpriteShaderColor : public RZSpriteShader {
public:
    // Loads the file premultiplied; the sprite is returned even when the file does not load.
    static RZSpriteShaderColor* create(const char* file);

    const char* getShaderFrag() override;
    const char* getShaderName() override { return "color"; }

protected:
    RZSpriteShaderColor() = default;
};
