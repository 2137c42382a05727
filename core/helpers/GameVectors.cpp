/*
 * Provides plain arithmetic on vectors of two, three and four floats. Apart from the MAKE_
 * functions, results are written to the first argument and returned as a reference to it, so calls
 * can be nested. The normalise functions use this: they pass the length function's result straight
 * on as the divisor.
 */
#include "core/helpers/GameVectors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

VECTOR2 MAKE_VECTOR2(float x, float y) {
    return VECTOR2{x, y};
}
VECTOR3 MAKE_VECTOR3(float x, float y, float z) {
    return VECTOR3{x, y, z};
}
VECTOR4 MAKE_VECTOR4(float x, float y, float z, float w) {
    return VECTOR4{x, y, z, w};
}

// The sum is built in full before it is assigned, so out may be the same object as a or b. The
// subtractions, products and quotients below work the same way.
VECTOR2& Vec2Add(VECTOR2& out, const VECTOR2& a, const VECTOR2& b) {
    out = {a.x + b.x, a.y + b.y};
    return out;
}
VECTOR3& Vec3Add(VECTOR3& out, const VECTOR3& a, const VECTOR3& b) {
    out = {a.x + b.x, a.y + b.y, a.z + b.z};
    return out;
}
VECTOR4& Vec4Add(VECTOR4& out, const VECTOR4& a, const VECTOR4& b) {
    out = {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
    return out;
}
VECTOR2& Vec2Sub(VECTOR2& out, const VECTOR2& a, const VECTOR2& b) {
    out = {a.x - b.x, a.y - b.y};
    return out;
}
VECTOR3& Vec3Sub(VECTOR3& out, const VECTOR3& a, const VECTOR3& b) {
    out = {a.x - b.x, a.y - b.y, a.z - b.z};
    return out;
}
VECTOR4& Vec4Sub(VECTOR4& out, const VECTOR4& a, const VECTOR4& b) {
    out = {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
    return out;
}
VECTOR2& Vec2Mul(VECTOR2& out, const VECTOR2& a, float f) {
    out = {a.x * f, a.y * f};
    return out;
}
VECTOR3& Vec3Mul(VECTOR3& out, const VECTOR3& a, float f) {
    out = {a.x * f, a.y * f, a.z * f};
    return out;
}
VECTOR4& Vec4Mul(VECTOR4& out, const VECTOR4& a, float f) {
    out = {a.x * f, a.y * f, a.z * f, a.w * f};
    return out;
}
// The divisor is not checked, so the caller must keep f from being zero; the three- and four-part
// versions share this rule.
VECTOR2& Vec2Div(VECTOR2& out, const VECTOR2& a, float f) {
    out = {a.x / f, a.y / f};
    return out;
}
VECTOR3& Vec3Div(VECTOR3& out, const VECTOR3& a, float f) {
    out = {a.x / f, a.y / f, a.z / f};
    return out;
}
VECTOR4& Vec4Div(VECTOR4& out, const VECTOR4& a, float f) {
    out = {a.x / f, a.y / f, a.z / f, a.w / f};
    return out;
}
float& Vec2Dot(float& out, const VECTOR2& a, const VECTOR2& b) {
    out = a.x * b.x + a.y * b.y;
    return out;
}
float& Vec3Dot(float& out, const VECTOR3& a, const VECTOR3& b) {
    out = a.x * b.x + a.y * b.y + a.z * b.z;
    return out;
}
float& Vec4Dot(float& out, const VECTOR4& a, const VECTOR4& b) {
    out = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    return out;
}
VECTOR3& Vec3Cross(VECTOR3& out, const VECTOR3& a, const VECTOR3& b) {
    // Held in a local first, because out may be a or b and its old components are needed up to the
    // last term. For (1, 0, 0) and (0, 1, 0) the result is (0, 0, 1).
    const VECTOR3 c{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    out = c;
    return out;
}
// Crosses the x, y and z parts only; out.w is not written and keeps whatever it held.
VECTOR4& Vec4Cross(VECTOR4& out, const VECTOR4& a, const VECTOR4& b) {
    const float x = a.y * b.z - a.z * b.y, y = a.z * b.x - a.x * b.z, z = a.x * b.y - a.y * b.x;
    out.x = x, out.y = y, out.z = z;
    return out;
}
float& Vec2Length(float& out, const VECTOR2& a) {
    out = std::sqrt(a.x * a.x + a.y * a.y);
    return out;
}
float& Vec3Length(float& out, const VECTOR3& a) {
    // Components in 1/1024 steps, largest, middle and smallest, weighted.
    long c[3] = {static_cast<long>(std::fabs(a.x) * 1024.f), static_cast<long>(std::fabs(a.y) * 1024.f),
                 static_cast<long>(std::fabs(a.z) * 1024.f)};
    // Ascending order, so the largest ends in c[2].
    std::sort(c, c + 3);
    const long s = c[0], m = c[1], l = c[2];
    // An estimate without a root: the largest plus 11/32 of the middle plus a quarter of the
    // smallest. The last shift undoes the 1024 steps and drops the fraction, giving a whole
    // number. For (3, 4, 0): 4096 + 11 * 96 + 0 = 5152, and shifted by 10 that is 5.
    out = static_cast<float>((l + 11 * (m >> 5) + (s >> 2)) >> 10);
    return out;
}
float& Vec4Length(float& out, const VECTOR4& a) {
    out = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return out;
}
// Needs a vector of non-zero length, since the length becomes the divisor. For example, (3, 4) has
// length 5 and gives (0.6, 0.8).
VECTOR2& Vec2Normalize(VECTOR2& out, const VECTOR2& a) {
    float length = 0.f;
    return Vec2Div(out, a, Vec2Length(length, a));
}
VECTOR3& Vec3Normalize(VECTOR3& out, const VECTOR3& a) {
    float length = 0.f;
    return Vec3Div(out, a, Vec3Length(length, a));
}
VECTOR4& Vec4Normalize(VECTOR4& out, const VECTOR4& a) {
    float length = 0.f;
    return Vec4Div(out, a, Vec4Length(length, a));
}
