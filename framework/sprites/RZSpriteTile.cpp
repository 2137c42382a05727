/*
 * Creates an autoreleased sprite whose texture wraps on both axes.
 */
#include "framework/sprites/RZSpriteTile.h"

#include <GLES2/gl2.h>

#include "engine/textures/Texture2D.h"

RZSpriteTile* RZSpriteTile::create(const std::string& file, const engine::Rect& rect) {
    auto* sprite = new RZSpriteTile();
    if (!sprite->initWithFile(file, rect, true)) {
        delete sprite;
        return nullptr;
    }
    // Core OpenGL ES 2.0 samples GL_REPEAT properly only with power-of-two texture sides.
    sprite->getTexture()->setTexParameters(GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT);
    sprite->autorelease();
    return sprite;
}
