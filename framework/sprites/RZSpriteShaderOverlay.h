#pragma once

#include "framework/sprites/RZSpriteShader.h"

// Blends the sprite with its mask texture: overlay: dark parts of the sprite multiply with the mask, light
// parts screen.
class RZSpriteShaderOverlay : public RZSpriteShader {
public:
    // Loads the file premultiplied; the sprite is returned even when the file does not load.
    static RZSpriteShaderOverlay* create(const char* file);

    const char* getShaderFrag() override;
    const char* getShaderName() override { return "overlay"; }

protected:
    RZSpriteShaderOverlay() = default;
};
