#include "framework/sprites/RZSpriteShaderGray.h"

#include "framework/sprites/RZSpriteShader.h"

namespace {

const char* const kGraySource = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main() {
    vec4 c = v_fragmentColor * texture2D(u_texture, v_texCoord);
    float g = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    gl_FragColor = vec4(g, g, g, c.a);
}
)";

}  // namespace

engine::GLProgram* RZSpriteShaderGray::getShader() { return RZSpriteShader::addShader("gray", kGraySource); }
