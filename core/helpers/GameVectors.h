#pragma once

// Plain float vectors for the rotated-box overlap test. Each function writes its result into its
// first argument and returns it as well.
struct VECTOR2 {
    float x = 0.f, y = 0.f;
};
struct VECTOR3 {
    float x = 0.f, y = 0.f, z = 0.f;
};
struct VECTOR4 {
    float x = 0.f, y = 0.f, z = 0.f, w = 0.f;
};

VECTOR2 MAKE_VECTOR2(float x, float y);
VECTOR3 MAKE_VECTOR3(float x, float y, float z);
VECTOR4 MAKE_VECTOR4(float x, float y, float z, float w);

VECTOR2& Vec2Add(VECTOR2& out, const VECTOR2& a, const VECTOR2& b);
VECTOR3& Vec3Add(VECTOR3& out, const VECTOR3& a, const VECTOR3& b);
VECTOR4& Vec4Add(VECTOR4& out, const VECTOR4& a, const VECTOR4& b);
VECTOR2& Vec2Sub(VECTOR2& out, const VECTOR2& a, const VECTOR2& b);
VECTOR3& Vec3Sub(VECTOR3& out, const VECTOR3& a, const VECTOR3& b);
VECTOR4& Vec4Sub(VECTOR4& out, const VECTOR4& a, const VECTOR4& b);
VECTOR2& Vec2Mul(VECTOR2& out, const VECTOR2& a, float f);
VECTOR3& Vec3Mul(VECTOR3& out, const VECTOR3& a, float f);
VECTOR4& Vec4Mul(VECTOR4& out, const VECTOR4& a, float f);
VECTOR2& Vec2Div(VECTOR2& out, const VECTOR2& a, float f);
VECTOR3& Vec3Div(VECTOR3& out, const VECTOR3& a, float f);
VECTOR4& Vec4Div(VECTOR4& out, const VECTOR4& a, float f);
float& Vec2Dot(float& out, const VECTOR2& a, const VECTOR2& b);
float& Vec3Dot(float& out, const VECTOR3& a, const VECTOR3& b);
float& Vec4Dot(float& out, const VECTOR4& a, const VECTOR4& b);
// Of the x, y, z parts; the w of out is left as it is.
VECTOR3& Vec3Cross(VECTOR3& out, const VECTOR3& a, const VECTOR3& b);
VECTOR4& Vec4Cross(VECTOR4& out, const VECTOR4& a, const VECTOR4& b);
float& Vec2Length(float& out, const VECTOR2& a);
// A fast integer estimate of the length, not the exact value.
float& Vec3Length(float& out, const VECTOR3& a);
// Of x, y and z.
float& Vec4Length(float& out, const VECTOR4& a);
VECTOR2& Vec2Normalize(VECTOR2& out, const VECTOR2& a);
VECTOR3& Vec3Normalize(VECTOR3& out, const VECTOR3& a);
VECTOR4& Vec4Normalize(VECTOR4& out, const VECTOR4& a);
