#pragma once

namespace engine {
class GLProgram;
}

// The grey program: the sprite's colour turned to its luminance, alpha kept.
class RZSpriteShaderGray {
public:
    static engine::GLProgram* getShader();
};
