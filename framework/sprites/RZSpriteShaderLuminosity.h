#pragma once

#include "framework/sprites/RZSpriteShader.h"

// Blends the sprite with its mask texture: the mask's lightness with the sprite's hue and saturation.
class RZSpriteShaderLuminosity : public RZSpriteShader {
public:
    // Loads the file premultiplied; the sprite is returned even when the file does not load.
    static RZSpriteShaderLuminosity* create(const char* file);

    const char* getShaderFrag() override;
    const char* getShaderName() override { return "luminosity"; }

protected:
    RZSpriteShaderLuminosity() = default;
};
