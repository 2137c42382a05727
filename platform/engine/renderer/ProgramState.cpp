/*
 * Stores uniform values by name and sends them to GL in one go when the state is applied. Setters
 * only write to a slot on the CPU side, so they may run while another program is in use. States
 * come in two kinds: autoreleased ones from create, and shared ones, one per program, owned by a
 * static map until purged.
 */
#include "engine/renderer/ProgramState.h"

#include <GLES2/gl2.h>

#include <cstring>
#include <map>

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLState.h"
#include "engine/renderer/ProgramCache.h"
#include "engine/textures/Texture2D.h"

namespace engine {
namespace {
// Each state retains its program, so a key can't dangle or be reused by a new program while its
// entry exists.
std::map<GLProgram*, ProgramState*>& shared() {
    static std::map<GLProgram*, ProgramState*> states;
    return states;
}
}  // namespace

ProgramState::ProgramState(GLProgram* program) : _program(program) {
    if (_program) _program->retain();
}

ProgramState::~ProgramState() {
    if (_program) _program->release();
}

ProgramState* ProgramState::create(GLProgram* program) {
    if (!program) return nullptr;
    auto* state = new ProgramState(program);
    state->autorelease();
    return state;
}

ProgramState* ProgramState::getOrCreate(GLProgram* program) {
    if (!program) return nullptr;
    auto& states = shared();
    auto it = states.find(program);
    if (it != states.end()) return it->second;
    auto* state = new ProgramState(program);  // the map keeps this reference
    states[program] = state;
    return state;
}

ProgramState* ProgramState::getOrCreate(std::string_view programName) {
    // An unknown name gives a null program, which the other overload turns into a null state.
    return getOrCreate(ProgramCache::getInstance()->get(programName));
}

void ProgramState::purgeShared() {
    auto& states = shared();
    for (auto& kv : states) kv.second->release();
    states.clear();
}

// Finds the uniform or appends it, looking up its location once, on first use. The returned
// pointer is good only until another new name is added, as the vector may then move its elements.
ProgramState::Uniform* ProgramState::slot(const std::string& name, Kind kind) {
    for (Uniform& u : _uniforms)
        if (u.name == name) {
            // Setting a name again with another type reuses its entry, and apply follows the
            // latest kind.
            u.kind = kind;
            return &u;
        }
    int location = _program ? _program->getUniformLocation(name) : -1;
    Uniform u{name, location, kind, {}, 0, 0};
    _uniforms.push_back(u);
    return &_uniforms.back();
}

void ProgramState::setUniformFloat(const std::string& name, float value) {
    slot(name, Kind::Float)->values[0] = value;
}

void ProgramState::setUniformVec2(const std::string& name, const Vec2& value) {
    Uniform* u = slot(name, Kind::Vec2);
    u->values[0] = value.x;
    u->values[1] = value.y;
}

void ProgramState::setUniformVec3(const std::string& name, const Vec3& value) {
    Uniform* u = slot(name, Kind::Vec3);
    u->values[0] = value.x;
    u->values[1] = value.y;
    u->values[2] = value.z;
}

void ProgramState::setUniformVec4(const std::string& name, const Vec4& value) {
    Uniform* u = slot(name, Kind::Vec4);
    u->values[0] = value.x;
    u->values[1] = value.y;
    u->values[2] = value.z;
    u->values[3] = value.w;
}

void ProgramState::setUniformMat4(const std::string& name, const Mat4& value) {
    std::memcpy(slot(name, Kind::Mat4)->values, value.m, sizeof(value.m));
}

void ProgramState::setUniformTexture(const std::string& name, unsigned textureName) {
    Uniform* u = slot(name, Kind::Texture);
    // Unit 0 means none assigned yet. The first texture name gets unit 1 and the second unit 2;
    // setting either again changes the texture but keeps the unit.
    if (u->unit == 0) u->unit = _nextUnit++;
    u->texture = textureName;
}

void ProgramState::setUniformTexture(const std::string& name, Texture2D* texture) {
    setUniformTexture(name, texture ? texture->getName() : 0u);
}

void ProgramState::apply(const Mat4& modelView) {
    if (!_program) return;
    // Must come first: the glUniform calls below write to whichever program is in use.
    _program->use();
    _program->setBuiltinUniforms(modelView);
    for (const Uniform& u : _uniforms) {
        // The program has no such active uniform; skipping it also saves a texture bind that
        // nothing would sample.
        if (u.location < 0) continue;
        switch (u.kind) {
            case Kind::Float:
                glUniform1f(u.location, u.values[0]);
                break;
            case Kind::Vec2:
                glUniform2fv(u.location, 1, u.values);
                break;
            case Kind::Vec3:
                glUniform3fv(u.location, 1, u.values);
                break;
            case Kind::Vec4:
                glUniform4fv(u.location, 1, u.values);
                break;
            case Kind::Mat4:
                glUniformMatrix4fv(u.location, 1, GL_FALSE, u.values);
                break;
            case Kind::Texture:
                GLState::bindTexture2DN(u.unit, u.texture);
                // The sampler uniform takes the unit's index, not the texture name.
                glUniform1i(u.location, static_cast<GLint>(u.unit));
                break;
        }
    }
}

}  // namespace engine
