#include "framework/sprites/RZSpriteShaderMosaic.h"

#include "engine/renderer/ProgramState.h"
#include "engine/textures/Texture2D.h"

namespace {

// Every fragment of a cell steps back by its offset o in the cell and averages the n x n texels from
// there, so the whole cell reads the same block. "resolution" is the texture size in texels, signed
// so that stepping back in the texture is stepping back on the target (see onDrawBindParameters).
// GLSL ES 1.00 loops need constant bounds: cells stop at 64 texels a side.
const char* const kSource = R"(
varying mediump vec2 v_texCoord;
uniform vec2 resolution;
uniform float mosaic;
void main() {
    vec2 o = mod(floor(gl_FragCoord.xy), mosaic);
    vec4 sum = vec4(0.0);
    float count = 0.0;
    for (int i = 0; i < 64; ++i) {
        if (float(i) >= mosaic) break;
        for (int j = 0; j < 64; ++j) {
            if (float(j) >= mosaic) break;
            sum += texture2D(u_texture, v_texCoord - (o + vec2(float(i), float(j))) / resolution);
            count += 1.0;
        }
    }
    gl_FragColor = sum / count;
}
)";

float signOf(float value) {
    return value < 0.f ? -1.f : 1.f;
}

}  // namespace

RZSpriteShaderMosaic* RZSpriteShaderMosaic::create(const char* file) {
    return createLoaded(new RZSpriteShaderMosaic(), file);
}

engine::GLProgram* RZSpriteShaderMosaic::getShader() {
    return addShader("mosaic", kSource);
}

const char* RZSpriteShaderMosaic::getShaderFrag() {
    return kSource;
}

void RZSpriteShaderMosaic::onDrawBindParameters(engine::ProgramState* state) {
    const engine::Texture2D* texture = getTexture();
    if (texture && texture->getPixelsWide() > 0 && texture->getPixelsHigh() > 0) {
        // Picture rows run top down while target rows run bottom up, and flips or mirroring
        // transforms turn either way round. With the texture size taken unsigned, the cells of an
        // upright sprite would slide by their own offset and smear instead of staying flat, so each
        // axis gets the sign of how the texture coordinate moves along the target's axis.
        const engine::Mat4& mv = getModelViewTransform();
        const engine::Vec2 bl = mv.transformPoint(engine::Vec2(_quad.bl.vertices.x, _quad.bl.vertices.y));
        const engine::Vec2 br = mv.transformPoint(engine::Vec2(_quad.br.vertices.x, _quad.br.vertices.y));
        const engine::Vec2 tl = mv.transformPoint(engine::Vec2(_quad.tl.vertices.x, _quad.tl.vertices.y));
        const float du = (_quad.br.texCoords.u - _quad.bl.texCoords.u) * signOf(br.x - bl.x);
        const float dv = (_quad.tl.texCoords.v - _quad.bl.texCoords.v) * signOf(tl.y - bl.y);
        state->setUniformVec2("resolution",
                              engine::Vec2(signOf(du) * static_cast<float>(texture->getPixelsWide()),
                                           signOf(dv) * static_cast<float>(texture->getPixelsHigh())));
    }
    state->setUniformFloat("mosaic", _mosaic);
}

void RZSpriteShaderMosaic::setMosaic(float cellSize) {
    if (cellSize > 0.f) _mosaic = cellSize;
}
