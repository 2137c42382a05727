#pragma once

#include "framework/sprites/RZSpriteShader.h"

// Blends the sprite with its mask texture: multiply: the sprite times the mask on all four channels.
class RZSpriteShaderMultiply : public RZSpriteShader {
public:
    // Loads the file premultiplied; the sprite is returned even when the file does not load.
    static RZSpriteShaderMultiply* create(const char* file);

    const char* getShaderFrag() override;
    const char* getShaderName() override { return "multiply"; }

protected:
    RZSpriteShaderMultiply() = default;
};
