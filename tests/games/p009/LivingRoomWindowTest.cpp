#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "LivingRoomFixture.h"
#include "support/town/TownRoad.h"

namespace {

engine::Rect visibleWindow() {
    engine::Director* director = engine::Director::getInstance();
    return engine::Rect(director->getVisibleOrigin(), director->getVisibleSize());
}

// The board stage shows where each board goes: over the cement lies, for every hidden place, an
// outline with the mark of the board that fits it, drawn where the place is.
TEST_F(LivingRoomFixture, EveryBoardsPlaceShowsItsOutline) {
    testsupport::RandomStandIn random(19);
    ASSERT_NO_FATAL_FAILURE(openDirect());
    ASSERT_NO_FATAL_FAILURE(tapFloorTask());
    ASSERT_NO_FATAL_FAILURE(drill());
    ASSERT_NO_FATAL_FAILURE(cement());
    ASSERT_TRUE(waitForStep(P009::kBoarding, 8000));
    testsupport::stepMs(driver(), 1200);
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE("board " + std::to_string(i));
        engine::Node* ghost = floor("ghost_0" + std::to_string(i));
        ASSERT_NE(ghost, nullptr);
        EXPECT_TRUE(testsupport::isShown(ghost)) << testsupport::describe(ghost);
        EXPECT_GE(testsupport::opacityOf(ghost), 77) << testsupport::describe(ghost);
        // The place the game matches the board against: the copy of the crack with the board's tag.
        engine::Node* board = floor("block_0" + std::to_string(i));
        engine::Node* place = nullptr;
        for (engine::Node* child : floor("crack")->getChildren())
            if (!child->isVisible() && child->getTag() == board->getTag()) place = child;
        ASSERT_NE(place, nullptr);
        EXPECT_LT(centreOf(ghost).distance(centreOf(place)), 2.f)
            << testsupport::describe(ghost) << " vs its place " << testsupport::describe(place);
    }
    ASSERT_NO_FATAL_FAILURE(lay());
}

// Once the bowl is full the pipe goes away wholly out of the window, at every shape, rather than
// waiting half on screen under the next button.
class LivingRoomPipe : public LivingRoomFixture,
                       public ::testing::WithParamInterface<testsupport::WindowShape> {
protected:
    testsupport::WindowShape shape() const override { return GetParam(); }
};

TEST_P(LivingRoomPipe, TheParkedPipeLeavesTheWindow) {
    testsupport::RandomStandIn random(29);
    ASSERT_NO_FATAL_FAILURE(openDirect());
    ASSERT_NO_FATAL_FAILURE(tapBowlTask());
    ASSERT_NO_FATAL_FAILURE(frontPieces());
    ASSERT_NO_FATAL_FAILURE(glue());
    ASSERT_NO_FATAL_FAILURE(brush());
    ASSERT_NO_FATAL_FAILURE(fill());
    ASSERT_TRUE(waitForStep(P009::kDecorating, 10000));
    const engine::Rect pipe = testsupport::worldRect(bowl("pipe"));
    EXPECT_FALSE(pipe.intersectsRect(visibleWindow())) << testsupport::describe(bowl("pipe"));
}

INSTANTIATE_AT_WINDOW_SHAPES(LivingRoomPipe);

}  // namespace
