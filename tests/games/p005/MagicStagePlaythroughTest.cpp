#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "MagicStageFixture.h"
#include "core/finish/Finish.h"
#include "engine/director/GLView.h"
#include "support/game/FinishedRepair.h"

namespace {

using testsupport::stepUntil;

using testsupport::finishIn;

// The whole repair by a player's touches, at every window shape (a 4:3 tablet crops the design's
// sides, a 19.5:9 phone its top and bottom).
class MagicStagePlaythrough : public MagicStageFixture,
                              public ::testing::WithParamInterface<testsupport::WindowShape> {
protected:
    void SetUp() override {
        shape = GetParam();
        MagicStageFixture::SetUp();
    }
};

TEST_P(MagicStagePlaythrough, FromTheMapToTheFinishAndBack) {
    testsupport::RandomStandIn random(5);
    openStage();
    GameManager* manager = GameManager::getInstance();
    P005* magic = game();

    // The broken cap falls by itself and the magician comes on; his tap opens the circuit board.
    ASSERT_NO_FATAL_FAILURE(openCircuit());
    EXPECT_FALSE(scene("capbroken")->getPositionY() > 600.f) << "the cap has fallen";
    EXPECT_TRUE(testsupport::isShown(game()->getCircuitLayout()));

    // The chip goes into its socket and the board comes alive.
    ASSERT_NO_FATAL_FAILURE(plugChip());
    EXPECT_EQ(circuit("chip")->getTag(), 1);
    EXPECT_TRUE(solved(4));
    EXPECT_TRUE(circuit("fastener04")->isVisible());

    // Each broken fastener's maze, in turn; each lights its fastener.
    for (int n = 1; n <= 3; ++n) {
        ASSERT_NO_FATAL_FAILURE(solveMaze(n));
        EXPECT_TRUE(solved(n));
        EXPECT_FALSE(magic->hasPhysicsWorld());
        char name[24];
        std::snprintf(name, sizeof name, "fastener%02d", n);
        EXPECT_TRUE(circuit(name)->isVisible());
    }

    // The high five, the stage again, and the new cap on the sign.
    ASSERT_NO_FATAL_FAILURE(highFive());
    EXPECT_TRUE(magic->getSceneLayout()->isVisible());
    ASSERT_NO_FATAL_FAILURE(placeCap());
    EXPECT_TRUE(scene("cap_good")->isVisible());
    EXPECT_FALSE(scene("capbroken")->isVisible());

    // The hat, and its three holes: each with its own cloth line.
    ASSERT_NO_FATAL_FAILURE(zoomToHat());
    std::set<int> lines;
    for (int hole = 1; hole <= 3; ++hole) {
        SCOPED_TRACE("hole " + std::to_string(hole));
        RZSprite* sewn = mendOneHole();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(sewn, nullptr);
        lines.insert(sewn->getTag());
        if (hole < 3) {
            EXPECT_EQ(magic->getHoles().size(), static_cast<size_t>(3 - hole));
            ASSERT_TRUE(waitForStep(P005::kThread, 6000));
        }
    }
    EXPECT_EQ(lines.size(), 3u);

    // The magic show, and the next button ends the game.
    ASSERT_TRUE(waitForStep(P005::kFinale, 8000));
    RZSprite* next = magic->getNextButton();
    ASSERT_TRUE(stepUntil(
        driver(), [next] { return testsupport::isShown(next); }, 12000, [this] { return stepText(); }));
    EXPECT_TRUE(testsupport::isPlaying(scene("hat"), "aniDance"));
    EXPECT_TRUE(scene("skull01")->isVisible());
    const auto before = stage->storeContents();
    driver().step(30);
    ASSERT_TRUE(driver().tap(next));
    ASSERT_TRUE(stepUntil(
        driver(), [magic] { return magic->isGameFinished(); }, 4000, [this] { return stepText(); }));
    ASSERT_NE(finishIn(magic->getChildByName("finishDialog")), nullptr);

    // Holding the finish screen's bag open ends it; the map comes back with the repair recorded.
    ASSERT_TRUE(road->collectAndReturn());
    EXPECT_EQ(manager->getJumpType(), 5);
    EXPECT_TRUE(testsupport::finishedRepair(*stage, 5, before));
}

// The part of the design the window shows.
engine::Rect visibleWindow() {
    engine::Director* director = engine::Director::getInstance();
    return engine::Rect(director->getVisibleOrigin(), director->getVisibleSize());
}

::testing::AssertionResult inWindow(const engine::Node* node) {
    const engine::Rect window = visibleWindow();
    const engine::Rect box = testsupport::worldRect(node);
    if (window.containsPoint(box.origin) && window.containsPoint(box.origin + engine::Vec2(box.size)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << testsupport::describe(node) << " is not wholly inside the window " << window.getMinX() << ".."
           << window.getMaxX() << " x " << window.getMinY() << ".." << window.getMaxY();
}

// Where the new cap goes is shown on the sign, the hat button waits until it has slid in, and the
// zoom onto the hat keeps the hat and its three holes in the window, so a finger can sew them.
TEST_P(MagicStagePlaythrough, TheCapPlaceTheHatButtonAndTheZoomedHatAreInReach) {
    testsupport::RandomStandIn random(7);
    openStage();
    ASSERT_NO_FATAL_FAILURE(openCircuit());
    ASSERT_NO_FATAL_FAILURE(plugChip());
    for (int n = 1; n <= 3; ++n) ASSERT_NO_FATAL_FAILURE(solveMaze(n));
    ASSERT_NO_FATAL_FAILURE(highFive());

    engine::Node* place = scene("cap_place");
    ASSERT_NE(place, nullptr) << "no outline shows where the cap goes";
    EXPECT_TRUE(testsupport::isShown(place));
    EXPECT_GE(testsupport::opacityOf(place), 77);
    EXPECT_TRUE(inWindow(place));
    ASSERT_NO_FATAL_FAILURE(placeCap());

    // The button answers only once it stands still where the player sees it.
    engine::Node* button = scene("Button");
    ASSERT_TRUE(waitFor([button] { return enabled(button); }, 6000));
    EXPECT_EQ(button->getNumberOfRunningActions(), 0);
    EXPECT_TRUE(inWindow(button));
    ASSERT_TRUE(driver().tap(button));
    ASSERT_TRUE(waitForStep(P005::kThread, 10000));

    engine::Node* hat = scene("hat");
    EXPECT_TRUE(visibleWindow().containsPoint(worldOf(hat))) << testsupport::describe(hat);
    ASSERT_EQ(game()->getHoles().size(), 3u);
    for (RZSprite* hole : game()->getHoles()) {
        EXPECT_TRUE(testsupport::isShown(hole));
        EXPECT_TRUE(inWindow(hole));
        EXPECT_GE(hole->getParent()->getScale(), 2.f) << "the hat is zoomed into";
    }
}

TEST_P(MagicStagePlaythrough, TheBackButtonInAMazeLeavesWithNothing) {
    testsupport::RandomStandIn random(9);
    openStage();
    ASSERT_NO_FATAL_FAILURE(openCircuit());
    ASSERT_NO_FATAL_FAILURE(plugChip());
    auto* pcbLayer = dynamic_cast<RZLayer*>(circuit("pcbLayer"));
    ASSERT_TRUE(waitFor([pcbLayer] { return pcbLayer->isEnabled(); }, 8000));
    ASSERT_TRUE(driver().tap(worldOf(circuit("fastener02"))));
    ASSERT_TRUE(waitFor([this] { return game()->hasPhysicsWorld(); }));
    const auto before = stage->storeContents();
    ASSERT_TRUE(driver().tap(game()->getBackButton()));
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), 4);
    ASSERT_TRUE(stage->waitForScreen(0));
    EXPECT_EQ(stage->storeChanges(before), "back_game_id: - -> 5\n");
    std::vector<GameNumber> offered = map()->getOfferedGames();
    EXPECT_EQ(std::count(offered.begin(), offered.end(), 5), 1) << "the stage is still broken";
}

INSTANTIATE_AT_WINDOW_SHAPES(MagicStagePlaythrough);

}  // namespace
