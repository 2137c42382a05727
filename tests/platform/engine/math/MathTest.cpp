/*
 * Checks matrix inversion, transformed bounds, segment crossing, colour conversion and reference
 * counting, with inputs small enough to work out by hand. The tests are independent; just the last
 * one uses a static counter, to see an object's deletion from outside.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Mat4.h"

using namespace engine;

TEST(Mat4, InverseUndoesAffineTransform) {
    // The negative scale adds a mirroring, so the inverse is tried on a negative determinant as
    // well.
    Mat4 t = Mat4::createTranslation(30, -12, 0) * Mat4::createRotationZ(0.7f) * Mat4::createScale(2, -3, 1);
    Mat4 inv = t.getInversed();
    Vec2 p(5, 7);
    Vec2 back = inv.transformPoint(t.transformPoint(p));
    EXPECT_NEAR(back.x, 5, 1e-4);
    EXPECT_NEAR(back.y, 7, 1e-4);
    // A scale of 0 flattens x, which cannot be undone, so inverse() reports failure.
    Mat4 singular = Mat4::createScale(0, 1, 1);
    EXPECT_FALSE(singular.inverse());
}

TEST(Geometry, RectApplyTransformBoundsRotatedCorners) {
    // A quarter turn takes (x, y) to (-y, x), so the corner (10, 20) lands on (-20, 10).
    Rect r = RectApplyTransform(Rect(0, 0, 10, 20), Mat4::createRotationZ(static_cast<float>(M_PI / 2)));
    EXPECT_NEAR(r.getMinX(), -20, 1e-4);
    EXPECT_NEAR(r.getMaxX(), 0, 1e-4);
    EXPECT_NEAR(r.getMinY(), 0, 1e-4);
    EXPECT_NEAR(r.getMaxY(), 10, 1e-4);
    EXPECT_TRUE(Rect(0, 0, 10, 10).containsPoint({10, 10}));  // edges count as inside
    EXPECT_FALSE(Rect(0, 0, 10, 10).containsPoint({10.01f, 5}));
}

TEST(Geometry, SegmentIntersection) {
    // In the last case the endless lines do meet, at x = 5/3, but beyond the ends of both
    // segments.
    struct Case {
        Vec2 a, b, c, d;
        bool expected;
    } cases[] = {
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true},
        {{0, 0}, {10, 0}, {10, 0}, {10, 5}, true},  // touching end points count
        {{0, 0}, {10, 0}, {0, 1}, {10, 1}, false},  // parallel
        {{0, 0}, {10, 0}, {5, 0}, {15, 0}, false},  // collinear overlap
        {{0, 0}, {1, 1}, {2, 0}, {3, -5}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Vec2::isSegmentIntersect(c.a, c.b, c.c, c.d), c.expected);
}

TEST(Color, ConversionsTruncate) {
    // 0.5 * 255 = 127.5 gives 127 and 0.999 * 255 = 254.7 gives 254; rounding would give 128 and
    // 255.
    EXPECT_EQ(Color4B(Color4F(0.5f, 1.f, 0.f, 0.999f)), Color4B(127, 255, 0, 254));
    EXPECT_FLOAT_EQ(Color4F(Color4B(51, 0, 0, 255)).r, 0.2f);
}

namespace {
struct Counted : Ref {
    static int alive;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
};
int Counted::alive = 0;
}  // namespace

TEST(Ref, RetainReleaseAndDeleteAtZero) {
    auto* c = new Counted;
    EXPECT_EQ(c->getReferenceCount(), 1u);
    c->retain();
    c->release();
    EXPECT_EQ(Counted::alive, 1);
    // Drops the creator's own reference, so the object is gone and c must not be used afterwards.
    c->release();
    EXPECT_EQ(Counted::alive, 0);
}
