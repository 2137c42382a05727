#pragma once

#include "framework/sprites/RZSpriteShader.h"

namespace engine {
class GLProgram;
}

// Shows the sprite as square cells of one colour each, the mean of the texels under an n x n block;
// cells are aligned to the pixels of the target. The vertex colour is not applied.
class RZSpriteShaderMosaic : public RZSpriteShader {
public:
    // Loads the file premultiplied; the sprite is returned even when the file does not load.
    static RZSpriteShaderMosaic* create(const char* file);
    static engine::GLProgram* getShader();

    const char* getShaderFrag() override;
    const char* getShaderName() override { return "mosaic"; }
    void onDrawBindParameters(engine::ProgramState* state) override;

    // Cell size in pixels; values <= 0 are ignored.
    void setMosaic(float cellSize);
    float getMosaic() const { return _mosaic; }

protected:
    RZSpriteShaderMosaic() = default;

    float _mosaic = 12.f;
};
