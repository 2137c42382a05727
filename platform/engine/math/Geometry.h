/*
 * Holds 2D size and rectangle values built on Vec2. A Rect is stored as an origin plus a size, and
 * its min, mid and max getters derive the edges that the point, overlap and union methods work
 * from. Those methods take width and height as non-negative: with a negative width getMaxX lies
 * below getMinX and containsPoint holds for no point.
 */
#pragma once

#include <algorithm>

#include "engine/math/Vec2.h"

namespace engine {

struct Size {
    float width = 0.f;
    float height = 0.f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    // Explicit here but implicit in the conversion back to Vec2, so a Size passes where a Vec2 is
    // wanted, while a position does not silently become a size.
    explicit constexpr Size(const Vec2& v) : width(v.x), height(v.y) {}

    void setSize(float w, float h) { width = w, height = h; }
    constexpr bool equals(const Size& o) const { return width == o.width && height == o.height; }
    constexpr bool operator==(const Size& o) const { return equals(o); }
    constexpr bool operator!=(const Size& o) const { return !equals(o); }
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr Size operator/(float s) const { return {width / s, height / s}; }
    constexpr Size operator+(const Size& o) const { return {width + o.width, height + o.height}; }
    constexpr Size operator-(const Size& o) const { return {width - o.width, height - o.height}; }
    constexpr operator Vec2() const { return {width, height}; }

    static const Size ZERO;
};

struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    void setRect(float x, float y, float w, float h) { origin.set(x, y), size.setSize(w, h); }
    constexpr float getMinX() const { return origin.x; }
    constexpr float getMidX() const { return origin.x + size.width / 2.f; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMidY() const { return origin.y + size.height / 2.f; }
    constexpr float getMaxY() const { return origin.y + size.height; }

    constexpr bool equals(const Rect& o) const { return origin == o.origin && size == o.size; }
    constexpr bool operator==(const Rect& o) const { return equals(o); }
    constexpr bool operator!=(const Rect& o) const { return !equals(o); }

    // Edges count as inside.
    constexpr bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Rejects only when a gap separates the two on some axis, so touching edges count: x ranges
    // 0..10 and 10..15 meet, because 10 < 10 is false.
    constexpr bool intersectsRect(const Rect& r) const {
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    // An empty rectangle still contributes its origin: ZERO joined with (5, 5, 10, 10) gives (0,
    // 0, 15, 15).
    Rect unionWithRect(const Rect& r) const {
        float minX = std::min(getMinX(), r.getMinX()), minY = std::min(getMinY(), r.getMinY());
        float maxX = std::max(getMaxX(), r.getMaxX()), maxY = std::max(getMaxY(), r.getMaxY());
        return Rect(minX, minY, maxX - minX, maxY - minY);
    }
    void merge(const Rect& r) { *this = unionWithRect(r); }

    static const Rect ZERO;
};

}  // namespace engine
