#include <gtest/gtest.h>

#include "core/day/GameManager.h"
#include "framework/sprites/RZSprite.h"
#include "support/game/FinishedRepair.h"
#include "support/game/StandInRepairGame.h"
#include "support/town/RepairGameTest.h"

namespace {

// The road of every repair, at every window shape, through the stand-in game (it ends on one tap):
// from the home page to the map, the bubble, the finish screen's bag and the map again.
class FinishedRepairRoad : public testsupport::ShapedRepairGameTest {
protected:
    void SetUp() override {
        ShapedRepairGameTest::SetUp();
        if (IsSkipped()) return;
        for (GameNumber n = 1; n <= 12; ++n) testsupport::registerStandInRepairGame(n);
    }
    static constexpr GameNumber kGame = 2;
};

TEST_P(FinishedRepairRoad, ARepairLeavesOneStickerTwoSmileyCountsTheEventTheMendedBuildingAndNoOffer) {
    ASSERT_TRUE(openFromMap(kGame));
    auto* standIn = game<testsupport::StandInRepairGame>();
    ASSERT_NE(standIn, nullptr);
    ASSERT_TRUE(driver().tap(standIn->getFinishButton()));
    ASSERT_TRUE(finishAndReturn());
}

TEST_P(FinishedRepairRoad, LeavingByTheBackButtonIsNoFinishedRepairAndTheCheckSaysWhatIsMissing) {
    ASSERT_TRUE(openFromMap(kGame));
    ASSERT_TRUE(driver().tap(stage->screen()->getBackButton()));
    ASSERT_TRUE(stage->waitForScreen(0));
    const ::testing::AssertionResult finished = testsupport::finishedRepair(*stage, kGame, storeAtOpen());
    EXPECT_FALSE(finished);
    for (const char* part :
         {"one new sticker", "smiley_count ", "smiley_count_curr", "the day's event complete",
          "the building mended", "the game gone from today's games"})
        EXPECT_NE(std::string(finished.message()).find(part), std::string::npos) << part;
}

INSTANTIATE_AT_WINDOW_SHAPES(FinishedRepairRoad);

}  // namespace
