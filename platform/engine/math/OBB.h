#pragma once

#include "engine/math/AABB.h"

namespace engine {

// An oriented box: a centre, three unit axes and the half extent along each.
struct OBB {
    Vec3 center;
    Vec3 xAxis{1.f, 0.f, 0.f}, yAxis{0.f, 1.f, 0.f}, zAxis{0.f, 0.f, 1.f};
    Vec3 extents;  // half sizes along the axes

    OBB() = default;
    explicit OBB(const AABB& box);

    // Moves the box by an affine transform; a skew or uneven scale keeps the box's own axes at
    // the transformed directions (their lengths scale the extents).
    void transform(const Mat4& matrix);
};

}  // namespace engine
