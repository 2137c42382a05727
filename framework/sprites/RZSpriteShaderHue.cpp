/*
 * Builds its fragment source once and keeps it in a static string behind the returned pointer.
 */
#include "framework/sprites/RZSpriteShaderHue.h"

#include <string>

RZSpriteShaderHue* RZSpriteShaderHue::create(const char* file) {
    return createLoaded(new RZSpriteShaderHue(), file);
}

const char* RZSpriteShaderHue::getShaderFrag() {
    static const std::string source = hslMaskBlendSource("hm.x, ht.y, ht.z");
    return source.c_str();
}
