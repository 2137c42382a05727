#pragma once

#include "framework/sprites/RZSpriteShader.h"

namespace engine {
class GLProgram;
}

// The quick blur: a 5 x 5 tent (1, 2, 3, 2, 1 on each axis) sampled 1.67 texels apart. Its user
// sets the uniform "resolution" to the size of one texel (1 / texture width, 1 / texture height);
// the sprite does that itself before each draw.
class RZSpriteShaderBlurQuick : public RZSpriteShader {
public:
    static engine::GLProgram* getShader();
    // Loads the file premultiplied; the sprite is returned even when the file does not load.
    static RZSpriteShaderBlurQuick* create(const char* file);

    const char* getShaderFrag() override;
    const char* getShaderName() override { return "blurQuick"; }
    void onDrawBindParameters(engine::ProgramState* state) override;

protected:
    RZSpriteShaderBlurQuick() = default;
};
