#pragma once

#include "framework/sprites/RZSpriteShader.h"

namespace engine {
class GLProgram;
}

// A tent blur of adjustable radius (in texels) and density: samples `sampleStep` = radius / sample
// count apart on each axis, weighted by (radius - |x|)(radius - |y|).
class RZSpriteShaderBlur : public RZSpriteShader {
public:
    // Loads the file premultiplied; the sprite is returned even when the file does not load.
    static RZSpriteShaderBlur* create(const char* file);
    static engine::GLProgram* getShader();

    const char* getShaderFrag() override;
    const char* getShaderName() override { return "blur"; }
    void onDrawBindParameters(engine::ProgramState* state) override;

    // Values <= 0 are ignored.
    void setBlurRadius(float radius);
    float getBlurRadius() const { return _blurRadius; }
    // Values <= 1 are ignored.
    void setBlurSampleNum(float count);
    float getBlurSampleNum() const { return _blurSampleNum; }

protected:
    RZSpriteShaderBlur() = default;

    float _blurRadius = 5.f;
    float _blurSampleNum = 3.f;
};
