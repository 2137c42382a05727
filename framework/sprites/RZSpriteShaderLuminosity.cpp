/*
 * Builds its blend shader text once and keeps it static, so the returned pointer outlives the
 * call.
 */
#include "framework/sprites/RZSpriteShaderLuminosity.h"

#include <string>

RZSpriteShaderLuminosity* RZSpriteShaderLuminosity::create(const char* file) {
    return createLoaded(new RZSpriteShaderLuminosity(), file);
}

const char* RZSpriteShaderLuminosity::getShaderFrag() {
    static const std::string source = hslMaskBlendSource("ht.x, ht.y, hm.z");
    return source.c_str();
}
