/*
 * Checks the living room's calculations by themselves, with no screen, touches or picture files:
 * the hop's path, the coverage of a wiped or painted picture, the grid over the hole, the resting
 * heights, the fish's look-ahead and its flips after a bounce. Most are static functions called
 * with plain numbers; only the hop needs a node to move.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/node/Node.h"
#include "games/p009/FishEntity.h"
#include "games/p009/P009.h"
#include "games/p009/ParabolaMove.h"

namespace {

using engine::Vec2;

TEST(LivingRoomRules, TheHopGoesRightByTheSpanAndRefusesNoSpan) {
    EXPECT_EQ(ParabolaMove::create(0.5f, Vec2(400.f, 300.f), Vec2(400.f, 500.f), 100.f), nullptr);

    struct Case {
        Vec2 start, end;
    };
    // An end on the left still travels to the right by the span.
    for (const Case& c :
         {Case{Vec2(400.f, 300.f), Vec2(405.f, 500.f)}, Case{Vec2(400.f, 300.f), Vec2(395.f, 500.f)},
          Case{Vec2(100.f, 100.f), Vec2(300.f, 100.f)}}) {
        // With the end at 395 the span is |395 - 400| = 5, so the hop lands at x 405, not at 395.
        ParabolaMove* hop = ParabolaMove::create(0.5f, c.start, c.end, 120.f);
        ASSERT_NE(hop, nullptr);
        engine::Node* node = engine::Node::create();
        // Both objects are held by hand while the hop is driven without a running scene; the two
        // releases at the loop's end give these references back.
        node->retain();
        hop->retain();
        hop->startWithTarget(node);
        EXPECT_EQ(node->getPosition(), c.start);
        const float span = std::fabs(c.end.x - c.start.x);
        // update takes the share of the path, not seconds: 0.5 is the middle although the hop's
        // duration is also 0.5.
        hop->update(0.5f);
        EXPECT_NEAR(node->getPositionX(), c.start.x + span / 2.f, 1e-3f);
        EXPECT_NEAR(node->getPositionY(), c.start.y + 120.f, 1e-2f) << "the top halfway along";
        hop->update(1.f);
        EXPECT_NEAR(node->getPositionX(), c.start.x + span, 1e-3f);
        EXPECT_NEAR(node->getPositionY(), c.end.y, 1e-2f);
        hop->release();
        node->release();
    }
}

TEST(LivingRoomRules, CoverageCountsClearedOrFullyPaintedPixels) {
    // Four pixels: one fully painted, one with a zero channel, two transparent.
    const std::vector<unsigned char> rgba{200, 180, 90, 255, 255, 0, 40, 255, 0, 0, 0, 0, 0, 0, 0, 0};
    // With true, pixels having a zero channel count, here 3 of 4; with false, those with no zero
    // channel, here 1 of 4. Reaching the limit exactly is enough, so 75 passes and 76 does not.
    EXPECT_TRUE(P009::coverageReaches(rgba.data(), 4, 75.f, true));
    EXPECT_FALSE(P009::coverageReaches(rgba.data(), 4, 76.f, true));
    EXPECT_TRUE(P009::coverageReaches(rgba.data(), 4, 25.f, false));
    EXPECT_FALSE(P009::coverageReaches(rgba.data(), 4, 26.f, false));
    EXPECT_FALSE(P009::coverageReaches(rgba.data(), 0, 0.f, true)) << "an empty picture is never done";
    EXPECT_FALSE(P009::coverageReaches(nullptr, 4, 0.f, true));
}

TEST(LivingRoomRules, HoleCellsStayInTheirRow) {
    const float w = 420.f, h = 240.f;
    struct Case {
        Vec2 p;
        int cell;
    };
    // Seven columns of 60 and five rows of 48, numbered row by row. (420, 100) lies in row 2, and
    // its column 7 is held at 6, giving 2 * 7 + 6 = 20; unheld it would be 21, the next row's
    // first cell. Points outside give -1.
    for (const Case& c :
         {Case{Vec2(0.f, 0.f), 0}, Case{Vec2(59.f, 47.f), 0}, Case{Vec2(61.f, 0.f), 1}, Case{Vec2(w, 0.f), 6},
          Case{Vec2(w, 100.f), 20}, Case{Vec2(w, h), 34}, Case{Vec2(0.f, h), 28}, Case{Vec2(-1.f, 10.f), -1},
          Case{Vec2(10.f, h + 1.f), -1}}) {
        EXPECT_EQ(P009::holeCell(c.p, w, h), c.cell) << c.p.x << "," << c.p.y;
    }
    EXPECT_EQ(P009::holeCell(Vec2(0.f, 0.f), 0.f, h), -1);
}

TEST(LivingRoomRules, DecorationsRestAtTheirHeights) {
    const float rest[] = {0.f, 190.f, 170.f, 220.f, 260.f, 210.f, 240.f, 0.f};
    // Runs one past the table at both ends: tags 1 to 6 have a height, others rest at 0.
    for (int tag = 0; tag <= 7; ++tag) EXPECT_FLOAT_EQ(P009::_getGoodsY(tag), rest[tag]) << tag;
    EXPECT_FLOAT_EQ(P009::_getGoodsY(-3), 0.f);
}

TEST(LivingRoomRules, TheLookAheadCrossesAWallOnlyStrictlyInside) {
    const Vec2 a(100.f, 100.f), b(100.f, 300.f);
    // The step from x 110 to 90 meets the wall's x of 100 at y 200, between its ends at 100 and
    // 300.
    EXPECT_TRUE(P009::segmentsCross(Vec2(110.f, 200.f), Vec2(90.f, 200.f), a, b));
    EXPECT_FALSE(P009::segmentsCross(Vec2(130.f, 200.f), Vec2(110.f, 200.f), a, b)) << "short of the wall";
    EXPECT_FALSE(P009::segmentsCross(Vec2(110.f, 350.f), Vec2(90.f, 350.f), a, b)) << "beyond its end";
    EXPECT_FALSE(P009::segmentsCross(Vec2(110.f, 200.f), Vec2(110.f, 250.f), a, b)) << "parallel";
}

TEST(LivingRoomRules, AFishTurnedOffAWallFacesTheRightWay) {
    struct Case {
        int edge;
        float rotation;
        bool x0, y0, x, y;
    };
    // Ten of the twelve cases turn both flips over. Edge 2 at 0 degrees leaves both as they were,
    // and edge 0 at -45 changes x alone.
    const Case cases[] = {
        {0, 45.f, false, true, true, false},   {1, 45.f, true, true, false, false},
        {2, 120.f, false, false, true, true},  {3, 200.f, false, false, true, true},
        {3, 300.f, false, true, true, false},  {0, 0.f, true, true, false, false},
        {2, 0.f, true, true, true, true},      {3, 90.f, true, false, false, true},
        {2, 270.f, true, true, false, false},  {3, 270.f, false, true, true, false},
        {0, -45.f, false, false, true, false}, {1, 180.f, false, true, true, false},
    };
    for (const Case& c : cases) {
        // The flips are passed by reference as input and result, so each case starts from its own
        // copies.
        bool x = c.x0, y = c.y0;
        FishEntity::flipsAfterBounce(c.edge, c.rotation, x, y);
        EXPECT_EQ(x, c.x) << "edge " << c.edge << " at " << c.rotation;
        EXPECT_EQ(y, c.y) << "edge " << c.edge << " at " << c.rotation;
    }
}

}  // namespace
