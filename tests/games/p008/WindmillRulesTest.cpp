/*
 * Holds two touch rules to worked numbers: RotorTurn makes a bar's fill out of the finger's turn
 * about a centre, and SawStroke makes blade position, rise, sound and dust out of sideways
 * strokes. Turns go in through addMove and are read back as a sum, a percentage or a full flag. A
 * stroke needs begin with the touch's time first, because later moves are judged by the time since
 * the last advance. Times are passed in as plain milliseconds, so the tests need no clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "games/p008/RotorTurn.h"
#include "games/p008/SawStroke.h"

namespace {

using engine::Vec2;

TEST(WindmillTurning, TheFingersAngleIsClockwisePositiveAndNeverWrapsRound) {
    struct Case {
        Vec2 from, to;
        float degrees;
    };
    // The y axis points up, so (1, 0) to (0, -1) is clockwise. In the fourth case the directions
    // lie at 179.427 and -179.427 degrees: their plain difference is 358.854, and taking off 360
    // leaves -1.146.
    const Case cases[] = {
        {{1, 0}, {0, -1}, 90.f},  // right to bottom: clockwise
        {{1, 0}, {0, 1}, -90.f},  // right to top: anticlockwise
        {{0, 1}, {1, 1}, 45.f},
        {{-1, 0.01f}, {-1, -0.01f}, -1.146f},  // across the left side: a small turn, not 358 degrees
        {{-1, -0.01f}, {-1, 0.01f}, 1.146f},
        {{2, 0}, {5, 0}, 0.f},  // along a radius: no turn
    };
    // Away from the origin, so an angle measured about (0, 0) would fail.
    const Vec2 centre(100.f, 50.f);
    for (const Case& c : cases)
        EXPECT_NEAR(RotorTurn::clockwiseAngle(centre, centre + c.from, centre + c.to), c.degrees, 0.01f)
            << "from (" << c.from.x << ", " << c.from.y << ") to (" << c.to.x << ", " << c.to.y << ")";
}

TEST(WindmillTurning, TheFirstMoveTurnsAtMost30DegreesAndEveryLaterOneTheSameStep) {
    struct Case {
        const char* what;
        std::vector<float> moves;
        float sum;
    };
    const Case cases[] = {
        {"a long first move is cut", {45.f}, 30.f},
        {"a short first move counts whole", {10.f}, 10.f},
        {"a still first move adds nothing and the next is again a first", {0.f, 20.f}, 20.f},
        {"anticlockwise moves are ignored, also as the first", {-40.f, 5.f, -10.f}, 5.f},
        {"after the first, any size adds the same", {12.f, 50.f, 0.f, 0.001f}, 12.f + 3 * 0.7f},
        {"a move that is not a number is ignored", {std::nanf(""), 8.f}, 8.f},
    };
    for (const Case& c : cases) {
        RotorTurn turn;
        for (float move : c.moves) turn.addMove(move);
        EXPECT_NEAR(turn.getSum(), c.sum, 1e-4f) << c.what;
    }
    RotorTurn turn;
    // A backward move is refused, while a still one is accepted although it too leaves the sum at
    // 0.
    EXPECT_FALSE(turn.addMove(-1.f));
    EXPECT_TRUE(turn.addMove(0.f));
    EXPECT_FLOAT_EQ(turn.getSum(), 0.f);
}

TEST(WindmillTurning, TheBarFillsByTheNumberOfMoves) {
    RotorTurn turn;
    turn.addMove(30.f);
    // (216.00002 - 30) / 0.7 = 265.7: the 266th later move fills it, the 265th does not.
    int moves = 0;
    while (!turn.isFull() && moves < 1000) {
        turn.addMove(1.f);
        ++moves;
    }
    EXPECT_EQ(moves, 266);
    // Uncapped, the sum would be 30 + 266 * 0.7 = 216.2, slightly over 100 percent.
    EXPECT_FLOAT_EQ(turn.getPercentage(), 100.f);
    turn.addMove(90.f);
    EXPECT_FLOAT_EQ(turn.getPercentage(), 100.f) << "it never goes past full";

    RotorTurn half;
    half.addMove(30.f);
    for (int i = 0; i < 111; ++i) half.addMove(3.f);
    EXPECT_NEAR(half.getPercentage(), 100.f * (30.f + 111 * 0.7f) / 216.00002f, 1e-3f);
    EXPECT_FALSE(half.isFull());
}

TEST(WindmillSawing, StrokesSlideRiseAndThrowDustByTheRules) {
    struct Case {
        const char* what;
        float x, dx;
        bool above, dropped;
        int64_t afterMs;
        float newX, rise;
        bool sound, dust;
    };
    // A stroke slides the blade by dx / 5 and raises the cut by dx / 40: from 700, a dx of 100
    // gives 720 and 2.5. The stops are 550 and 820, so 800 + 40 is held at 820 and loses its rise,
    // sound and dust.
    const Case cases[] = {
        {"a stroke after a rest advances", 700, 100, false, false, 60, 720, 2.5f, true, true},
        {"a stroke within 50 ms slides only", 700, 100, false, false, 30, 720, 0, true, false},
        {"exactly 50 ms is still too soon", 700, -100, false, false, 50, 680, 0, true, false},
        {"a short stroke rises but throws no dust", 700, 5, false, false, 60, 701, 0.125f, true, false},
        {"above the cut: no sound, no rise, but dust until the blade is off", 700, 100, true, false, 60, 720,
         0, false, true},
        {"above the cut once the blade is off: it only slides", 700, 100, true, true, 60, 720, 0, false,
         false},
        {"past the right stop it stops there, silently", 800, 200, false, false, 60, 820, 0, false, false},
        {"past the left stop it stops there", 560, -100, false, false, 60, 550, 0, false, false},
        {"landing on a stop counts as past it", 810, 50, false, false, 60, 820, 0, false, false},
    };
    for (const Case& c : cases) {
        SawStroke stroke;
        stroke.begin(1000);
        const SawStroke::Move move = stroke.move(c.x, c.dx, c.above, c.dropped, 1000 + c.afterMs);
        EXPECT_FLOAT_EQ(move.x, c.newX) << c.what;
        EXPECT_FLOAT_EQ(move.rise, c.rise) << c.what;
        EXPECT_EQ(move.sound, c.sound) << c.what;
        EXPECT_EQ(move.dust, c.dust) << c.what;
        // Strokes without a rise must leave the time of begin in place.
        EXPECT_EQ(stroke.getLastAdvanceMs(), c.rise > 0.f ? 1000 + c.afterMs : 1000) << c.what;
    }
}

TEST(WindmillSawing, OnlyAdvancesRestartTheWait) {
    SawStroke stroke;
    stroke.begin(0);
    EXPECT_GT(stroke.move(700, 80, false, false, 51).rise, 0.f);
    // 40 ms after that advance: too soon, even though 91 ms have passed since the touch.
    EXPECT_FLOAT_EQ(stroke.move(700, 80, false, false, 91).rise, 0.f);
    // 51 ms after the advance at 51. Had the stroke at 91 restarted the wait, only 11 ms would
    // have passed and this one would not rise.
    EXPECT_GT(stroke.move(700, 80, false, false, 102).rise, 0.f);
}

}  // namespace
