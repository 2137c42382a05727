#pragma once

#include "engine/math/Mat4.h"

namespace engine {

// An axis-aligned box. A fresh box is empty (min above max) until a point or box is merged in.
struct AABB {
    Vec3 min{1.f, 1.f, 1.f};
    Vec3 max{-1.f, -1.f, -1.f};

    AABB() = default;
    AABB(const Vec3& lo, const Vec3& hi) : min(lo), max(hi) {}

    bool isEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    void reset() { *this = AABB(); }
    void merge(const AABB& other);
    void updateMinMax(const Vec3* points, int count);
    Vec3 getCenter() const { return (min + max) * 0.5f; }

    // The eight corners: the face at max z counter-clockwise from the top left as seen from +z
    // (0 left top, 1 left bottom, 2 right bottom, 3 right top), then the face at min z from the
    // right top (4 right top, 5 right bottom, 6 left bottom, 7 left top), so corner i of one face
    // lies across from corner 7 - i of the other.
    void getCorners(Vec3* corners) const;
};

}  // namespace engine
