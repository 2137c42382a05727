/*
 * Checks the pipe puzzle's rules directly on its cells, its route generator and the valve's angle
 * step, with no window or touches. Sides and directions of flow share one code: 0 left, 1 up, 2
 * right, 3 down. The first two tests pin what a single cell opens, takes in and forgets. The route
 * test then leans on the same openings to judge whole generated routes, and the last test covers
 * the arithmetic for turning the valve.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "framework/utils/RZUtils.h"
#include "games/p010/ConduitPath.h"
#include "games/p010/P010.h"
#include "support/RandomStandIn.h"

namespace {

ConduitPath* usableCell(int type, int rotation) {
    ConduitPath* cell = ConduitPath::createWithPosition(engine::Vec2(1, 1));
    cell->setNodeType(ConduitPath::kUsable);
    cell->setConduitType(type);
    cell->setConduitRotation(rotation);
    return cell;
}

TEST(KitchenPipes, PiecesOpenTheSidesTheirPictureShows) {
    struct Case {
        int type, rotation;
        std::vector<int> stored;  // the rotation kept after folding
        std::vector<int> openings;
    };
    // A straight looks the same after a half turn, so rotations 2 and 3 fold to 0 and 1, and a
    // cross folds to 0. Corners and tees keep all four. The openings are compared as lists, so
    // their order counts too.
    const Case cases[] = {
        {ConduitPath::kStraight, 0, {0}, {2, 0}},    {ConduitPath::kStraight, 1, {1}, {3, 1}},
        {ConduitPath::kStraight, 2, {0}, {2, 0}},    {ConduitPath::kStraight, 3, {1}, {3, 1}},
        {ConduitPath::kCorner, 0, {0}, {3, 0}},      {ConduitPath::kCorner, 1, {1}, {0, 1}},
        {ConduitPath::kCorner, 2, {2}, {2, 1}},      {ConduitPath::kCorner, 3, {3}, {2, 3}},
        {ConduitPath::kCross, 2, {0}, {2, 3, 0, 1}}, {ConduitPath::kTee, 0, {0}, {2, 0, 1}},
        {ConduitPath::kTee, 1, {1}, {2, 3, 1}},      {ConduitPath::kTee, 2, {2}, {2, 3, 0}},
        {ConduitPath::kTee, 3, {3}, {3, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " rotation " + std::to_string(c.rotation));
        ConduitPath* cell = usableCell(c.type, c.rotation);
        EXPECT_EQ(cell->getConduitRotation(), c.stored[0]);
        EXPECT_EQ(cell->getNextDirList(), c.openings);
    }
}

TEST(KitchenPipes, WaterEntersOnlyThroughAnOpeningFacingIt) {
    // A corner at rotation 0 opens left and down: water moving right comes in on its left.
    ConduitPath* corner = usableCell(ConduitPath::kCorner, 0);
    // The argument is the way the water moves, so the side it needs is the opposite one: moving
    // down (3) needs an opening at the top (1), and this corner has only 3 and 0. The refusal must
    // leave the openings as they were, since the next call still enters through 0.
    EXPECT_FALSE(corner->isConnectedDirection(3)) << "water moving down meets its closed top";
    EXPECT_TRUE(corner->isConnectedDirection(2));
    EXPECT_EQ(corner->getEntryDir(), 0);
    EXPECT_EQ(corner->getNextDirList(), std::vector<int>{3}) << "what is left is the way out";
    // Entering took side 0 off the list, leaving 3, so a second flow to the right finds nothing to
    // enter.
    EXPECT_FALSE(corner->isConnectedDirection(2)) << "the same opening takes water once";

    // The end cell keeps its one opening whatever it is given.
    ConduitPath* end = ConduitPath::createWithPosition(engine::Vec2(3, 6));
    end->setNodeType(ConduitPath::kEnd);
    end->setConduitType(ConduitPath::kCross);
    end->setConduitRotation(2);
    EXPECT_EQ(end->getConduitType(), ConduitPath::kNone);
    EXPECT_EQ(end->getNextDirList(), std::vector<int>{0});
    EXPECT_TRUE(end->isConnectedDirection(2));

    // In play a restore gives the piece its openings back; while drawing it forgets the piece.
    corner->setMode(1);
    // A level is set and an entry already recorded, so the restore has something to clear.
    corner->setLevel(4);
    corner->restoreAllInfo();
    EXPECT_EQ(corner->getNextDirList(), (std::vector<int>{3, 0}));
    EXPECT_EQ(corner->getLevel(), 0);
    EXPECT_EQ(corner->getEntryDir(), -1);
    ConduitPath* drawn = usableCell(ConduitPath::kTee, 1);
    drawn->restoreAllInfo();
    EXPECT_EQ(drawn->getConduitType(), ConduitPath::kNone);
    EXPECT_EQ(drawn->getConduitRotation(), -1);
    EXPECT_TRUE(drawn->getNextDirList().empty());
}

TEST(KitchenPipes, TenThousandRoutesAreAllSound) {
    testsupport::RandomStandIn random(1010);
    RZUtils::randomize();
    auto* scene = new P010();
    int restarts = 0;
    for (int n = 0; n < 10000; ++n) {
        scene->randomConduitMapBefore();
        scene->randomConduitMap();
        const std::vector<ConduitPath*>& route = scene->getRoute();
        // Fatal, because the checks below read the route's front and back, which an empty route
        // doesn't have.
        ASSERT_GE(route.size(), 8u) << "route " << n;
        ASSERT_LE(route.size(), 14u) << "route " << n;
        EXPECT_EQ(route.back()->getNodeType(), ConduitPath::kStart);
        std::set<std::pair<int, int>> seen;
        int branches = 0;
        // The route runs backwards, from the piece beside the end to the start cell. The last
        // index is the start, so it is left out of the checks on type and distance.
        for (size_t i = 0; i < route.size(); ++i) {
            ConduitPath* cell = route[i];
            ASSERT_TRUE(seen.insert({cell->row(), cell->column()}).second)
                << "route " << n << " visits a cell twice";
            if (i + 1 < route.size()) {
                ASSERT_EQ(cell->getNodeType(), ConduitPath::kUsable) << "route " << n << " uses a wall";
                const int apart = std::abs(cell->row() - route[i + 1]->row()) +
                                  std::abs(cell->column() - route[i + 1]->column());
                // Row and column distances are summed, so a diagonal neighbour gives 2 and fails.
                ASSERT_EQ(apart, 1) << "route " << n << " jumps";
            }
            if (cell->getConduitType() == ConduitPath::kCross || cell->getConduitType() == ConduitPath::kTee)
                ++branches;
        }
        // The newest piece pours out to the right into the end, from row 3, column 5.
        ConduitPath* last = route.front();
        EXPECT_EQ(last->row(), 3);
        EXPECT_EQ(last->column(), 5);
        const std::vector<int> open =
            ConduitPath::openingsOf(last->getConduitType(), last->getConduitRotation());
        EXPECT_NE(std::find(open.begin(), open.end(), 2), open.end()) << "route " << n;
        // The half is rounded down: a route of 9 cells gives 4, so at most 3 may be crosses or
        // tees.
        EXPECT_LT(branches, static_cast<int>(route.size()) / 2) << "route " << n;
        // The EXPECT checks don't stop the loop, so this ends it after the first bad route instead
        // of repeating the report thousands of times.
        if (HasFailure()) break;
    }
    restarts = scene->getRouteRestarts();
    EXPECT_GT(restarts, 0) << "some generations had to start over, without deepening the stack";
    scene->release();
}

TEST(KitchenPipes, ValveStepsAcrossTheHalfTurnLineWithoutAJump) {
    struct Case {
        float current, last, step;
    };
    // A raw difference beyond half a turn is brought back by a full one: from 170 to -170 is -340,
    // plus 360 gives 20. From -100 to 100 is 200, which becomes -160.
    const Case cases[] = {
        {10.f, 0.f, 10.f},      {0.f, 0.f, 0.f},         {-10.f, 10.f, -20.f},   {-170.f, 170.f, 20.f},
        {170.f, -170.f, -20.f}, {100.f, -100.f, -160.f}, {-100.f, 100.f, 160.f}, {45.f, -45.f, 90.f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(P010::getDegreeDiffWithLastTouch(c.current, c.last), c.step)
            << c.last << " -> " << c.current;
}

}  // namespace
