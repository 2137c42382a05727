/*
 * Supplies a fragment shader that multiplies vertex colour, sprite texel and mask texel.
 */
#include "framework/sprites/RZSpriteShaderMultiply.h"

namespace {

// Sprite alpha 0.5 under mask alpha 0.5 gives 0.25 before the vertex colour.
const char* const kSource = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform sampler2D u_mask;
void main() {
    gl_FragColor = v_fragmentColor * texture2D(u_texture, v_texCoord) * texture2D(u_mask, v_texCoord);
}
)";

}  // namespace

RZSpriteShaderMultiply* RZSpriteShaderMultiply::create(const char* file) {
    return createLoaded(new RZSpriteShaderMultiply(), file);
}

const char* RZSpriteShaderMultiply::getShaderFrag() {
    return kSource;
}
