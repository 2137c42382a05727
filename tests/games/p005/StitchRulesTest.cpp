#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "games/p005/StitchLine.h"

namespace {

std::vector<int> lineOf(int line) {
    const int* points = StitchLine::pointsOf(line);
    return std::vector<int>(points, points + StitchLine::kPointCount);
}

// Every line can be sewn stitch by stitch in its own order and then counts as right.
TEST(StitchRules, EachLineSewnInItsOrderIsRight) {
    for (int line = 1; line <= StitchLine::kLineCount; ++line) {
        SCOPED_TRACE("line " + std::to_string(line));
        StitchLine stitches;
        stitches.setLine(line);
        const std::vector<int> order = lineOf(line);
        EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), 8u);
        EXPECT_EQ(stitches.getSewn(), std::vector<int>{order.front()});
        for (size_t i = 1; i < order.size(); ++i) {
            EXPECT_EQ(stitches.result(), -1);
            ASSERT_TRUE(stitches.stitch(order[i])) << "stitch " << i;
        }
        EXPECT_EQ(stitches.result(), 1);
        EXPECT_TRUE(stitches.haveContactHint());
        EXPECT_FALSE(stitches.canEdit());
    }
}

// Lines 1 and 2 share their columns and differ only inside columns 1 and 3: sewing line 2's order
// on line 1 is a full line, and a wrong one.
TEST(StitchRules, TheRightColumnsInTheWrongOrderAreWrong) {
    StitchLine stitches;
    stitches.setLine(1);
    for (int point : {1, 2, 3, 4, 5, 6, 7}) ASSERT_TRUE(stitches.stitch(point));
    EXPECT_EQ(stitches.result(), 0);
    stitches.reset();
    EXPECT_EQ(stitches.getSewn(), std::vector<int>{0});
    EXPECT_EQ(stitches.result(), -1);
}

// A stitch may go only to a point not sewn yet, in the same or a neighbouring column.
TEST(StitchRules, StitchesThatBreakTheRulesAreRefused) {
    struct Case {
        std::vector<int> sewnAfterFirst;
        int point;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {{}, 1, true},         // same column
        {{}, 3, true},         // next column
        {{}, 4, false},        // two columns on
        {{}, 0, false},        // the first point again
        {{1, 2}, 1, false},    // sewn already
        {{2, 4, 6}, 7, true},  // back within the last column
        {{}, 8, false},        // no such point
        {{}, -1, false},
    };
    for (const Case& c : cases) {
        StitchLine stitches;
        stitches.setLine(2);
        for (int point : c.sewnAfterFirst) ASSERT_TRUE(stitches.stitch(point));
        const size_t before = stitches.getSewn().size();
        EXPECT_EQ(stitches.stitch(c.point), c.allowed) << "point " << c.point;
        EXPECT_EQ(stitches.getSewn().size(), before + (c.allowed ? 1u : 0u));
    }
}

// The next stitch is the first allowed point in line order that the needle is near.
TEST(StitchRules, TheNeedlePicksTheFirstAllowedPointInLineOrder) {
    StitchLine stitches;
    stitches.setLine(3);  // 0, 3, 4, 7, 6, 5, 2, 1
    EXPECT_EQ(stitches.nextStitch([](int) { return true; }), 3);
    EXPECT_EQ(stitches.nextStitch([](int k) { return k == 1 || k == 2; }), 2);
    EXPECT_EQ(stitches.nextStitch([](int k) { return k == 4; }), -1) << "two columns away";
    EXPECT_EQ(stitches.nextStitch([](int) { return false; }), -1);
}

// Undo takes back the last stitch, even the only one, but never the first point; at one or eight
// points neither undo nor reset is offered.
TEST(StitchRules, UndoNeverTakesTheFirstPoint) {
    StitchLine stitches;
    stitches.setLine(4);
    EXPECT_FALSE(stitches.canEdit());
    EXPECT_FALSE(stitches.undo());
    ASSERT_TRUE(stitches.stitch(3));
    EXPECT_TRUE(stitches.canEdit());
    EXPECT_TRUE(stitches.undo());
    EXPECT_EQ(stitches.getSewn(), std::vector<int>{0});
    EXPECT_EQ(stitches.current(), 0);
    EXPECT_FALSE(stitches.undo());
}

// A player can sew himself into a corner: nothing is left within reach, so only undo or reset
// helps.
TEST(StitchRules, ACornerWithNoStitchLeftIsNoticed) {
    StitchLine stitches;
    stitches.setLine(2);
    for (int point : {2, 3, 4, 5, 6}) ASSERT_TRUE(stitches.stitch(point));
    EXPECT_TRUE(stitches.haveContactHint()) << "7 is still within reach";
    ASSERT_TRUE(stitches.stitch(7));
    EXPECT_FALSE(stitches.haveContactHint()) << "only 1 is left, three columns away";
    EXPECT_EQ(stitches.result(), -1);
    EXPECT_TRUE(stitches.canEdit());
}

// An unknown line number is taken as line 1 rather than read past the table.
TEST(StitchRules, AnUnknownLineIsLineOne) {
    EXPECT_EQ(StitchLine::pointsOf(0), nullptr);
    EXPECT_EQ(StitchLine::pointsOf(6), nullptr);
    StitchLine stitches;
    stitches.setLine(9);
    EXPECT_EQ(stitches.getLine(), 1);
    EXPECT_EQ(stitches.getPattern(), lineOf(1));
}

}  // namespace
