#pragma once

#include <string>

#include "engine/math/Geometry.h"
#include "framework/sprites/RZSprite.h"

// A framework sprite whose texture repeats: a rectangle larger than the image tiles it.
class RZSpriteTile : public RZSprite {
public:
    // Null when the file cannot be loaded.
    static RZSpriteTile* create(const std::string& file, const engine::Rect& rect);

protected:
    RZSpriteTile() = default;
};
