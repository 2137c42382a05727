/*
 * Blurs with a fixed 25-read kernel, so the texel size is the only parameter to supply. The
 * program can be had from getShader() for use elsewhere, or through the sprite, which refreshes
 * "resolution" from its current texture before each draw.
 */
#include "framework/sprites/RZSpriteShaderBlurQuick.h"

#include "engine/renderer/ProgramState.h"
#include "engine/textures/Texture2D.h"

namespace {

// Offsets (i - 2) * 5/3 texels with weights 1 - |i - 2| / 3 per axis; the 25 products sum to 9,
// so the kernel 25 * a_i * a_j sums to 225.
const char* const kBlurQuickSource = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform vec2 resolution;
void main() {
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 5; ++i) {
        float di = float(i) - 2.0;
        float ai = 1.0 - abs(di) / 3.0;
        for (int j = 0; j < 5; ++j) {
            float dj = float(j) - 2.0;
            float aj = 1.0 - abs(dj) / 3.0;
            vec2 offset = vec2(di, dj) * (5.0 / 3.0) * resolution;
            sum += texture2D(u_texture, v_texCoord + offset) * (25.0 * ai * aj);
        }
    }
    gl_FragColor = sum / 225.0 * v_fragmentColor;
}
)";

}  // namespace

engine::GLProgram* RZSpriteShaderBlurQuick::getShader() {
    return RZSpriteShader::addShader("blurQuick", kBlurQuickSource);
}

RZSpriteShaderBlurQuick* RZSpriteShaderBlurQuick::create(const char* file) {
    return createLoaded(new RZSpriteShaderBlurQuick(), file);
}

const char* RZSpriteShaderBlurQuick::getShaderFrag() {
    return kBlurQuickSource;
}

void RZSpriteShaderBlurQuick::onDrawBindParameters(engine::ProgramState* state) {
    const engine::Texture2D* texture = getTexture();
    // A 200 x 100 texture gives (0.005, 0.01), so the outermost horizontal reads lie 2 * 5/3 *
    // 0.005 = 0.0167 from the centre. A missing or empty texture leaves the earlier value in
    // place.
    if (texture && texture->getPixelsWide() > 0 && texture->getPixelsHigh() > 0)
        state->setUniformVec2("resolution", engine::Vec2(1.f / static_cast<float>(texture->getPixelsWide()),
                                                         1.f / static_cast<float>(texture->getPixelsHigh())));
}
