/*
 * Supplies a fragment shader that lightens the sprite by its mask.
 */
#include "framework/sprites/RZSpriteShaderScreen.h"

namespace {

// With t 0.5 and m 0.5 a channel becomes 1 - 0.5 * 0.5 = 0.75; a black mask changes nothing.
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
    gl_FragColor = v_fragmentColor * vec4(vec3(1.0) - (vec3(1.0) - t.rgb) * (vec3(1.0) - m.rgb), t.a);
}
)";

}  // namespace

RZSpriteShaderScreen* RZSpriteShaderScreen::create(const char* file) {
    return createLoaded(new RZSpriteShaderScreen(), file);
}

const char* RZSpriteShaderScreen::getShaderFrag() {
    return kSource;
}
