/*
 * Plays the smoothie machine properly up to a chosen stage, then hands the driver to a
 * random-touch run and expects that run to succeed. Each case pairs one stage with one window
 * shape, and the stage number also feeds the seeds. The fixture's play helpers do the approach, so
 * a failure there ends the case before any random touch.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "SmoothieFixture.h"
#include "support/Monkey.h"

namespace {

// Random fingers let loose on each stage, reached by a player's touches first.
class SmoothieMonkey : public SmoothieFixture,
                       public ::testing::WithParamInterface<std::tuple<int, testsupport::WindowShape>> {
protected:
    void SetUp() override {
        // Must come before the base SetUp, which builds the stage from this shape.
        shape = std::get<1>(GetParam());
        SmoothieFixture::SetUp();
    }
    static int where() { return std::get<0>(GetParam()); }
    // Stops once the wanted stage is reached and the touch blocker is down, so the touches that
    // follow aren't swallowed. A failed ASSERT only leaves this function, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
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
    testsupport::RandomStandIn random(70 + static_cast<uint32_t>(where()));
    openSmoothie();
    ASSERT_NO_FATAL_FAILURE(playTo(where()));
    testsupport::MonkeyOptions options;
    options.seed = testsupport::monkeySeed(700 + static_cast<uint32_t>(where()));
    options.actions = testsupport::monkeyTouches(150);
    EXPECT_TRUE(testsupport::runMonkey(driver(), options));
}

const auto stageName = [](int where) {
    switch (where) {
        case P007::kKeys:
            return std::string("Keys");
        case P007::kGearParts:
            return std::string("GearParts");
        case P007::kGears:
            return std::string("Gears");
        default:
            return std::string("Drinks");
    }
};

// Test names must be unique, so the suffix joins both parameters, as in "Keys_" plus the shape's
// name.
INSTANTIATE_TEST_SUITE_P(Stages, SmoothieMonkey,
                         ::testing::Combine(::testing::Values(P007::kKeys, P007::kGearParts, P007::kGears,
                                                              P007::kDrinks),
                                            ::testing::ValuesIn(testsupport::windowShapes())),
                         [](const ::testing::TestParamInfo<std::tuple<int, testsupport::WindowShape>>& info) {
                             return stageName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
