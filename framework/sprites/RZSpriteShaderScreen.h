#pragma once

#include "framework/sprites/RZSpriteShader.h"

// Blends the sprite with its mask texture: screen: one minus the product of the inverted colours; the
// sprite's alpha.
class RZSpriteShaderScreen : public RZSpriteShader {
public:
    // Loads the file premultiplied; the sprite is returned even when the file does not load.
    static RZSpriteShaderScreen* create(const char* file);

    const char* getShaderFrag() override;
    const char* getShaderName() override { return "screen"; }

protected:
    RZSpriteShaderScreen() = default;
};
