#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "games/p004/TetrisRules.h"
#include "games/p004/TetrisSprite.h"

namespace {

// The cells a piece covers when anchored at `anchor`, the way a drop decides them.
std::vector<int> coveredCells(int type, int anchor) {
    return TetrisRules::tipCells(type, TetrisRules::putDownPos(type, anchor), anchor);
}

class IceStandPuzzleRules : public ::testing::Test {
protected:
    void SetUp() override { TetrisRules::refillFruitSets(); }
    void TearDown() override { TetrisRules::refillFruitSets(); }
};

TEST_F(IceStandPuzzleRules, EverySolutionFillsTheGridExactlyOnce) {
    for (int set = 0; set < TetrisRules::kSets; ++set) {
        SCOPED_TRACE("set " + std::to_string(set));
        std::vector<int> types;
        for (int digits = g_TetrisArray[set]; digits > 0; digits /= 10) types.push_back(digits % 10);
        std::multiset<int> cells;
        for (int type : types) {
            const int anchor = TetrisRules::getShadowPos(type, set);
            ASSERT_GE(anchor, 0) << "kind " << type;
            const std::vector<int> covered = coveredCells(type, anchor);
            EXPECT_EQ(static_cast<int>(covered.size()), TetrisSprite::tetrisNumberOf(type))
                << "kind " << type;
            EXPECT_EQ(covered.front(), anchor) << "the anchor is the lowest cell of kind " << type;
            cells.insert(covered.begin(), covered.end());
        }
        EXPECT_EQ(cells, std::multiset<int>({0, 1, 2, 3, 4, 5, 6, 7, 8}));
    }
    // The machine parts: each part's own cell is its solution, and together they make the layout.
    std::array<int, 9> grid{};
    for (int type = 10; type <= 16; ++type) {
        const int anchor = TetrisRules::getShadowPos(type - 9);
        EXPECT_EQ(anchor, TetrisSprite::getTetrisCorrectPosIndex(type)) << "part " << type;
        for (int cell : coveredCells(type, anchor)) grid[static_cast<size_t>(cell)] = type;
    }
    EXPECT_TRUE(TetrisRules::isMachineLayout(grid));
    std::swap(grid[0], grid[1]);
    EXPECT_FALSE(TetrisRules::isMachineLayout(grid)) << "a full grid in another order is not the machine";
}

TEST_F(IceStandPuzzleRules, DraggedPiecesTargetTheCellsUnderTheirSquares) {
    struct Case {
        int type;
        engine::Vec2 centre;
        int touched;
        std::vector<int> cells;
    };
    const float c = TetrisRules::kCell;
    const std::vector<Case> cases = {
        {1, {0.5f * c, 2.5f * c}, 0, {0}},          // a one-cell piece takes the touched cell
        {2, {1.5f * c, 1.5f * c}, -1, {}},          // ... and none without one
        {3, {0.5f * c, 2.f * c}, 0, {0, 3}},        // a vertical pair over rows 0 and 1
        {4, {2.5f * c, 1.f * c}, 8, {5, 8}},        // over rows 1 and 2
        {3, {0.5f * c, 0.25f * c}, 6, {6}},         // its lower half off the grid: one cell only
        {5, {1.f * c, 0.5f * c}, 6, {6, 7}},        // a horizontal pair
        {6, {2.f * c, 2.f * c}, 1, {2, 4, 5}},      // the box less its top-left
        {7, {1.f * c, 1.f * c}, 3, {3, 4, 6}},      // the box less its bottom-right
        {8, {1.f * c, 2.f * c}, 0, {0, 1, 3, 4}},   // the square
        {9, {1.5f * c, 2.f * c}, 1, {0, 1, 2, 4}},  // the T
        {9, {0.5f * c, 2.f * c}, 0, {0, 1, 3}},     // the T hanging over the left edge
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("kind " + std::to_string(k.type) + " at " + std::to_string(k.centre.x) + "," +
                     std::to_string(k.centre.y));
        EXPECT_EQ(TetrisRules::tipCells(k.type, k.centre, k.touched), k.cells);
    }
}

TEST_F(IceStandPuzzleRules, PiecesLandOnTheCentreOfTheirCells) {
    EXPECT_EQ(TetrisRules::putDownPos(1, 0), engine::Vec2(63.f, 315.f));
    EXPECT_EQ(TetrisRules::putDownPos(2, 8), engine::Vec2(315.f, 63.f));
    EXPECT_EQ(TetrisRules::putDownPos(3, 1), engine::Vec2(189.f, 252.f));  // vertical pair, top in row 0
    EXPECT_EQ(TetrisRules::putDownPos(3, 4), engine::Vec2(189.f, 126.f));
    EXPECT_EQ(TetrisRules::putDownPos(9, 3), engine::Vec2(189.f, 126.f));  // the T, top row 1
    EXPECT_EQ(TetrisRules::putDownPos(6, 2), engine::Vec2(252.f, 252.f));  // its lowest cell is top right
    EXPECT_EQ(TetrisRules::cellAt(engine::Vec2(-1.f, 10.f)), -1);
    EXPECT_EQ(TetrisRules::cellAt(engine::Vec2(377.f, 1.f)), 8);
}

TEST_F(IceStandPuzzleRules, FruitSetsAreDrawnOncePerRoundAndNeverRunOut) {
    std::vector<int> types;
    // A source that always answers 0 still gets every set in turn.
    auto zero = [](int) { return 0; };
    EXPECT_EQ(TetrisRules::drawFruitSet(zero, &types), 0);
    EXPECT_EQ(types, std::vector<int>({9, 6, 2, 1})) << "digits lowest first";
    std::set<int> round = {0};
    for (int i = 1; i < TetrisRules::kSets; ++i) round.insert(TetrisRules::drawFruitSet(zero, &types));
    EXPECT_EQ(round.size(), static_cast<size_t>(TetrisRules::kSets)) << "no set twice before all were drawn";
    // The eleventh draw (the sixth play of a run) starts a new round instead of waiting forever.
    const int eleventh = TetrisRules::drawFruitSet(zero, &types);
    EXPECT_GE(eleventh, 0);
    EXPECT_EQ(types.size(), 4u);
    // A source that answers out of range cannot stall the draw either.
    EXPECT_GE(TetrisRules::drawFruitSet([](int) { return 42; }, &types), 0);
}

TEST_F(IceStandPuzzleRules, PieceKindsKnowTheirPicturesAndSizes) {
    EXPECT_EQ(TetrisSprite::getSpritePath(4), "game/p004_ice/fruit_04.png");
    EXPECT_EQ(TetrisSprite::getSpritePath(13), "game/p004_ice/part_04.png");
    EXPECT_EQ(TetrisSprite::getAniSpritePath(13), "game/p004_ice/part_null_04.png");
    EXPECT_EQ(TetrisSprite::getAniSpritePath(7), "game/p004_ice/fruit_07.png");
    const int sizes[17] = {0, 1, 1, 2, 2, 2, 3, 3, 4, 4, 1, 1, 1, 2, 1, 2, 1};
    for (int type = 0; type <= 16; ++type) EXPECT_EQ(TetrisSprite::tetrisNumberOf(type), sizes[type]) << type;
    EXPECT_EQ(TetrisSprite::tetrisNumberOf(17), 0);
    EXPECT_EQ(TetrisSprite::getTetrisCorrectPosIndex(9), -1);
}

}  // namespace
