/*
 * Defines the shared constants and the out-of-line maths for vectors, colours and matrices.
 * Colours pass between byte and float form here, clamped on the way to bytes. Matrices are built
 * by the create functions, chained through operator*, and applied to points by the transform
 * functions, all indexing m by column first. RectApplyTransform sits on top, sending a rectangle's
 * corners through the 2D point transform.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/math/Mat4.h"

namespace engine {

const Vec2 Vec2::ZERO(0.f, 0.f);
const Vec2 Vec2::ONE(1.f, 1.f);
// Anchors lie in the unit square with y running upward, so the top ones have y = 1 and the bottom
// ones y = 0.
const Vec2 Vec2::ANCHOR_MIDDLE(0.5f, 0.5f);
const Vec2 Vec2::ANCHOR_BOTTOM_LEFT(0.f, 0.f);
const Vec2 Vec2::ANCHOR_TOP_LEFT(0.f, 1.f);
const Vec2 Vec2::ANCHOR_BOTTOM_RIGHT(1.f, 0.f);
const Vec2 Vec2::ANCHOR_TOP_RIGHT(1.f, 1.f);
const Vec2 Vec2::ANCHOR_MIDDLE_LEFT(0.f, 0.5f);
const Vec2 Vec2::ANCHOR_MIDDLE_RIGHT(1.f, 0.5f);
const Vec2 Vec2::ANCHOR_MIDDLE_TOP(0.5f, 1.f);
const Vec2 Vec2::ANCHOR_MIDDLE_BOTTOM(0.5f, 0.f);
const Size Size::ZERO(0.f, 0.f);
const Rect Rect::ZERO(0.f, 0.f, 0.f, 0.f);

// Solves A + s * ab = C + t * cd; crossing both sides with cd removes t, and crossing with ab
// removes s. For (0,0)-(4,0) and (1,-1)-(1,3), denom is 16 and both s and t are 4 / 16 = 0.25,
// which is the point (1,0). A segment of zero length also makes denom 0 and gives false.
bool Vec2::isSegmentIntersect(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D) {
    const Vec2 ab = B - A, cd = D - C;
    const float denom = ab.cross(cd);
    if (denom == 0.f) return false;  // parallel or collinear
    const Vec2 ac = C - A;
    const float s = ac.cross(cd) / denom;  // along AB
    const float t = ac.cross(ab) / denom;  // along CD
    return s >= 0.f && s <= 1.f && t >= 0.f && t <= 1.f;
}

// ---- colours

const Color3B Color3B::WHITE(255, 255, 255), Color3B::BLACK(0, 0, 0), Color3B::RED(255, 0, 0),
    Color3B::GREEN(0, 255, 0), Color3B::BLUE(0, 0, 255), Color3B::YELLOW(255, 255, 0),
    Color3B::GRAY(166, 166, 166);
const Color4B Color4B::WHITE(255, 255, 255, 255), Color4B::BLACK(0, 0, 0, 255), Color4B::RED(255, 0, 0, 255),
    Color4B::GREEN(0, 255, 0, 255), Color4B::BLUE(0, 0, 255, 255), Color4B::YELLOW(255, 255, 0, 255),
    Color4B::GRAY(166, 166, 166, 255);
const Color4F Color4F::WHITE(1, 1, 1, 1), Color4F::BLACK(0, 0, 0, 1), Color4F::RED(1, 0, 0, 1),
    Color4F::GREEN(0, 1, 0, 1), Color4F::BLUE(0, 0, 1, 1), Color4F::YELLOW(1, 1, 0, 1),
    Color4F::GRAY(166 / 255.f, 166 / 255.f, 166 / 255.f, 1);

// Alpha is dropped, not multiplied into the channels.
Color3B::Color3B(const Color4B& c) : r(c.r), g(c.g), b(c.b) {}

// Clamps before the cast, since converting a float outside the byte range is undefined behaviour.
// The fraction is cut off, so 0.5 gives 127. With 0.f as the first argument of std::max, a NaN
// comes out as 0.
static uint8_t toByte(float v) {
    v = std::min(1.f, std::max(0.f, v));
    return static_cast<uint8_t>(v * 255.f);
}
Color4B::Color4B(const Color4F& c) : r(toByte(c.r)), g(toByte(c.g)), b(toByte(c.b)), a(toByte(c.a)) {}
Color4F::Color4F(const Color4B& c) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}
Color4F::Color4F(const Color3B& c, float aa) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(aa) {}

// Each pair is the source factor, then the destination factor. The premultiplied mode uses ONE for
// the source because such colours already carry their alpha; SRC_ALPHA would apply it twice and
// darken translucent areas.
const BlendFunc BlendFunc::DISABLE{blend::ONE, blend::ZERO};
const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{blend::ONE, blend::ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{blend::SRC_ALPHA, blend::ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ADDITIVE{blend::SRC_ALPHA, blend::ONE};

// ---- Mat4

const Mat4 Mat4::IDENTITY;

// Reads sixteen floats, already in column-major order, so the pointer must cover that many.
Mat4::Mat4(const float* values) {
    std::memcpy(m, values, sizeof m);
}

void Mat4::setIdentity() {
    std::memset(m, 0, sizeof m);
    m[0] = m[5] = m[10] = m[15] = 1.f;
}

bool Mat4::isIdentity() const {
    // IDENTITY is filled by a constructor at start-up, so static initialisers in other source
    // files should not depend on this result.
    return *this == IDENTITY;
}

// Compares bits, not values: 0.f and -0.f count as different, and there is no tolerance for
// rounding.
bool Mat4::operator==(const Mat4& o) const {
    return std::memcmp(m, o.m, sizeof m) == 0;
}

// Column c of the result is this matrix applied to column c of `o`, which is why `o` acts first on
// a point. The sums go into a separate matrix, so `a *= a` still reads unmodified operands.
Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            r.m[c * 4 + row] = m[0 * 4 + row] * o.m[c * 4 + 0] + m[1 * 4 + row] * o.m[c * 4 + 1] +
                               m[2 * 4 + row] * o.m[c * 4 + 2] + m[3 * 4 + row] * o.m[c * 4 + 3];
        }
    }
    return r;
}

bool Mat4::inverse() {
    // Cofactor expansion; the matrices here are small affine ones, so precision is not a concern.
    const float* a = m;
    // Collects the cofactors already transposed. It has to be a separate array because `a` points
    // at m itself, and every later sum still needs the old elements.
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along the first column, reusing four cofactors found above. For a scale of (2, 4,
    // 1), inv[0] is 4 and det is 2 * 4 = 8, so m[0] becomes 4 / 8 = 0.5.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // Leaves before m is written. The finite check also refuses a determinant that overflowed or
    // came from NaN elements; the zero test is exact, so a nearly singular matrix goes on.
    if (det == 0.f || !std::isfinite(det)) return false;
    det = 1.f / det;
    for (int i = 0; i < 16; ++i) m[i] = inv[i] * det;
    return true;
}

// The success flag is dropped, so a singular matrix comes back as a plain copy of itself. Callers
// that must tell the difference need inverse().
Mat4 Mat4::getInversed() const {
    Mat4 r = *this;
    r.inverse();
    return r;
}

// Treats the point as having w = 1 and neither computes the resulting w nor divides by it, so this
// fits affine matrices. A projection needs transformVector and a divide by the caller.
Vec3 Mat4::transformPoint(const Vec3& p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Takes z as 0, so the third column plays no part and the resulting z is discarded.
Vec2 Mat4::transformPoint(const Vec2& p) const {
    return {m[0] * p.x + m[4] * p.y + m[12], m[1] * p.x + m[5] * p.y + m[13]};
}

// The translation column is weighted by v.w: 1 moves a position, while 0 leaves a direction
// unmoved.
Vec4 Mat4::transformVector(const Vec4& v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
            m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
            m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

// Multiplies on the right, so the new step acts on points before what the matrix already does.
// After a scale by 2, translate(5, 0, 0) sends the origin to x = 10, not 5. The scale method
// follows the same order.
void Mat4::translate(float x, float y, float z) {
    *this = *this * createTranslation(x, y, z);
}
void Mat4::scale(float x, float y, float z) {
    *this = *this * createScale(x, y, z);
}

Mat4 Mat4::createTranslation(float x, float y, float z) {
    Mat4 r;
    r.m[12] = x, r.m[13] = y, r.m[14] = z;
    return r;
}

Mat4 Mat4::createScale(float x, float y, float z) {
    Mat4 r;
    r.m[0] = x, r.m[5] = y, r.m[10] = z;
    return r;
}

// The first column is where the x axis lands and the second where the y axis lands; a quarter turn
// takes (1,0) to (0,1), up to rounding.
Mat4 Mat4::createRotationZ(float radians) {
    Mat4 r;
    float c = std::cos(radians), s = std::sin(radians);
    r.m[0] = c, r.m[1] = s, r.m[4] = -s, r.m[5] = c;
    return r;
}

// Maps the given box to -1..1 on each axis, with the viewer looking down negative z: z = -zNear
// goes to -1 and z = -zFar to 1. For left 0 and right 800, m[0] is 0.0025 and m[12] is -1, so x =
// 400 lands on 0. The two bounds of each pair must differ, or the divisions are by zero.
Mat4 Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear,
                                       float zFar) {
    Mat4 r;
    r.m[0] = 2.f / (right - left);
    r.m[5] = 2.f / (top - bottom);
    r.m[10] = 2.f / (zNear - zFar);
    r.m[12] = (left + right) / (left - right);
    r.m[13] = (top + bottom) / (bottom - top);
    r.m[14] = (zNear + zFar) / (zNear - zFar);
    return r;
}

// All four corners are needed because a rotation can make any of them the extreme one. The
// rectangle (0, 0, 1, 1) turned a quarter counter-clockwise becomes about (-1, 0, 1, 1).
Rect RectApplyTransform(const Rect& rect, const Mat4& t) {
    const Vec2 corners[4] = {{rect.getMinX(), rect.getMinY()},
                             {rect.getMaxX(), rect.getMinY()},
                             {rect.getMinX(), rect.getMaxY()},
                             {rect.getMaxX(), rect.getMaxY()}};
    // Seeds the bounds with a real corner; starting from zero would pull the origin into every
    // result.
    Vec2 p = t.transformPoint(corners[0]);
    float minX = p.x, maxX = p.x, minY = p.y, maxY = p.y;
    for (int i = 1; i < 4; ++i) {
        p = t.transformPoint(corners[i]);
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace engine
