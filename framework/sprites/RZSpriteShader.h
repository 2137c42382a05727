#pragma once

#include <string>
#include <unordered_map>

#include "engine/renderer/CustomCommand.h"
#include "framework/sprites/RZSpriteBlendEquation.h"

namespace engine {
class GLProgram;
class ProgramState;
class Texture2D;
}  // namespace engine

// A framework sprite drawn through a fragment program of its own, named by the subclass, with an
// optional second ("mask") texture sampled at the same texture coordinates and a hook that sets the
// program's parameters before every draw.
//
// The class also owns the framework's program cache: programs compiled once per process and shared
// by name, used with or without a shader sprite.
class RZSpriteShader : public RZSpriteBlendEquation {
public:
    // The program cached under `name`; otherwise one made from the standard sprite vertex source
    // (world-space vertices) and `fragmentSource`, cached and returned. A cached name is never
    // compiled again, whatever source is passed. Null when the source does not compile or link.
    static engine::GLProgram* addShader(const std::string& name, const std::string& fragmentSource);
    // The cached program or null; never compiles.
    static engine::GLProgram* getShader(const std::string& name);

    static std::unordered_map<std::string, engine::GLProgram*>* s_glProgramCache;

    ~RZSpriteShader() override;

    virtual const char* getShaderFrag() = 0;
    virtual const char* getShaderName() = 0;
    virtual void onInit() {}
    // Sets the program's own uniforms for the next draw.
    virtual void onDrawBindParameters(engine::ProgramState* state) { (void)state; }
    // Runs once the program is in place; subclasses look up their uniforms here.
    virtual void onInitShaderEnded() {}
    virtual void onDraw(const engine::Mat4& transform, uint32_t flags);

    using RZSpriteBlendEquation::initWithTexture;
    // The engine sprite's set-up, then the program of this class becomes the sprite's.
    bool initWithTexture(engine::Texture2D* texture, const engine::Rect& rect, bool rotated) override;

    // Retained; null drops the mask.
    void setMaskTexture(engine::Texture2D* texture);
    engine::Texture2D* getMaskTexture() const { return _maskTexture; }
    int getMaskLocation() const { return _maskLocation; }

    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;

    // Out of grey mode the sprite goes back to its own program rather than the standard one.
    void setGrayEnabled(bool on, bool recursive) override;

    void onBeforeVisitScissor() override { RZSpriteBlendEquation::onBeforeVisitScissor(); }
    void onAfterVisitScissor() override { RZSpriteBlendEquation::onAfterVisitScissor(); }

protected:
    RZSpriteShader() = default;

    // GLSL functions rgb2hsl(vec3) -> (hue, saturation, lightness), all in 0..1, and hsl2rgb(vec3),
    // for the programs that recombine colours in HSL.
    static const char* hslFunctionsSource();

    int _maskLocation = -1;
    engine::Texture2D* _maskTexture = nullptr;
    engine::CustomCommand _drawCommand;
};
