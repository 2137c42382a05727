#pragma once

#include "framework/sprites/RZSpriteShader.h"

// Blends the sprite with its mask texture: the mask's saturation with the sprite's hue and lightness.
class RZSpriteShaderSaturation : public RZSpriteShader {
public:
    // Loads the file premultiplied; the sprite is returned even when the file does not load.
    static RZSpriteShaderSaturation* create(const char* file);

    const char* getShaderFrag() override;
    const char* getShaderName() override { return "saturation"; }

protected:
    RZSpriteShaderSaturation() = default;
};
