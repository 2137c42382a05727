#include <gtest/gtest.h>

#include "games/p011/HoleGrid.h"
#include "games/p011/P011.h"

namespace {

// The hole over a 700 x 600 picture: 100 x 100 cells, the bottom row first.
TEST(BedroomHole, PointsFallIntoTheirCellsAndTheEdgesBelongToTheLastOnes) {
    HoleGrid grid;
    grid.reset(700.f, 600.f);
    struct Case {
        engine::Vec2 point;
        int cell;
    };
    const Case cases[] = {
        {{0.f, 0.f}, 0},    {{99.f, 99.f}, 0},    {{100.f, 0.f}, 1},
        {{0.f, 100.f}, 7},  {{650.f, 550.f}, 41}, {{700.f, 600.f}, 41},
        {{700.f, 10.f}, 6}, {{-1.f, 10.f}, -1},   {{10.f, 600.5f}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(grid.cellAt(c.point), c.cell) << c.point.x << ", " << c.point.y;
    EXPECT_EQ(grid.cellCentre(8), engine::Vec2(150.f, 150.f));
}

TEST(BedroomHole, OutsideCellsNeverCountAndTheHoleIsFullWhenEveryOtherCellHasABlob) {
    HoleGrid grid;
    grid.reset(70.f, 60.f);
    for (int cell = 0; cell < HoleGrid::kCells; ++cell)
        if (cell % HoleGrid::kColumns == 0) grid.markOutside(cell);
    EXPECT_EQ(grid.emptyCells(), HoleGrid::kCells - HoleGrid::kRows);
    EXPECT_FALSE(grid.addBlob(grid.cellCentre(0))) << "an outside cell";
    EXPECT_EQ(grid.count(0), HoleGrid::kOutside);
    EXPECT_FALSE(grid.addBlob(engine::Vec2(-5.f, 5.f)));
    for (int cell = 0; cell < HoleGrid::kCells; ++cell) {
        if (cell % HoleGrid::kColumns == 0) continue;
        EXPECT_FALSE(grid.isFull());
        EXPECT_TRUE(grid.addBlob(grid.cellCentre(cell)));
    }
    EXPECT_TRUE(grid.isFull());
    EXPECT_TRUE(grid.addBlob(grid.cellCentre(1)));
    EXPECT_EQ(grid.count(1), 2);
}

// A scrap at full opacity goes on the ninth tick of contact: eight ticks take it to 51 or below.
TEST(BedroomScraps, AFullScrapTakesNineTicks) {
    int opacity = 255;
    int ticks = 0;
    while (true) {
        ++ticks;
        if (opacity <= 51) break;
        opacity = P011::scrapedOpacity(opacity);
    }
    EXPECT_EQ(ticks, 9);
    EXPECT_EQ(P011::scrapedOpacity(20), 0);
    EXPECT_EQ(P011::scrapedOpacity(255), 229);
}

TEST(BedroomTearing, OnlyPullsFromTheUpperHalfCount) {
    EXPECT_TRUE(P011::startsInUpperHalf(321.f, 640.f));
    EXPECT_FALSE(P011::startsInUpperHalf(320.f, 640.f));
    EXPECT_FALSE(P011::startsInUpperHalf(10.f, 640.f));
}

// The hanger's angle from the finger to its hook: a quarter turn straight up, and across the left
// half the half turn is added.
TEST(BedroomHangers, AngleFromTheFingerToTheHook) {
    struct Case {
        engine::Vec2 finger, hook;
        float degrees;
    };
    const Case cases[] = {
        {{0.f, 0.f}, {10.f, 0.f}, 0.f},    {{0.f, 0.f}, {10.f, 10.f}, 45.f},
        {{0.f, 0.f}, {-10.f, 0.f}, 180.f}, {{0.f, 0.f}, {-10.f, 10.f}, 135.f},
        {{0.f, 0.f}, {0.f, 10.f}, 90.f},   {{0.f, 0.f}, {0.f, -10.f}, 270.f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(P011::getSpriteCurrentAngle(c.finger, c.hook), c.degrees, 0.01f)
            << c.hook.x << ", " << c.hook.y;
}

}  // namespace
