/*
 * Plays the windmill once from the map to the mended rotor and compares the screen with a stored
 * picture at five points. The shots depend on the play before them, since each stage is reached by
 * finishing the last one with the fixture's helpers.
 */
#include <gtest/gtest.h>

#include <string>

#include "WindmillFixture.h"

namespace {

std::string golden(const char* name) {
    return std::string(MIREL_TEST_DIR) + "/goldens/" + name + ".png";
}

// What the player sees at the start of each stage and once the windmill is mended.
TEST_F(WindmillFixture, LooksOfEachStageAndTheMendedWindmill) {
    testsupport::RandomStandIn random(5);
    openWindmill();

    ASSERT_TRUE(waitForStep(P008::kSawing, 8000));
    testsupport::stepMs(driver(), 500);
    // A mismatch is only an EXPECT, so the later stages are still compared in the same run.
    EXPECT_TRUE(driver().matchesGolden(golden("p008_sawing")));
    for (int stump = 1; stump <= 4; ++stump) ASSERT_NO_FATAL_FAILURE(sawOneStump());

    ASSERT_TRUE(waitForStep(P008::kPainting, 6000));
    testsupport::stepMs(driver(), 1500);
    EXPECT_TRUE(driver().matchesGolden(golden("p008_painting")));
    for (int blade = 1; blade <= 4; ++blade) ASSERT_NE(paintOneBlade(), 0);

    ASSERT_TRUE(waitForStep(P008::kMounting, 8000));
    testsupport::stepMs(driver(), 1000);
    EXPECT_TRUE(driver().matchesGolden(golden("p008_mounting")));
    for (int blade = 1; blade <= 4; ++blade) ASSERT_NE(mountOneBlade(), 0);

    ASSERT_TRUE(waitForStep(P008::kTurning, 4000));
    testsupport::stepMs(driver(), 1500);
    EXPECT_TRUE(driver().matchesGolden(golden("p008_turning")));
    // 320 moves of 15 degrees make 4800 degrees, a little over 13 rounds of the hub.
    ASSERT_TRUE(testsupport::dragPath(driver(), clockwiseRound(320), 1));

    // The mended windmill spinning, before the finish screen covers it.
    testsupport::stepMs(driver(), 2500);
    ASSERT_FALSE(game()->isGameFinished());
    EXPECT_TRUE(driver().matchesGolden(golden("p008_mended")));
}

}  // namespace
