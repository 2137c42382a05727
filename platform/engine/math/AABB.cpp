/*
 * Grows a box around points and other boxes and lists its corners; growth goes through merge,
 * which handles empty boxes.
 */
#include "engine/math/AABB.h"

#include <algorithm>

namespace engine {

void AABB::merge(const AABB& other) {
    // An empty box still holds numbers, 1 and -1 by default, that would otherwise stretch the
    // result: a minimum of 5 would drop to 1.
    if (other.isEmpty()) return;
    if (isEmpty()) {
        *this = other;
        return;
    }
    min = {std::min(min.x, other.min.x), std::min(min.y, other.min.y), std::min(min.z, other.min.z)};
    max = {std::max(max.x, other.max.x), std::max(max.y, other.max.y), std::max(max.z, other.max.z)};
}

void AABB::updateMinMax(const Vec3* points, int count) {
    // A box with equal ends counts as non-empty, so single points merge. The existing extent is
    // kept; call reset first to fit only these points.
    for (int i = 0; i < count; ++i) merge(AABB(points[i], points[i]));
}

// Writes eight elements, so the caller's array must have room for them.
void AABB::getCorners(Vec3* corners) const {
    corners[0] = {min.x, max.y, max.z};
    corners[1] = {min.x, min.y, max.z};
    corners[2] = {max.x, min.y, max.z};
    corners[3] = {max.x, max.y, max.z};
    corners[4] = {max.x, max.y, min.z};
    corners[5] = {max.x, min.y, min.z};
    corners[6] = {min.x, min.y, min.z};
    corners[7] = {min.x, max.y, min.z};
}

}  // namespace engine
