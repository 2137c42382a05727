/*
 * Checks the bridge game's rules as plain calculations, with no screen opened: the reach of a
 * crane drop, the cleaning threshold, the hook's swing and the cement grid. The first two are
 * static functions tested at their limits. The swing and the grid keep state between calls, so the
 * order of calls matters: a swing is started before it is stepped, and a grid is given its size
 * before it is asked about cells. Times are passed in as numbers, so pauses are tested without
 * waiting.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "games/p003/CementGrid.h"
#include "games/p003/CraneSwing.h"
#include "games/p003/P003.h"

namespace {

TEST(BridgeDrop, LandsOnlyNearerThanTheReach) {
    struct Case {
        float target, hanger;
        bool hit;
    };
    // The reach is 50 to either side, with the limit itself a miss: 555 - 505.1 = 49.9 hits, 555 -
    // 505 = 50 does not.
    const Case cases[] = {
        {555.f, 555.f, true},  {555.f, 505.1f, true}, {555.f, 604.9f, true},
        {555.f, 505.f, false}, {555.f, 605.f, false}, {555.f, 700.f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(P003::isDropHit(c.target, c.hanger), c.hit) << c.target << " vs " << c.hanger;
}

TEST(BridgeClean, DoneAtATenthLeftAndForNoDirtAtAll) {
    EXPECT_TRUE(P003::isCleanEnough(1000, 10000));
    EXPECT_FALSE(P003::isCleanEnough(1001, 10000));
    EXPECT_TRUE(P003::isCleanEnough(0, 10000));
    // A blot with nothing on it would otherwise wait on 0 / 0 for ever.
    EXPECT_TRUE(P003::isCleanEnough(0, 0));
}

// The swing keeps the random start phase for its first step, moves right from there, and after
// that swings 112.5 either side of the column's centre, 402 steps a cycle.
TEST(BridgeSwing, StartsWhereItWasPutAndSwingsFullCycles) {
    for (int letter = 0; letter < 4; ++letter) {
        for (int side = 0; side < 2; ++side) {
            for (float inset : {0.f, 17.f, 49.f}) {
                SCOPED_TRACE(testing::Message()
                             << "letter " << letter << " side " << side << " inset " << inset);
                CraneSwing swing;
                // The result is the signed offset from the column's centre, between 50 and 100 to
                // one side.
                const float g = swing.start(letter, side, inset);
                const CraneSwing::Column& column = CraneSwing::kColumns[letter];
                EXPECT_GE(std::fabs(g), 50.f);
                EXPECT_LE(std::fabs(g), 100.f);
                swing.keepPhase();
                float x = 0.f;
                ASSERT_TRUE(swing.step(x));
                EXPECT_NEAR(x, column.centre + g, 0.01f) << "the first step keeps the start phase";
                float next = 0.f;
                ASSERT_TRUE(swing.step(next));
                EXPECT_GT(next, x) << "the hook moves right at the start";

                float lowest = x, highest = x;
                // A step that returns false marks a turn and gives no position, yet still counts
                // as a step. From the first turn to the third is one full cycle, and 2000 steps
                // hold nearly five cycles of 402.
                int turns = 0, steps = 0, firstTurn = -1, thirdTurn = -1;
                for (int i = 0; i < 2000; ++i) {
                    float at = 0.f;
                    if (swing.step(at)) {
                        lowest = std::min(lowest, at);
                        highest = std::max(highest, at);
                    } else {
                        ++turns;
                        if (turns == 1) firstTurn = steps;
                        if (turns == 3) thirdTurn = steps;
                    }
                    ++steps;
                }
                EXPECT_NEAR(highest - column.centre, 112.5f, 0.2f);
                EXPECT_NEAR(column.centre - lowest, 112.5f, 0.2f);
                EXPECT_EQ(thirdTurn - firstTurn, 402);
            }
        }
    }
}

// Eight columns by six rows make each cell 50 by 40 here, numbered row * 8 + column. The point
// (400, 40) is held in column 7 of row 1, so cell 15; points outside give -1.
TEST(BridgeCement, CellsOfTheHole) {
    CementGrid grid;
    grid.reset(400.f, 240.f);
    struct Case {
        float x, y;
        int cell;
    };
    // The right and top edges stay in the last column and row instead of wrapping.
    const Case cases[] = {{0.f, 0.f, 0},     {49.f, 39.f, 0},   {50.f, 0.f, 1},   {399.f, 0.f, 7},
                          {400.f, 0.f, 7},   {400.f, 40.f, 15}, {0.f, 240.f, 40}, {400.f, 240.f, 47},
                          {-0.1f, 10.f, -1}, {10.f, 240.1f, -1}};
    for (const Case& c : cases) EXPECT_EQ(grid.cellAt(engine::Vec2(c.x, c.y)), c.cell) << c.x << ", " << c.y;
}

TEST(BridgeCement, ABlobNeedsAPauseAMoveAndACellThatWantsIt) {
    CementGrid grid;
    grid.reset(400.f, 240.f);
    grid.setNeedless(47);
    EXPECT_TRUE(grid.tryAdd(engine::Vec2(25.f, 20.f), 1000));
    EXPECT_FALSE(grid.tryAdd(engine::Vec2(125.f, 20.f), 1029)) << "29 ms after the last";
    // Offsets of 2 and 2 give a squared distance of 8, too little; the next try's 3 and 1 give
    // exactly 10, which is enough. Both are measured from the first blob, as refused tries change
    // neither the last time nor the last place.
    EXPECT_FALSE(grid.tryAdd(engine::Vec2(27.f, 22.f), 1030)) << "moved less than the square root of 10";
    EXPECT_TRUE(grid.tryAdd(engine::Vec2(28.f, 21.f), 1030));
    EXPECT_FALSE(grid.tryAdd(engine::Vec2(390.f, 230.f), 2000)) << "a cell the hole does not cover";
    EXPECT_FALSE(grid.tryAdd(engine::Vec2(401.f, 20.f), 3000)) << "outside the hole";
    EXPECT_EQ(grid.value(0), 2);
    EXPECT_EQ(grid.blobCount(), 2);
    // Of 48 cells, one is needless and one is filled, which leaves 46.
    EXPECT_EQ(grid.emptyCells(), 46);

    int64_t now = 4000;
    for (int cell = 0; cell < CementGrid::kCells; ++cell) {
        if (cell == 47) continue;
        // Steps of 40 ms clear the 30 ms pause, and neighbouring centres lie far enough apart to
        // count as a move.
        now += 40;
        grid.tryAdd(grid.cellCentre(cell), now);
    }
    EXPECT_TRUE(grid.isFull());
}

}  // namespace
