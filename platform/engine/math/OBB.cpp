/*
 * Builds an oriented box from an axis-aligned one and transforms it, moving any scale out of the
 * axes into the extents.
 */
#include "engine/math/OBB.h"

namespace engine {

OBB::OBB(const AABB& box) {
    if (box.isEmpty()) return;
    center = box.getCenter();
    extents = (box.max - box.min) * 0.5f;
}

void OBB::transform(const Mat4& matrix) {
    center = matrix.transformPoint(center);
    auto axis = [&](const Vec3& a, float& extent) {
        // With w = 0 the translation reaches only the center.
        const Vec4 v = matrix.transformVector(Vec4(a.x, a.y, a.z, 0.f));
        Vec3 out(v.x, v.y, v.z);
        const float length = out.length();
        extent *= length;
        // An axis scaled to zero stays zero.
        if (length > 0.f) out = out * (1.f / length);
        return out;
    };
    xAxis = axis(xAxis, extents.x);
    yAxis = axis(yAxis, extents.y);
    zAxis = axis(zAxis, extents.z);
}

}  // namespace engine
