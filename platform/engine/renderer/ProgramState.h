#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/Mat4.h"

namespace engine {

class GLProgram;
class Texture2D;

// A program plus the values of its own uniforms, applied together before a draw.
class ProgramState : public Ref {
public:
    // A new state of its own (for a node that sets uniforms).
    static ProgramState* create(GLProgram* program);
    // The shared state of a program with no uniforms of its own; setting a uniform on it affects
    // everything that shares it.
    static ProgramState* getOrCreate(GLProgram* program);
    // The same for a program of the cache, by name; null when the cache has no such program.
    static ProgramState* getOrCreate(std::string_view programName);
    // Drops the shared states (with the programs, when the context goes).
    static void purgeShared();

    GLProgram* getProgram() const { return _program; }
    bool hasUniforms() const { return !_uniforms.empty(); }

    void setUniformFloat(const std::string& name, float value);
    void setUniformVec2(const std::string& name, const Vec2& value);
    void setUniformVec3(const std::string& name, const Vec3& value);
    void setUniformVec4(const std::string& name, const Vec4& value);
    void setUniformMat4(const std::string& name, const Mat4& value);
    // Binds the texture to a unit of its own (1 and up; unit 0 is the node's texture).
    void setUniformTexture(const std::string& name, unsigned textureName);
    void setUniformTexture(const std::string& name, Texture2D* texture);

    // Uses the program, loads the standard matrices for `modelView` and every uniform set here.
    void apply(const Mat4& modelView);

    ~ProgramState() override;

private:
    explicit ProgramState(GLProgram* program);

    enum class Kind { Float, Vec2, Vec3, Vec4, Mat4, Texture };
    struct Uniform {
        std::string name;
        int location;
        Kind kind;
        float values[16];
        unsigned texture;
        unsigned unit;
    };
    Uniform* slot(const std::string& name, Kind kind);

    GLProgram* _program = nullptr;
    std::vector<Uniform> _uniforms;
    unsigned _nextUnit = 1;
};

}  // namespace engine
