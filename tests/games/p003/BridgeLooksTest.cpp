/*
 * Plays the bridge game once from the town map to the mended bridge, comparing the screen with a
 * stored picture at each stage. The order is fixed, because each fixture helper leaves the game
 * where the next stage begins. A picture that differs is recorded and play goes on, whereas a
 * failed step ends the test.
 */
#include <gtest/gtest.h>

#include <string>

#include "BridgeFixture.h"

namespace {

std::string golden(const char* name) {
    return std::string(MIREL_TEST_DIR) + "/goldens/" + name + ".png";
}

// What the player sees at the start of each stage and once the bridge is mended.
TEST_F(BridgeFixture, LooksOfEachStageAndTheMendedBridge) {
    testsupport::RandomStandIn random(5);
    openBridge();

    // The helper waits for the tool too, but the picture must be taken before it starts to play.
    ASSERT_TRUE(waitForTool("hammer"));
    EXPECT_TRUE(driver().matchesGolden(golden("p003_railing")));
    // A fatal assertion inside a helper only returns from that helper; this wrapper ends the test
    // as well.
    ASSERT_NO_FATAL_FAILURE(knockOffRailing());

    engine::Node* style = game()->getStyleLayout()->getSubNode("rail_01");
    ASSERT_TRUE(waitFor([style] { return testsupport::isShown(style) && enabled(style); }, 6000));
    testsupport::stepMs(driver(), 1500);
    EXPECT_TRUE(driver().matchesGolden(golden("p003_styles")));
    ASSERT_NO_FATAL_FAILURE(chooseStyle(0));

    ASSERT_TRUE(waitFor([this] { return enabled(game()->getTapArea()); }, 8000));
    for (int n = 0; n < 4; ++n) {
        ASSERT_NO_FATAL_FAILURE(dropPiece(true));
        // Pieces left go 3, 2, 1, 0, so a drop that doesn't count stops the run here.
        ASSERT_TRUE(
            waitFor([this, n] { return game()->getPiecesLeft() == static_cast<size_t>(3 - n); }, 8000));
    }
    ASSERT_TRUE(waitForTool("drill", 16000));
    EXPECT_TRUE(driver().matchesGolden(golden("p003_drill")));
    ASSERT_NO_FATAL_FAILURE(drillStones());
    ASSERT_TRUE(waitForTool("cement_knife"));
    EXPECT_TRUE(driver().matchesGolden(golden("p003_cement")));
    ASSERT_NO_FATAL_FAILURE(fillHole());
    ASSERT_TRUE(waitFor([this] { return enabled(deck("board")); }, 8000));
    EXPECT_TRUE(driver().matchesGolden(golden("p003_planks")));
    ASSERT_NO_FATAL_FAILURE(layPlanks());
    ASSERT_TRUE(waitForTool("clean"));
    EXPECT_TRUE(driver().matchesGolden(golden("p003_wiping")));
    ASSERT_NO_FATAL_FAILURE(wipeDirt());
    ASSERT_TRUE(waitForTool("nest", 12000));
    EXPECT_TRUE(driver().matchesGolden(golden("p003_nest")));
    ASSERT_NO_FATAL_FAILURE(placeNest());

    // The mended bridge with its birds, before the finish screen covers it.
    ASSERT_TRUE(waitFor([this] { return testsupport::isPlaying(scene("bird"), "bird2"); }, 6000));
    testsupport::stepMs(driver(), 500);
    // Guards the picture below: a finished game could show the finish screen instead.
    ASSERT_FALSE(game()->isGameFinished());
    EXPECT_TRUE(driver().matchesGolden(golden("p003_mended")));
}

}  // namespace
