/*
 * Checks the seesaw game's rules by calling static functions with fixed inputs and comparing the
 * results, so no scene or window is needed. The tests share no state and can run in any order.
 * Most walk a table of cases chosen on both sides of a limit; the last draws from a generator with
 * a fixed seed, so a failing round repeats.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include "games/p002/BoardSprite.h"
#include "games/p002/SeesawRules.h"

namespace {

// Unit vector for an angle measured anticlockwise from the x axis, so that the cases can be
// written in degrees.
engine::Vec2 at(float degrees) {
    const float r = degrees * 3.14159265f / 180.f;
    return engine::Vec2(std::cos(r), std::sin(r));
}

// Each angle loses its fraction before the subtraction: 170.5 to -170.5 becomes -170 - 170 = -340,
// and adding 360 gives 20, not 19.
TEST(SeesawRules, TurnIsSignedCorrectedAcrossTheHalfTurnAndClampedPerStep) {
    struct Case {
        float from, to;
        bool clamp;
        float turn;
    } cases[] = {
        // Half degrees keep the whole-degree cut of each angle away from rounding noise.
        {0.5f, 30.5f, true, 30.f},      // anticlockwise lifts
        {30.5f, 0.5f, true, -30.f},     // clockwise drives in
        {170.5f, -170.5f, true, 20.f},  // across +-180 it stays a small anticlockwise step
        {-170.5f, 170.5f, true, -20.f},
        {0.5f, 120.5f, true, 50.f},  // at most 50 a step while turning a screw
        {0.5f, 120.5f, false, 120.f},
        {0.5f, -120.5f, true, -50.f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(SeesawRules::convertedAngle(at(c.from), at(c.to), c.clamp), c.turn)
            << c.from << " -> " << c.to;
}

// Each limit belongs to the faster band: 1600 still gives 1, while 1599 gives 0.9.
TEST(SeesawRules, ScrewingInSlowsAsTheTotalFalls) {
    struct Case {
        float total, factor;
    } cases[] = {{1800.f, 1.f},  {1600.f, 1.f},  {1599.f, 0.9f}, {1400.f, 0.9f},
                 {1399.f, 0.8f}, {1200.f, 0.8f}, {1199.f, 0.7f}, {0.f, 0.7f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(SeesawRules::screwInFactor(c.total), c.factor) << c.total;
}

// Both limits are inclusive. A near knock carries the side in its sign: 575 gives 1 and 425 gives
// -1, while 575.5 is a miss.
TEST(SeesawRules, KnockIsExactToTwentyNearToSeventyFiveThenAMiss) {
    struct Case {
        float hammer;
        int kind;
    } cases[] = {{500.f, 2}, {520.f, 2},  {480.f, 2},  {520.5f, 1},
                 {575.f, 1}, {425.f, -1}, {575.5f, 0}, {400.f, 0}};
    for (const Case& c : cases) EXPECT_EQ(SeesawRules::knockKind(500.f, c.hammer), c.kind) << c.hammer;
}

// -1 doesn't mean that the boards fit: 1 and 3 aren't partners in the next test's table, yet they
// give -1.
TEST(SeesawRules, BoardsThatDoNotFitStopShortByTheirOffset) {
    EXPECT_EQ(SeesawRules::matchMoveOffset(5, 3), 40);
    EXPECT_EQ(SeesawRules::matchMoveOffset(1, 3), -1);
    EXPECT_EQ(SeesawRules::matchMoveOffset(1, 6), 50);
    EXPECT_EQ(SeesawRules::matchMoveOffset(6, 1), 50);
    EXPECT_EQ(SeesawRules::matchMoveOffset(3, 7), 50);
    EXPECT_EQ(SeesawRules::matchMoveOffset(7, 3), 50);
    EXPECT_EQ(SeesawRules::matchMoveOffset(8, 8), -1);
    for (int top : {2, 3, 4}) EXPECT_EQ(SeesawRules::matchMoveOffset(5, top), 40);
}

TEST(SeesawRules, PartnersFitEachOtherAndPlainBoardsTakePlainOnes) {
    const int partner[9] = {0, 2, 1, 4, 3, 6, 5, 8, 7};
    for (int t = 0; t <= 8; ++t) EXPECT_EQ(BoardSprite::okMatchFor(t), partner[t]) << t;
}

TEST(SeesawRules, EveryStageOffersExactlyOneFittingCandidateAmongFiveDifferentOnes) {
    std::mt19937 rng(7);
    // The mask keeps 31 bits, so the draw is never negative, even where long has 32 bits.
    auto draw = [&rng] { return static_cast<long>(rng() & 0x7fffffff); };
    for (int round = 0; round < 200; ++round) {
        // Cycles through 1 to 8, giving each fitting type 25 rounds.
        const int ok = 1 + round % 8;
        const std::vector<int> candidates = SeesawRules::candidates(ok, draw);
        ASSERT_EQ(candidates.size(), 5u);
        EXPECT_EQ(std::count(candidates.begin(), candidates.end(), ok), 1);
        EXPECT_EQ(std::set<int>(candidates.begin(), candidates.end()).size(), 5u);
        for (int t : candidates) EXPECT_TRUE(t >= 1 && t <= 8);
        const std::vector<int> uppers = SeesawRules::upperBoards(draw);
        ASSERT_EQ(uppers.size(), 5u);
        EXPECT_EQ(std::set<int>(uppers.begin(), uppers.end()).size(), 5u);
    }
}

}  // namespace
