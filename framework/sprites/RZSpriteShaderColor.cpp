/*
 * Supplies the fragment source from a static string built once, so the pointer returned stays
 * valid.
 */
#include "framework/sprites/RZSpriteShaderColor.h"

#include <string>

RZSpriteShaderColor* RZSpriteShaderColor::create(const char* file) {
    return createLoaded(new RZSpriteShaderColor(), file);
}

const char* RZSpriteShaderColor::getShaderFrag() {
    static const std::string source = hslMaskBlendSource("hm.x, hm.y, ht.z");
    return source.c_str();
}
