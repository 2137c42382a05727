/*
 * Provides the small float vectors that the geometry, matrix and ray code compute with. Operators
 * return new values, while set, the compound assignments and normalize change the object in place.
 * Vec2 has the widest set of operations, and Vec4 only carries its components. Angles are in
 * radians and positive ones turn counter-clockwise with y up.
 */
#pragma once

#include <cmath>

namespace engine {

struct Vec2 {
    float x = 0.f;
    float y = 0.f;

    constexpr Vec2() = default;
    constexpr Vec2(float xx, float yy) : x(xx), y(yy) {}

    void set(float xx, float yy) { x = xx, y = yy; }

    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) {
        x += o.x, y += o.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& o) {
        x -= o.x, y -= o.y;
        return *this;
    }
    Vec2& operator*=(float s) {
        x *= s, y *= s;
        return *this;
    }
    // Exact comparison; use fuzzyEquals for values that went through rounding.
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    // Avoids the square root, so compare it with a squared limit: a distance of 3 is tested
    // against 9.
    constexpr float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    constexpr float distanceSquared(const Vec2& o) const { return (*this - o).lengthSquared(); }
    constexpr float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    // Positive when `o` lies counter-clockwise of this vector, negative when clockwise and 0 when
    // parallel: (1,0) with (0,1) gives 1.
    constexpr float cross(const Vec2& o) const { return x * o.y - y * o.x; }
    // atan2(y, x) in radians.
    float getAngle() const { return std::atan2(y, x); }
    // Signed angle from this vector to `o`, in radians.
    float getAngle(const Vec2& o) const { return std::atan2(cross(o), dot(o)); }
    // A zero vector stays zero instead of becoming NaN, and callers such as MotionStreak::draw
    // rely on that. The length is taken first because x changes before y is divided. Example:
    // (3,4) becomes (0.6,0.8).
    void normalize() {
        float n = length();
        if (n > 0.f) x /= n, y /= n;
    }
    Vec2 getNormalized() const {
        Vec2 v = *this;
        v.normalize();
        return v;
    }
    // `t` is not clamped, so values outside 0..1 extrapolate: from 0 to 10 with t = 1.5 gives 15.
    constexpr Vec2 lerp(const Vec2& to, float t) const { return *this + (to - *this) * t; }
    // Rotates the offset from the pivot, then adds the pivot back. (2,1) about (1,1) by a quarter
    // turn has offset (1,0), which becomes (0,1), so the result is about (1,2).
    Vec2 rotateByAngle(const Vec2& pivot, float radians) const {
        Vec2 d = *this - pivot;
        float c = std::cos(radians), s = std::sin(radians);
        return pivot + Vec2(d.x * c - d.y * s, d.x * s + d.y * c);
    }
    // Checks each axis separately with the limit included, so the tolerance is a square, not a
    // circle: an offset of (1,1) passes with variance 1 although its length is about 1.41.
    bool fuzzyEquals(const Vec2& o, float variance) const {
        return std::fabs(x - o.x) <= variance && std::fabs(y - o.y) <= variance;
    }

    // True when the closed segments AB and CD cross. Parallel and collinear segments give false.
    static bool isSegmentIntersect(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D);

    // Declared only, because Vec2 is still incomplete inside its own body; the values are defined
    // in Math.cpp.
    static const Vec2 ZERO;
    static const Vec2 ONE;
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
    static const Vec2 ANCHOR_TOP_LEFT;
    static const Vec2 ANCHOR_BOTTOM_RIGHT;
    static const Vec2 ANCHOR_TOP_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_LEFT;
    static const Vec2 ANCHOR_MIDDLE_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_TOP;
    static const Vec2 ANCHOR_MIDDLE_BOTTOM;
};

inline constexpr Vec2 operator*(float s, const Vec2& v) {
    return v * s;
}

using Point = Vec2;

struct Vec3 {
    float x = 0.f, y = 0.f, z = 0.f;
    constexpr Vec3() = default;
    constexpr Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}
    constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vec3& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr float dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    // Follows the right-hand rule: x cross y gives z, and swapping the operands flips the sign.
    constexpr Vec3 cross(const Vec3& o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    float length() const { return std::sqrt(dot(*this)); }
    // Leaves a zero vector at zero, so a caller that needs a unit length must rule that input out.
    void normalize() {
        float n = length();
        if (n > 0.f) x /= n, y /= n, z /= n;
    }
};

struct Vec4 {
    float x = 0.f, y = 0.f, z = 0.f, w = 0.f;
    constexpr Vec4() = default;
    constexpr Vec4(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}
};

}  // namespace engine
