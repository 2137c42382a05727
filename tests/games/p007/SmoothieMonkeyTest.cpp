#include <gtest/gtest.h>

#include <string>

#include "SmoothieFixture.h"
#include "support/Monkey.h"

namespace {

// Random fingers let loose on each stage, reached by a player's touches first.
class SmoothieMonkey : public SmoothieFixture, public ::testing::WithParamInterface<int> {
protected:
    void playTo(int step) {
        ASSERT_TRUE(waitForStep(P007::kKeys));
        ASSERT_TRUE(waitFor([this] { return !blockerUp() && settled(scene("keyLayer")); }));
        if (step == P007::kKeys) return;
        ASSERT_NO_FATAL_FAILURE(playKeys());
        ASSERT_TRUE(waitFor([this] { return !blockerUp(); }, 6000));
        if (step == P007::kGearParts) return;
        ASSERT_NO_FATAL_FAILURE(playGearParts());
        ASSERT_TRUE(waitFor([this] { return !blockerUp(); }, 6000));
        if (step == P007::kGears) return;
        ASSERT_NO_FATAL_FAILURE(playGears());
        ASSERT_NO_FATAL_FAILURE(highFive());
        ASSERT_TRUE(waitFor([this] { return !blockerUp(); }, 3000));
    }
};

TEST_P(SmoothieMonkey, NoStageBreaksUnderRandomFingers) {
    testsupport::RandomStandIn random(70 + static_cast<uint32_t>(GetParam()));
    openSmoothie();
    ASSERT_NO_FATAL_FAILURE(playTo(GetParam()));
    testsupport::MonkeyOptions options;
    options.seed = testsupport::monkeySeed(700 + static_cast<uint32_t>(GetParam()));
    options.actions = testsupport::monkeyTouches(150);
    EXPECT_TRUE(testsupport::runMonkey(driver(), options));
}

INSTANTIATE_TEST_SUITE_P(Stages, SmoothieMonkey,
                         ::testing::Values(P007::kKeys, P007::kGearParts, P007::kGears, P007::kDrinks),
                         [](const ::testing::TestParamInfo<int>& info) {
                             switch (info.param) {
                                 case P007::kKeys:
                                     return std::string("Keys");
                                 case P007::kGearParts:
                                     return std::string("GearParts");
                                 case P007::kGears:
                                     return std::string("Gears");
                                 default:
                                     return std::string("Drinks");
                             }
                         });

}  // namespace
