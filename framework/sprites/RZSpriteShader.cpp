/*
 * Gives a sprite its own fragment program and keeps the compiled programs in a process-wide cache
 * by name. initWithTexture() fetches or compiles the subclass's program, attaches it and then
 * calls onInitShaderEnded(). On each draw a custom command is queued ahead of the base class's
 * drawing; when the queue runs it, onDraw() loads the mask and the subclass's parameters into the
 * program state and applies them.
 */
#include "framework/sprites/RZSpriteShader.h"

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/ProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/textures/Texture2D.h"

std::unordered_map<std::string, engine::GLProgram*>* RZSpriteShader::s_glProgramCache = nullptr;

// Only a successful build is cached, so a source that fails is compiled again on the next call.
// The map holds plain pointers, and the retain keeps each program alive for as long as it is
// listed.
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

RZSpriteShader::~RZSpriteShader() {
    if (_maskTexture) _maskTexture->release();
}

bool RZSpriteShader::initWithTexture(engine::Texture2D* texture, const engine::Rect& rect, bool rotated) {
    if (!RZSpriteBlendEquation::initWithTexture(texture, rect, rotated)) return false;
    engine::GLProgram* program = addShader(getShaderName(), getShaderFrag());
    // A program that does not build leaves the sprite on the standard one (the engine logged why).
    if (program) {
        // A re-initialised sprite keeps the state it has, so values set on it stay.
        if (getProgram() != program) setProgram(program);
        _maskLocation = program->getUniformLocation("u_mask");
    } else {
        _maskLocation = -1;
    }
    // Runs even when no program was built, so overrides must cope with uniforms that are not
    // there.
    onInitShaderEnded();
    return true;
}

void RZSpriteShader::setMaskTexture(engine::Texture2D* texture) {
    // Retaining first keeps the texture alive when the one already set is passed again.
    if (texture) texture->retain();
    if (_maskTexture) _maskTexture->release();
    _maskTexture = texture;
}

void RZSpriteShader::draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    // The callback runs later, from the queue, so the transform and flags are captured by value.
    // `this` is captured as a plain pointer, so the sprite has to outlive the queued command.
    _drawCommand.init(_globalZOrder, [this, transform, flags] { onDraw(transform, flags); });
    renderer->addCommand(&_drawCommand);
    RZSpriteBlendEquation::draw(renderer, transform, flags);
}

void RZSpriteShader::setGrayEnabled(bool on, bool recursive) {
    const bool wasGray = isGrayEnabled();
    RZSpriteBlendEquation::setGrayEnabled(on, recursive);
    // Only a real change from grey to normal restores the program. It is looked up without
    // compiling, so a program that never built leaves the base class's choice in place.
    if (wasGray && !on) {
        if (engine::GLProgram* own = getShader(getShaderName())) setProgram(own);
    }
}

void RZSpriteShader::onDraw(const engine::Mat4& transform, uint32_t /*flags*/) {
    engine::ProgramState* state = getProgramState();
    if (!state) return;
    // A location of -1 means the program has no u_mask or was not built, and the mask is then
    // skipped.
    if (_maskTexture && _maskLocation != -1) state->setUniformTexture("u_mask", _maskTexture);
    onDrawBindParameters(state);
    state->apply(transform);
}

// The early return for d <= 0 keeps greys from dividing by zero. Pure green (0, 1, 0) gives l =
// 0.5, d = 1, s = 1 and h = (0 - 0) / 1 + 2 = 2, returned as 2 / 6 = 0.333; hsl2rgb() then gets q
// = 1 and p = 0 and returns (0, 1, 0).
const char* RZSpriteShader::hslFunctionsSource() {
    return R"(
vec3 rgb2hsl(vec3 c) {
    float maxC = max(max(c.r, c.g), c.b);
    float minC = min(min(c.r, c.g), c.b);
    float l = (maxC + minC) * 0.5;
    float d = maxC - minC;
    if (d <= 0.0) return vec3(0.0, 0.0, l);
    float s = l < 0.5 ? d / (maxC + minC) : d / (2.0 - maxC - minC);
    float h;
    if (maxC == c.r)
        h = (c.g - c.b) / d + (c.g < c.b ? 6.0 : 0.0);
    else if (maxC == c.g)
        h = (c.b - c.r) / d + 2.0;
    else
        h = (c.r - c.g) / d + 4.0;
    return vec3(h / 6.0, s, l);
}
float hue2rgb(float p, float q, float t) {
    if (t < 0.0) t += 1.0;
    if (t > 1.0) t -= 1.0;
    if (t < 1.0 / 6.0) return p + (q - p) * 6.0 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}
vec3 hsl2rgb(vec3 hsl) {
    if (hsl.y <= 0.0) return vec3(hsl.z);
    float q = hsl.z < 0.5 ? hsl.z * (1.0 + hsl.y) : hsl.z + hsl.y - hsl.z * hsl.y;
    float p = 2.0 * hsl.z - q;
    return vec3(hue2rgb(p, q, hsl.x + 1.0 / 3.0), hue2rgb(p, q, hsl.x), hue2rgb(p, q, hsl.x - 1.0 / 3.0));
}
)";
}
