#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "WindmillFixture.h"
#include "core/finish/Finish.h"
#include "core/kit/Interaction.h"
#include "engine/director/GLView.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "support/game/FinishedRepair.h"

namespace {

using testsupport::stepUntil;

using testsupport::finishIn;

// The whole repair by a player's touches, at every window shape (a 4:3 tablet crops the design's
// sides, a 19.5:9 phone its top and bottom).
class WindmillPlaythrough : public WindmillFixture,
                            public ::testing::WithParamInterface<testsupport::WindowShape> {
protected:
    void SetUp() override {
        shape = GetParam();
        WindmillFixture::SetUp();
    }
};

TEST_P(WindmillPlaythrough, FromTheMapToTheFinishAndBack) {
    testsupport::RandomStandIn random(8);
    openWindmill();
    GameManager* manager = GameManager::getInstance();
    P008* windmill = game();

    // The intro: the broken windmill, then the close-up with the saw.
    ASSERT_TRUE(waitForStep(P008::kSawing, 8000));
    EXPECT_TRUE(windmill->getFixLayout()->isVisible());
    EXPECT_FALSE(windmill->getSceneLayout()->isVisible());
    EXPECT_FALSE(scene("windmillAnim")->isVisible());

    // Sawing: four stumps, the hub a quarter turn further after each of the first three.
    for (int stump = 1; stump <= 4; ++stump) {
        SCOPED_TRACE("stump " + std::to_string(stump));
        ASSERT_NO_FATAL_FAILURE(sawOneStump());
        EXPECT_EQ(windmill->getSawnCount(), stump);
        if (stump < 4) {
            ASSERT_TRUE(waitForStep(P008::kSawing, 4000));
            EXPECT_FLOAT_EQ(fix("circle")->getRotation(), 90.f * static_cast<float>(stump));
        }
    }

    // Painting: every blade gets its own three drops on its own marks.
    std::vector<int> painted;
    for (int blade = 1; blade <= 4; ++blade) {
        SCOPED_TRACE("painted blade " + std::to_string(blade));
        const int n = paintOneBlade();
        ASSERT_NE(n, 0);
        painted.push_back(n);
        engine::Node* node = fix("blade_0" + std::to_string(n));
        for (int j = 1; j <= 3; ++j) {
            engine::Node* drop = fix("paint_" + std::to_string(n) + "_" + std::to_string(j));
            EXPECT_EQ(drop->getParent(), node) << "drop " << j << " sits on its blade";
        }
    }
    EXPECT_EQ(std::set<int>(painted.begin(), painted.end()).size(), 4u);

    // Back to the windmill; mounting every blade on its own slot.
    ASSERT_TRUE(waitForStep(P008::kMounting, 8000));
    EXPECT_TRUE(windmill->getSceneLayout()->isVisible());
    EXPECT_FALSE(windmill->getFixLayout()->isVisible());
    for (int blade = 1; blade <= 4; ++blade) {
        SCOPED_TRACE("mounted blade " + std::to_string(blade));
        const int n = mountOneBlade();
        ASSERT_NE(n, 0);
        engine::Node* node = scene("blade_0" + std::to_string(n));
        ASSERT_TRUE(stepUntil(
            driver(),
            [&] {
                return node->getPosition().distance(scene("0" + std::to_string(n) + "B")->getPosition()) <
                       1.f;
            },
            2000));
    }

    // Turning: the bar fills move by move until the rotor runs by itself.
    ASSERT_TRUE(waitForStep(P008::kTurning, 4000));
    ASSERT_NE(windmill->getProgressTimer(), nullptr);
    EXPECT_FLOAT_EQ(windmill->getProgressTimer()->getPercentage(), 0.f);
    ASSERT_TRUE(testsupport::dragPath(driver(), clockwiseRound(320), 1));
    EXPECT_FLOAT_EQ(windmill->getProgressTimer()->getPercentage(), 100.f);
    EXPECT_FALSE(enabled(scene("layer")));

    // The finale: the note flies, and the finish screen records the repair.
    const auto before = stage->storeContents();
    ASSERT_TRUE(stepUntil(
        driver(), [windmill] { return windmill->isGameFinished(); }, 9000, [this] { return stepText(); }));
    EXPECT_TRUE(scene("note")->isVisible());
    EXPECT_EQ(windmill->getStep(), P008::kDone);
    ASSERT_NE(finishIn(windmill->getChildByName("finishDialog")), nullptr);

    // Holding the finish screen's bag open ends it; the map comes back with the repair recorded.
    ASSERT_TRUE(road->collectAndReturn());
    EXPECT_EQ(manager->getJumpType(), 5);
    EXPECT_TRUE(testsupport::finishedRepair(*stage, 8, before));
}

TEST_P(WindmillPlaythrough, TheBackButtonMidGameLeavesWithNothing) {
    testsupport::RandomStandIn random(9);
    openWindmill();
    ASSERT_TRUE(waitForStep(P008::kSawing, 8000));
    ASSERT_NO_FATAL_FAILURE(sawOneStump());
    const auto before = stage->storeContents();
    ASSERT_TRUE(driver().tap(game()->getBackButton()));
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), 4);
    ASSERT_TRUE(stage->waitForScreen(0));
    EXPECT_EQ(stage->storeChanges(before), "back_game_id: - -> 8\n");
    std::vector<GameNumber> offered = map()->getOfferedGames();
    EXPECT_EQ(std::count(offered.begin(), offered.end(), 8), 1) << "the windmill is still broken";
}

INSTANTIATE_AT_WINDOW_SHAPES(WindmillPlaythrough);

}  // namespace
