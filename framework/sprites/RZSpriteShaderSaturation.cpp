#include "framework/sprites/RZSpriteShaderSaturation.h"

#include <string>

namespace {

const char* const kHead = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform sampler2D u_mask;
)";

const char* const kMain = R"(
void main() {
    vec4 t = texture2D(u_texture, v_texCoord);
    vec4 m = texture2D(u_mask, v_texCoord);
    if (m.a == 0.0 || t.a == 0.0) {
        gl_FragColor = v_fragmentColor * t;
        return;
    }
    vec3 ht = rgb2hsl(t.rgb);
    vec3 hm = rgb2hsl(m.rgb);
    gl_FragColor = v_fragmentColor * vec4(hsl2rgb(vec3(ht.x, hm.y, ht.z)), t.a);
}
)";

}  // namespace

RZSpriteShaderSaturation* RZSpriteShaderSaturation::create(const char* file) {
    return createLoaded(new RZSpriteShaderSaturation(), file);
}

const char* RZSpriteShaderSaturation::getShaderFrag() {
    static const std::string source = std::string(kHead) + hslFunctionsSource() + kMain;
    return source.c_str();
}
