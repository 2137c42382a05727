#pragma once

#include "framework/sprites/RZSprite.h"

namespace engine {
class GLProgram;
}

// The grey program: the sprite's colour turned to its luminance, alpha kept. The sprite class is a
// framework sprite that starts in the framework's grey mode.
class RZSpriteShaderGray : public RZSprite {
public:
    static engine::GLProgram* getShader();
    // Loads the file premultiplied; the sprite is returned even when the file does not load.
    static RZSpriteShaderGray* create(const char* file);

    // Turns the grey mode on for the sprite and its framework children.
    virtual void onInit();

    using RZSprite::initWithTexture;
    bool initWithTexture(engine::Texture2D* texture, const engine::Rect& rect, bool rotated) override;

protected:
    RZSpriteShaderGray() = default;
};
