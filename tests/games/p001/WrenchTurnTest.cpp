/*
 * Checks the wrench arithmetic on plain points, without booting the game: the signed turn between
 * two finger positions, the lift it gives and the factor for screwing in.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "games/p001/WrenchTurn.h"

namespace {

// A point on the unit circle, so the cross product of two of them is just the sine of the angle
// between them.
engine::Vec2 at(float degrees) {
    const float r = degrees * 3.14159265f / 180.f;
    return engine::Vec2(std::cos(r), std::sin(r));
}

TEST(WrenchTurn, TurnsByWholeDegreesTheShortWayAndAtMostFifty) {
    struct Case {
        float from, to;
        int turn;
        const char* why;
    };
    // At the seam the raw difference is off by a full circle: -350 + 360 = 10.
    const Case cases[] = {
        {10.f, 30.f, 20, "anticlockwise is forward"},
        {30.f, 10.f, -20, "clockwise is backward"},
        {0.f, 120.f, 50, "a big step counts as fifty"},
        {120.f, 0.f, -50, "the same backwards"},
        {175.f, -175.f, 10, "across the seam from above: a = -350"},
        {-175.f, 175.f, -10, "across the seam from below: a = 350"},
        {10.4f, 10.6f, 0, "within one whole degree"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrenchTurn::signedTurn(at(c.from), at(c.to)), c.turn)
            << c.why << " (" << c.from << " -> " << c.to << ")";
}

TEST(WrenchTurn, TheLiftIsTheCrossProductTimesTwoPointSixWhateverTheSign) {
    EXPECT_NEAR(WrenchTurn::rise(at(0.f), at(90.f)), 2.6f, 1e-4f);
    EXPECT_NEAR(WrenchTurn::rise(at(90.f), at(0.f)), 2.6f, 1e-4f);
    EXPECT_NEAR(WrenchTurn::rise(at(0.f), at(170.f)), 2.6f * std::sin(170.f * 3.14159265f / 180.f), 1e-4f);
    // The sine of 300 degrees is about -0.87, so the lift is about 2.25.
    EXPECT_LE(WrenchTurn::rise(at(0.f), at(300.f)), 2.6f);
}

TEST(WrenchTurn, ScrewingInGetsHarderTowardsTheEnd) {
    // The totals sit on both sides of each border: 1199 still gives 0.7, 1200 already 0.8.
    const float totals[] = {0.f, 1199.f, 1200.f, 1399.f, 1400.f, 1599.f, 1600.f, 1800.f};
    const float factors[] = {0.7f, 0.7f, 0.8f, 0.8f, 0.9f, 0.9f, 1.f, 1.f};
    for (size_t i = 0; i < sizeof totals / sizeof totals[0]; ++i)
        EXPECT_FLOAT_EQ(WrenchTurn::screwInFactor(totals[i]), factors[i]) << "total " << totals[i];
}

}  // namespace
