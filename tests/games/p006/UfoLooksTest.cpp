#include <gtest/gtest.h>

#include <string>

#include "UfoFixture.h"

namespace {

std::string golden(const char* name) {
    return std::string(MIREL_TEST_DIR) + "/goldens/" + name + ".png";
}

// What the player sees at the start of each stage and once the UFO is mended.
TEST_F(UfoFixture, LooksOfEachStageAndTheMendedUfo) {
    testsupport::RandomStandIn random(5);
    openUfo();

    ASSERT_TRUE(waitFor([this] { return scene("hole_03")->isVisible(); }, 6000));
    testsupport::stepMs(driver(), 500);
    EXPECT_TRUE(driver().matchesGolden(golden("p006_broken")));

    ASSERT_NO_FATAL_FAILURE(waitForBelt());
    testsupport::stepMs(driver(), 300);
    EXPECT_TRUE(driver().matchesGolden(golden("p006_board")));
    ASSERT_NO_FATAL_FAILURE(fillBoard());

    ASSERT_NO_FATAL_FAILURE(waitForDrawing());
    EXPECT_TRUE(driver().matchesGolden(golden("p006_drawing")));
    for (int n = 0; n < 3; ++n) ASSERT_NO_FATAL_FAILURE(drawCurrentPicture());

    // The mended UFO hovering, its button in reach.
    ASSERT_TRUE(waitFor([this] { return enabled(scene("button")); }, 25000));
    EXPECT_TRUE(driver().matchesGolden(golden("p006_mended")));
}

}  // namespace
