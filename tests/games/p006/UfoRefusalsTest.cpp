#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UfoFixture.h"

namespace {

// What the player's wrong moves do: a chip dropped on another colour's row, a stroke lifted
// half-way, a touch beside the lights.
TEST_F(UfoFixture, WrongDropsAndWrongStrokesAreRefusedAndForgiven) {
    testsupport::RandomStandIn random(16);
    openUfo();
    ASSERT_NO_FATAL_FAILURE(waitForBelt());

    // A chip over a gap of another colour's row drops away: no cell filled, and it is off the belt.
    RZSprite* piece = nullptr;
    int wrongRow = -1, column = -1;
    ASSERT_TRUE(waitFor(
        [&] {
            for (RZSprite* p : game()->getBeltPieces()) {
                const int code = static_cast<int>(p->getUserTag());
                const int colour = P006::getColorIndex(code);
                for (int r = 0; r < P006::kRows; ++r) {
                    const int c = r == colour ? -1 : placeFor(r, 1);
                    if (c >= 0 && worldOf(p).y < 700.f && P006::getTetrisNumber(code) == 1) {
                        piece = p;
                        wrongRow = r;
                        column = c;
                        return true;
                    }
                }
            }
            return false;
        },
        20000));
    const int gaps = gapCount();
    const size_t pieces = game()->getBeltPieces().size();
    piece->retain();
    ASSERT_TRUE(driver().drag(worldOf(piece), dropPoint(wrongRow, column, 1), 12, 12));
    EXPECT_EQ(gapCount(), gaps);
    EXPECT_TRUE(game()->isGap(wrongRow, column));
    EXPECT_FALSE(game()->isTakeAllowed()) << "no chip is taken while the miss settles";
    EXPECT_EQ(game()->getBeltPieces().size(), pieces - 1) << "the missed chip leaves the belt";
    ASSERT_TRUE(waitFor([&] { return game()->isTakeAllowed(); }, 3000));
    EXPECT_EQ(piece->getParent(), nullptr) << "the missed chip is gone";
    piece->release();

    // The preview: the gaps a held chip would fill show faintly only while it is over them.
    int row = 0;
    RZSprite* held = nullptr;
    ASSERT_TRUE(waitFor([&] { return (held = fittingPiece(row, column)) != nullptr; }, 20000));
    const int size = P006::getTetrisNumber(static_cast<int>(held->getUserTag()));
    using Code = testsupport::Driver::TouchCode;
    const engine::Vec2 over = dropPoint(row, column, size);
    driver().touch(Code::BEGAN, 0, worldOf(held));
    driver().step(2);
    for (int i = 1; i <= 6; ++i) {
        driver().touch(Code::MOVED, 0,
                       worldOf(held) + (over - worldOf(held)) * (static_cast<float>(i) / 6.f));
        driver().step(1);
    }
    RZSprite* cell = game()->getBoardCell(row, column);
    EXPECT_TRUE(cell->isVisible());
    EXPECT_EQ(cell->getOpacity(), 100);
    EXPECT_TRUE(game()->isGap(row, column)) << "only a preview until the chip is let go";
    driver().touch(Code::MOVED, 0, engine::Vec2(1040.f, 400.f));
    driver().step(1);
    EXPECT_FALSE(cell->isVisible()) << "moving off hides the preview at once";
    driver().touch(Code::MOVED, 0, over);
    driver().step(1);
    driver().touch(Code::ENDED, 0, over);
    driver().step(1);
    ASSERT_TRUE(waitFor([&] { return !game()->isGap(row, column); }, 2000));
    EXPECT_EQ(cell->getOpacity(), 255);

    ASSERT_NO_FATAL_FAILURE(fillBoard());
    ASSERT_NO_FATAL_FAILURE(waitForDrawing());
    const int picture = game()->getCurrentPicture();

    // A touch beside every light draws nothing, and lifting that finger is no error.
    ASSERT_TRUE(driver().drag(engine::Vec2(1000.f, 700.f), engine::Vec2(1100.f, 720.f), 6, 6));
    EXPECT_TRUE(game()->getIsDrawLine());
    EXPECT_EQ(game()->getLineCount(), 0u);

    // Two lights and the finger lifted: the lights go out, the lines fade, and the same picture
    // comes back to be drawn again.
    ASSERT_NO_FATAL_FAILURE(stroke({0, 1}));
    EXPECT_FALSE(game()->getIsDrawLine());
    EXPECT_EQ(game()->getLineCount(), 0u);
    RZSprite* first =
        game()->getLight(LightStroke::kLightCells[picture][0][0], LightStroke::kLightCells[picture][0][1]);
    EXPECT_FALSE(first->isVisible());
    ASSERT_NO_FATAL_FAILURE(waitForDrawing(6000));
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(game()->getCurrentPicture(), picture);
    EXPECT_EQ(game()->getPictureList().size(), 6u);

    // A step off the picture's lines ends the attempt at once, the finger still down.
    const std::vector<int> off = picture == 1 ? std::vector<int>{3, 1} : std::vector<int>{0, 2};
    ASSERT_NO_FATAL_FAILURE(stroke(off));
    EXPECT_FALSE(game()->getIsDrawLine());
    ASSERT_NO_FATAL_FAILURE(waitForDrawing(6000));

    // And then it is drawn.
    ASSERT_NO_FATAL_FAILURE(drawCurrentPicture());
    EXPECT_EQ(game()->getPictureList().size(), 5u);
}

}  // namespace
