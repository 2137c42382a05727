/*
 * Recolours a sprite in HSL from one mask colour and two scale factors, kept as fields and sent as
 * uniforms before each draw. The fragment source is joined from three pieces on first use.
 */
#include "framework/sprites/RZSpriteShaderColorHSL.h"

#include <string>

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/ProgramState.h"

namespace {

const char* const kHead = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform float s_scale;
uniform float l_scale;
uniform vec3 c_mask;
)";

// A white mask has saturation 0 and lightness 1, so it turns the sprite grey at its own lightness.
// The default black mask has lightness 0, so the sprite is drawn black until setMaskColor() is
// called.
const char* const kMain = R"(
void main() {
    vec4 t = texture2D(u_texture, v_texCoord);
    vec3 ht = rgb2hsl(t.rgb);
    vec3 hc = rgb2hsl(c_mask);
    vec3 hsl = vec3(hc.x, hc.y * ht.y * s_scale, ht.z * hc.z * l_scale);
    gl_FragColor = v_fragmentColor * vec4(hsl2rgb(hsl), t.a);
}
)";

}  // namespace

RZSpriteShaderColorHSL* RZSpriteShaderColorHSL::create(const char* file) {
    return createLoaded(new RZSpriteShaderColorHSL(), file);
}

const char* RZSpriteShaderColorHSL::getShaderFrag() {
    // GLSL needs functions declared before they are used, so the HSL helpers go ahead of main().
    static const std::string source = std::string(kHead) + hslFunctionsSource() + kMain;
    return source.c_str();
}

void RZSpriteShaderColorHSL::onInitShaderEnded() {
    engine::GLProgram* program = getProgram();
    _saturationLocation = program ? program->getUniformLocation("s_scale") : -1;
    _luminosityLocation = program ? program->getUniformLocation("l_scale") : -1;
    _maskColorLocation = program ? program->getUniformLocation("c_mask") : -1;
}

void RZSpriteShaderColorHSL::onDrawBindParameters(engine::ProgramState* state) {
    state->setUniformFloat("s_scale", _saturationScale);
    state->setUniformFloat("l_scale", _luminosityScale);
    state->setUniformVec3("c_mask", _maskColor);
}

void RZSpriteShaderColorHSL::setMaskColor(const engine::Color3B& color) {
    _maskColor = engine::Vec3(color.r / 255.f, color.g / 255.f, color.b / 255.f);
}
