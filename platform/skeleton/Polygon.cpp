/*
 * Stores a polygon and tests whether a point lies inside by counting the edges that a ray from it
 * towards larger x crosses.
 */
#include "skeleton/Polygon.h"

#include <cstddef>

spPolygon* spPolygon_create(int capacity) {
    auto* p = new spPolygon();
    if (capacity > 0) p->vertices.reserve(static_cast<std::size_t>(capacity));
    return p;
}

void spPolygon_dispose(spPolygon* self) {
    delete self;
}

bool spPolygon_containsPoint(const spPolygon* self, float x, float y) {
    return self &&
           spPolygon_containsPoint(self->vertices.data(), static_cast<int>(self->vertices.size()), x, y);
}

bool spPolygon_containsPoint(const float* v, int count, float x, float y) {
    // Six floats make three corners, the fewest that enclose an area.
    if (!v || count < 6) return false;
    int n = count / 2 * 2;
    bool inside = false;
    for (int i = 0, j = n - 2; i < n; j = i, i += 2) {
        float xi = v[i], yi = v[i + 1], xj = v[j], yj = v[j + 1];
        // The first test passes only for an edge whose ends differ in y, so the division never
        // meets a zero. Its strict comparison makes a ray through a corner between two rising
        // edges count once.
        if ((yi < y) != (yj < y) && x < xi + (y - yi) / (yj - yi) * (xj - xi)) inside = !inside;
    }
    return inside;
}
