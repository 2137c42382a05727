#include "framework/sprites/RZSpriteShader.h"

#include "engine/renderer/GLProgram.h"

std::unordered_map<std::string, engine::GLProgram*>* RZSpriteShader::s_glProgramCache = nullptr;

engine::GLProgram* RZSpriteShader::addShader(const std::string& name, const std::string& fragmentSource) {
    if (engine::GLProgram* cached = getShader(name)) return cached;
    engine::GLProgram* program = engine::GLProgram::createWithSources(
        engine::GLProgram::VERTEX_SOURCE_POSITION_TEXTURE_COLOR_NO_MVP, fragmentSource);
    if (!program) return nullptr;  // the engine has logged why
    if (!s_glProgramCache) s_glProgramCache = new std::unordered_map<std::string, engine::GLProgram*>();
    program->retain();
    (*s_glProgramCache)[name] = program;
    return program;
}

engine::GLProgram* RZSpriteShader::getShader(const std::string& name) {
    if (!s_glProgramCache) return nullptr;
    auto it = s_glProgramCache->find(name);
    return it == s_glProgramCache->end() ? nullptr : it->second;
}
