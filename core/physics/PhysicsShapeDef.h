#pragma once

#include <memory>
#include <vector>

#include "engine/math/Vec2.h"
#include "engine/physics/b2compat.h"

// One fixture of a loaded shape: the Box2D fixture definition with the shape it owns, and the
// callback value the file gives it (kept for the game, not passed to Box2D).
struct PhysicsFixtureDef {
    b2FixtureDef fixture;
    std::unique_ptr<b2Shape> shape;
    int callbackValue = 0;
};

// A shape read from a physics-editor file: its fixtures in file order and its anchor point (as
// written in the file, in points).
struct PhysicsShapeDef {
    std::vector<PhysicsFixtureDef> fixtures;
    engine::Vec2 anchorPoint;
};
