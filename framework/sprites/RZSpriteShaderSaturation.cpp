/*
 * Holds its blend shader text in a function static, built on first use, so the returned pointer
 * stays valid.
 */
#include "framework/sprites/RZSpriteShaderSaturation.h"

#include <string>

RZSpriteShaderSaturation* RZSpriteShaderSaturation::create(const char* file) {
    return createLoaded(new RZSpriteShaderSaturation(), file);
}

const char* RZSpriteShaderSaturation::getShaderFrag() {
    static const std::string source = hslMaskBlendSource("ht.x, hm.y, ht.z");
    return source.c_str();
}
