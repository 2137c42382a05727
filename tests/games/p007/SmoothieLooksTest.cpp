#include <gtest/gtest.h>

#include <string>

#include "SmoothieFixture.h"

namespace {

std::string golden(const char* name) {
    return std::string(MIREL_TEST_DIR) + "/goldens/" + name + ".png";
}

// What the player sees at the start of each stage and once the machine is mended.
TEST_F(SmoothieFixture, LooksOfEachStageAndTheMendedMachine) {
    testsupport::RandomStandIn random(5);
    openSmoothie();

    ASSERT_TRUE(waitForStep(P007::kKeys));
    ASSERT_TRUE(waitFor([this] { return !blockerUp() && settled(scene("keyLayer")); }));
    testsupport::stepMs(driver(), 1500);
    EXPECT_TRUE(driver().matchesGolden(golden("p007_keys")));
    ASSERT_NO_FATAL_FAILURE(playKeys());

    ASSERT_TRUE(waitFor([this] { return !blockerUp(); }, 6000));
    testsupport::stepMs(driver(), 500);
    EXPECT_TRUE(driver().matchesGolden(golden("p007_gear_parts")));
    ASSERT_NO_FATAL_FAILURE(playGearParts());

    ASSERT_TRUE(waitFor([this] { return !blockerUp(); }, 6000));
    testsupport::stepMs(driver(), 300);
    EXPECT_TRUE(driver().matchesGolden(golden("p007_gears")));
    ASSERT_NO_FATAL_FAILURE(playGears());
    ASSERT_NO_FATAL_FAILURE(highFive());

    // The mended machine with its shelves in, before the first drink.
    ASSERT_TRUE(waitFor([this] { return !blockerUp(); }, 3000));
    testsupport::stepMs(driver(), 300);
    EXPECT_TRUE(driver().matchesGolden(golden("p007_mended")));
}

}  // namespace
