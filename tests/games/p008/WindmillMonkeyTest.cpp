/*
 * Runs random touches on the windmill once for each pairing of stage and window shape. The fixture
 * opens the game, playTo finishes the stages before the wanted one with ordinary touches, and only
 * then does the monkey start, so a failure in the lead-up is reported apart from one under random
 * input.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "WindmillFixture.h"
#include "support/Monkey.h"

namespace {

// Random fingers let loose on each stage, reached by a player's touches first.
class WindmillMonkey : public WindmillFixture,
                       public ::testing::WithParamInterface<std::tuple<int, testsupport::WindowShape>> {
protected:
    void SetUp() override {
        // The shape has to be set first, because the base SetUp builds the game stage from it.
        shape = std::get<1>(GetParam());
        WindmillFixture::SetUp();
    }
    static int where() { return std::get<0>(GetParam()); }
    // Stages can't be skipped to: each return leaves the game at the wanted stage, and a value
    // matching none of the three checks plays on to turning.
    void playTo(int stage) {
        ASSERT_TRUE(waitForStep(P008::kSawing, 8000));
        if (stage == P008::kSawing) return;
        for (int stump = 1; stump <= 4; ++stump) ASSERT_NO_FATAL_FAILURE(sawOneStump());
        if (stage == P008::kPainting) {
            ASSERT_TRUE(waitForStep(P008::kPainting, 6000));
            return;
        }
        for (int blade = 1; blade <= 4; ++blade) ASSERT_NE(paintOneBlade(), 0);
        if (stage == P008::kMounting) {
            ASSERT_TRUE(waitForStep(P008::kMounting, 8000));
            return;
        }
        for (int blade = 1; blade <= 4; ++blade) ASSERT_NE(mountOneBlade(), 0);
        ASSERT_TRUE(waitForStep(P008::kTurning, 4000));
    }
};

TEST_P(WindmillMonkey, NoStageBreaksUnderRandomFingers) {
    // Adding the stage number gives each stage its own seed, the same at every window shape.
    testsupport::RandomStandIn random(80 + static_cast<uint32_t>(where()));
    openWindmill();
    ASSERT_NO_FATAL_FAILURE(playTo(where()));
    testsupport::MonkeyOptions options;
    options.seed = testsupport::monkeySeed(800 + static_cast<uint32_t>(where()));
    options.actions = testsupport::monkeyTouches(150);
    EXPECT_TRUE(testsupport::runMonkey(driver(), options));
}

const auto stageName = [](int where) {
    switch (where) {
        case P008::kSawing:
            return std::string("Sawing");
        case P008::kPainting:
            return std::string("Painting");
        case P008::kMounting:
            return std::string("Mounting");
        default:
            return std::string("Turning");
    }
};

INSTANTIATE_TEST_SUITE_P(Stages, WindmillMonkey,
                         ::testing::Combine(::testing::Values(P008::kSawing, P008::kPainting, P008::kMounting,
                                                              P008::kTurning),
                                            ::testing::ValuesIn(testsupport::windowShapes())),
                         [](const ::testing::TestParamInfo<std::tuple<int, testsupport::WindowShape>>& info) {
                             // Test names must be unique and hold only letters, digits and
                             // underscores, so each shape's name must keep to that too.
                             return stageName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
