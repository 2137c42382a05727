#pragma once

#include <string>
#include <unordered_map>

namespace engine {
class GLProgram;
}

// The framework's own fragment programs, compiled once per process and shared by name. The cache
// holds one reference to each program and is never emptied.
class RZSpriteShader {
public:
    // The program cached under `name`; otherwise one made from the standard sprite vertex source
    // (world-space vertices) and `fragmentSource`, cached and returned. A cached name is never
    // compiled again, whatever source is passed. Null when the source does not compile or link.
    static engine::GLProgram* addShader(const std::string& name, const std::string& fragmentSource);
    // The cached program or null; never compiles.
    static engine::GLProgram* getShader(const std::string& name);

    static std::unordered_map<std::string, engine::GLProgram*>* s_glProgramCache;
};
