#include "engine/math/Ray.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

Ray::Ray(const Vec3& from, const Vec3& towards) : origin(from), direction(towards) {
    direction.normalize();
}

bool Ray::intersects(const OBB& box) const {
    // Slabs along each of the box's axes, in the box's own frame.
    const Vec3 toCenter = box.center - origin;
    const Vec3 axes[3] = {box.xAxis, box.yAxis, box.zAxis};
    const float extents[3] = {box.extents.x, box.extents.y, box.extents.z};
    float tNear = 0.f;
    float tFar = std::numeric_limits<float>::max();
    for (int i = 0; i < 3; ++i) {
        const float e = axes[i].dot(toCenter);
        const float f = axes[i].dot(direction);
        // Tolerance for a flat box hit edge on and for rounding in the transforms.
        const float slack = 1e-4f * std::max(1.f, std::fabs(e));
        if (std::fabs(f) < 1e-8f) {
            if (std::fabs(e) > extents[i] + slack) return false;  // parallel and outside the slab
            continue;
        }
        float t1 = (e - extents[i] - slack) / f;
        float t2 = (e + extents[i] + slack) / f;
        if (t1 > t2) std::swap(t1, t2);
        tNear = std::max(tNear, t1);
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return false;
    }
    return true;
}

}  // namespace engine
