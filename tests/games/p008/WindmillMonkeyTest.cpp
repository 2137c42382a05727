#include <gtest/gtest.h>

#include <string>

#include "WindmillFixture.h"
#include "support/Monkey.h"

namespace {

// Random fingers let loose on each stage, reached by a player's touches first.
class WindmillMonkey : public WindmillFixture, public ::testing::WithParamInterface<int> {
protected:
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
    testsupport::RandomStandIn random(80 + static_cast<uint32_t>(GetParam()));
    openWindmill();
    ASSERT_NO_FATAL_FAILURE(playTo(GetParam()));
    testsupport::MonkeyOptions options;
    options.seed = testsupport::monkeySeed(800 + static_cast<uint32_t>(GetParam()));
    options.actions = testsupport::monkeyTouches(150);
    EXPECT_TRUE(testsupport::runMonkey(driver(), options));
}

INSTANTIATE_TEST_SUITE_P(Stages, WindmillMonkey,
                         ::testing::Values(P008::kSawing, P008::kPainting, P008::kMounting, P008::kTurning),
                         [](const ::testing::TestParamInfo<int>& info) {
                             switch (info.param) {
                                 case P008::kSawing:
                                     return std::string("Sawing");
                                 case P008::kPainting:
                                     return std::string("Painting");
                                 case P008::kMounting:
                                     return std::string("Mounting");
                                 default:
                                     return std::string("Turning");
                             }
                         });

}  // namespace
