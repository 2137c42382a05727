#pragma once

#include "engine/math/OBB.h"

namespace engine {

// A half line from an origin along a unit direction.
struct Ray {
    Vec3 origin;
    Vec3 direction{0.f, 0.f, -1.f};

    Ray() = default;
    // The direction is normalised.
    Ray(const Vec3& from, const Vec3& towards);

    // Whether the ray meets the box (faces included); a box behind the origin is missed.
    bool intersects(const OBB& box) const;
};

}  // namespace engine
