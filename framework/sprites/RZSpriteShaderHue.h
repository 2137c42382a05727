#pragma once

#include "framework/sprites/RZSpriteShader.h"

// Blends the sprite with its mask texture: the mask's hue with the sprite's saturation and lightness.
class RZSpriteShaderHue : public RZSpriteShader {
public:
    // Loads the file premultiplied; the sprite is returned even when the file does not load.
    static RZSpriteShaderHue* create(const char* file);

    const char* getShaderFrag() override;
    const char* getShaderName() override { return "hue"; }

protected:
    RZSpriteShaderHue() = default;
};
