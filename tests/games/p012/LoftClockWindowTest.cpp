#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "LoftClockFixture.h"
#include "core/scenes/Loading.h"

namespace {

// The close-up case shows where each part goes: over the case's shadow, an outline with the
// part's mark lies on every slot, drawn where the slot is.
TEST_F(LoftClockFixture, TheCaseShowsTheOutlineOfEverySlot) {
    ASSERT_NO_FATAL_FAILURE(openLoftClock(41));
    ASSERT_TRUE(untilState(P012::kGatherPieces, 4000));
    ASSERT_NO_FATAL_FAILURE(tapLeaningPieces());
    ASSERT_TRUE(untilState(P012::kFitPieces, 8000));
    for (int i = 1; i <= 6; ++i) {
        char slotName[16], markName[16];
        std::snprintf(slotName, sizeof slotName, "piece%02d", i);
        std::snprintf(markName, sizeof markName, "slot_%02d", i);
        engine::Node* slot = closeUp()->getSubNode(slotName);
        engine::Node* mark = closeUp()->getSubNode(markName);
        ASSERT_NE(slot, nullptr);
        ASSERT_NE(mark, nullptr) << markName;
        EXPECT_TRUE(testsupport::isShown(mark)) << testsupport::describe(mark);
        EXPECT_GE(testsupport::opacityOf(mark), 77) << testsupport::describe(mark);
        EXPECT_LT(testsupport::Driver::pointOf(mark).distance(testsupport::Driver::pointOf(slot)), 2.f)
            << testsupport::describe(mark) << " vs its slot " << testsupport::describe(slot);
    }
    ASSERT_NO_FATAL_FAILURE(fitPieces());
}

// The eleven sundries that mend as time runs back are all in the window and none lies under the
// back button, at a 16:9, a 4:3 and a 19.5:9 window.
class LoftClockWindow : public LoftClockFixture,
                        public ::testing::WithParamInterface<testsupport::WindowShape> {
protected:
    testsupport::WindowShape shape() const override { return GetParam(); }
};

TEST_P(LoftClockWindow, EverySundryIsInTheWindowAndClearOfTheBackButton) {
    random = std::make_unique<testsupport::RandomStandIn>(42);
    testsupport::TownRoad::makeDue(12);
    ASSERT_TRUE(road->launchToHome());
    Loading::gotoScene(12, nullptr);
    ASSERT_TRUE(stage->waitForScreen(12));
    ASSERT_NE(game(), nullptr);
    engine::Director* director = engine::Director::getInstance();
    const engine::Rect window(director->getVisibleOrigin(), director->getVisibleSize());
    const engine::Rect back = testsupport::worldRect(game()->getBackButton());
    for (int i = 1; i <= 11; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "sundry_%02d", i);
        engine::Node* sundry = loft()->getSubNode(name);
        ASSERT_NE(sundry, nullptr) << name;
        const engine::Rect r = testsupport::worldRect(sundry);
        EXPECT_TRUE(r.getMinX() >= window.getMinX() && r.getMaxX() <= window.getMaxX() &&
                    r.getMinY() >= window.getMinY() && r.getMaxY() <= window.getMaxY())
            << testsupport::describe(sundry) << " reaches out of the window";
        EXPECT_FALSE(r.intersectsRect(back)) << testsupport::describe(sundry) << " under the back button";
    }
}

INSTANTIATE_AT_WINDOW_SHAPES(LoftClockWindow);

}  // namespace
