#pragma once

namespace engine {
class GLProgram;
}

// The quick blur: a 5 x 5 tent (1, 2, 3, 2, 1 on each axis) sampled 1.67 texels apart. Its user
// sets the uniform "resolution" to the size of one texel (1 / texture width, 1 / texture height).
class RZSpriteShaderBlurQuick {
public:
    static engine::GLProgram* getShader();
};
