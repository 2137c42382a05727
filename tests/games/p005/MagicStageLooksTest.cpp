#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MagicStageFixture.h"

namespace {

std::string golden(const char* name) {
    return std::string(MIREL_TEST_DIR) + "/goldens/" + name + ".png";
}

// What the player sees on the stage as the cap falls, on the circuit board and in the first maze.
TEST_F(MagicStageFixture, LooksOfTheStageTheCircuitAndAMaze) {
    testsupport::RandomStandIn random(5);
    openStage();
    ASSERT_TRUE(waitForStep(P005::kCapFalls, 8000));
    testsupport::stepMs(driver(), 200);
    EXPECT_TRUE(driver().matchesGolden(golden("p005_stage")));
    ASSERT_NO_FATAL_FAILURE(openCircuit());
    testsupport::stepMs(driver(), 1500);
    EXPECT_TRUE(driver().matchesGolden(golden("p005_circuit")));
    ASSERT_NO_FATAL_FAILURE(plugChip());

    // These are the opening moves of solveMaze, done by hand because that helper goes on until the
    // maze is closed again, leaving nothing to compare.
    auto* pcbLayer = dynamic_cast<RZLayer*>(circuit("pcbLayer"));
    ASSERT_TRUE(waitFor([pcbLayer] { return pcbLayer->isEnabled(); }, 8000));
    ASSERT_TRUE(driver().tap(worldOf(circuit("fastener01"))));
    ASSERT_TRUE(waitFor([this] { return game()->hasPhysicsWorld(); }));
    testsupport::stepMs(driver(), 1000);
    EXPECT_TRUE(driver().matchesGolden(golden("p005_maze")));
}

// The zoomed hat as the thread hand comes, the needle brought to its holes, the sewing close-up with
// its guide line, and the mended stage's show.
TEST_F(MagicStageFixture, LooksOfTheHatTheSewingAndTheShow) {
    testsupport::RandomStandIn random(5);
    openStage();
    ASSERT_NO_FATAL_FAILURE(playToHat());
    // The needle layer must have come to rest at height 0, which catchThread also requires before
    // it taps.
    ASSERT_TRUE(waitFor([this] { return scene("needleLayer")->getPositionY() == 0.f; }, 6000));
    testsupport::stepMs(driver(), 500);
    EXPECT_TRUE(driver().matchesGolden(golden("p005_thread")));
    ASSERT_NO_FATAL_FAILURE(catchThread());
    VimsyHand* hand = game()->getToolHand();
    ASSERT_TRUE(
        waitFor([hand] { return hand->getState() == VimsyHand::kStateBrought && !hand->isSnapping(); }));
    testsupport::stepMs(driver(), 1500);
    EXPECT_TRUE(driver().matchesGolden(golden("p005_needle")));
    RZSprite* hole = bringNeedleToHole();
    ASSERT_NE(hole, nullptr);
    engine::Node* needle = game()->getSewingLayout()->getSubNode("needle");
    ASSERT_TRUE(waitFor([needle] { return enabled(needle) && testsupport::isShown(needle); }));
    testsupport::stepMs(driver(), 800);
    EXPECT_TRUE(driver().matchesGolden(golden("p005_sewing")));
    // The needle already stands on the line's first point, so the path starts from the second, as
    // in mendOneHole.
    const int* order = StitchLine::pointsOf(game()->getClothLine());
    sew(std::vector<int>(order + 1, order + StitchLine::kPointCount));
    // The first hole was sewn step by step above for its pictures; two more make three before the
    // next button is awaited.
    for (int more = 0; more < 2; ++more) {
        ASSERT_TRUE(waitForStep(P005::kThread, 10000));
        ASSERT_NE(mendOneHole(), nullptr);
    }
    RZSprite* next = game()->getNextButton();
    ASSERT_TRUE(waitFor([next] { return testsupport::isShown(next) && enabled(next); }, 20000));
    EXPECT_TRUE(driver().matchesGolden(golden("p005_show")));
}

}  // namespace
