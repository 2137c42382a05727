#pragma once

#include "engine/math/Geometry.h"

namespace engine {

// 4x4 float matrix in GL's column-major order: m[column * 4 + row]. Points are column vectors, so
// `a * b` applies b first.
struct Mat4 {
    float m[16];

    Mat4() { setIdentity(); }
    explicit Mat4(const float* values);

    void setIdentity();
    bool isIdentity() const;

    Mat4 operator*(const Mat4& o) const;
    Mat4& operator*=(const Mat4& o) { return *this = *this * o; }
    bool operator==(const Mat4& o) const;
    bool operator!=(const Mat4& o) const { return !(*this == o); }

    // False (and this matrix unchanged) when it is singular.
    bool inverse();
    Mat4 getInversed() const;

    Vec3 transformPoint(const Vec3& p) const;
    Vec2 transformPoint(const Vec2& p) const;
    Vec4 transformVector(const Vec4& v) const;

    void translate(float x, float y, float z);
    void scale(float x, float y, float z);

    static Mat4 createTranslation(float x, float y, float z);
    static Mat4 createScale(float x, float y, float z);
    // Rotation about z, counter-clockwise for positive radians.
    static Mat4 createRotationZ(float radians);
    static Mat4 createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear,
                                            float zFar);

    static const Mat4 IDENTITY;
};

// Bounding box of the rectangle's four corners after the transform.
Rect RectApplyTransform(const Rect& rect, const Mat4& transform);

}  // namespace engine
