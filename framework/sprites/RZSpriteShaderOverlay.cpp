/*
 * Supplies a fragment shader that picks one of two blend formulas per colour channel.
 */
#include "framework/sprites/RZSpriteShaderOverlay.h"

namespace {

// step(0.5, t.rgb) takes high from 0.5 upwards, where both formulas give m. With t 0.25 and m 0.5,
// low gives 0.25.
const char* const kSource = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform sampler2D u_mask;
void main() {
    vec4 t = texture2D(u_texture, v_texCoord);
    vec4 m = texture2D(u_mask, v_texCoord);
    vec3 low = 2.0 * t.rgb * m.rgb;
    vec3 high = vec3(1.0) - 2.0 * (vec3(1.0) - t.rgb) * (vec3(1.0) - m.rgb);
    gl_FragColor = v_fragmentColor * vec4(mix(low, high, step(0.5, t.rgb)), t.a);
}
)";

}  // namespace

RZSpriteShaderOverlay* RZSpriteShaderOverlay::create(const char* file) {
    return createLoaded(new RZSpriteShaderOverlay(), file);
}

const char* RZSpriteShaderOverlay::getShaderFrag() {
    return kSource;
}
