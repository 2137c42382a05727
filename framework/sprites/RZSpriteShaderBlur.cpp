/*
 * Blurs a sprite in a single pass by averaging a square of texture reads whose weight falls off
 * towards the radius. The setters store the radius and density, and onDrawBindParameters() turns
 * them into uniforms before each draw, so a change shows at the next one.
 */
#include "framework/sprites/RZSpriteShaderBlur.h"

#include "engine/renderer/ProgramState.h"
#include "engine/textures/Texture2D.h"

namespace {

// GLSL ES 1.00 loops need constant bounds: the loops stop at the radius, and at 64 samples a side
// whatever the parameters say.
const char* const kSource = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform vec2 resolution;
uniform float blurRadius;
uniform float sampleNum;
uniform float sampleStep;
void main() {
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int i = 1; i <= 64; ++i) {
        float x = -blurRadius + sampleStep * float(i);
        if (x >= blurRadius) break;
        for (int j = 1; j <= 64; ++j) {
            float y = -blurRadius + sampleStep * float(j);
            if (y >= blurRadius) break;
            float weight = (blurRadius - abs(x)) * (blurRadius - abs(y));
            sum += texture2D(u_texture, v_texCoord + vec2(x * resolution.x, y * resolution.y)) * weight;
            total += weight;
        }
    }
    gl_FragColor = total > 0.0 ? sum / total * v_fragmentColor : vec4(0.0);
}
)";

}  // namespace

RZSpriteShaderBlur* RZSpriteShaderBlur::create(const char* file) {
    return createLoaded(new RZSpriteShaderBlur(), file);
}

// Uses the same name and source as the sprite's own set-up, so both share one cached program
// whichever asks first.
engine::GLProgram* RZSpriteShaderBlur::getShader() {
    return addShader("blur", kSource);
}

const char* RZSpriteShaderBlur::getShaderFrag() {
    return kSource;
}

void RZSpriteShaderBlur::onDrawBindParameters(engine::ProgramState* state) {
    const engine::Texture2D* texture = getTexture();
    // Without a usable size the division is skipped and "resolution" keeps its earlier value.
    if (texture && texture->getPixelsWide() > 0 && texture->getPixelsHigh() > 0)
        state->setUniformVec2("resolution", engine::Vec2(1.f / static_cast<float>(texture->getPixelsWide()),
                                                         1.f / static_cast<float>(texture->getPixelsHigh())));
    state->setUniformFloat("blurRadius", _blurRadius);
    state->setUniformFloat("sampleNum", _blurSampleNum);
    // The defaults give 5 / 3 = 1.67 texels, so each axis samples -3.33, -1.67, 0, 1.67 and 3.33:
    // 25 reads per pixel.
    state->setUniformFloat("sampleStep", _blurRadius / _blurSampleNum);
}

void RZSpriteShaderBlur::setBlurRadius(float radius) {
    if (radius > 0.f) _blurRadius = radius;
}

void RZSpriteShaderBlur::setBlurSampleNum(float count) {
    // A count of 1 would leave only the centre sample, which is no blur at all.
    if (count > 1.f) _blurSampleNum = count;
}
