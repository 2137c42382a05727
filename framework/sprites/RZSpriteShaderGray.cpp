/*
 * Keeps a luminance program in the shared cache, and makes a sprite that enters grey mode each
 * time it is successfully initialised with a texture.
 */
#include "framework/sprites/RZSpriteShaderGray.h"

#include "framework/sprites/RZSpriteShader.h"

namespace {

// The weights add up to 1, so white stays white, while pure green becomes 0.587.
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

engine::GLProgram* RZSpriteShaderGray::getShader() {
    return RZSpriteShader::addShader("gray", kGraySource);
}

RZSpriteShaderGray* RZSpriteShaderGray::create(const char* file) {
    auto* sprite = new RZSpriteShaderGray();
    sprite->initWithFile(file ? file : "", true);
    sprite->autorelease();
    return sprite;
}

void RZSpriteShaderGray::onInit() {
    setGrayEnabled(true, true);
}

bool RZSpriteShaderGray::initWithTexture(engine::Texture2D* texture, const engine::Rect& rect, bool rotated) {
    if (!RZSprite::initWithTexture(texture, rect, rotated)) return false;
    // Runs after the base set-up has succeeded, so initialising again turns grey mode back on.
    onInit();
    return true;
}
