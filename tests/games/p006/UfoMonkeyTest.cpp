#include <gtest/gtest.h>

#include <string>

#include "UfoFixture.h"
#include "support/Monkey.h"

namespace {

enum UfoStage { kBelt, kDrawing, kMended };

// Random fingers let loose on each stage, reached by a player's touches first.
class UfoMonkey : public UfoFixture, public ::testing::WithParamInterface<int> {
protected:
    void playTo(int where) {
        if (where == kBelt) {
            ASSERT_NO_FATAL_FAILURE(waitForBelt());
            return;
        }
        ASSERT_NO_FATAL_FAILURE(fillBoard());
        ASSERT_NO_FATAL_FAILURE(waitForDrawing());
        if (where == kDrawing) return;
        for (int n = 0; n < 3; ++n) ASSERT_NO_FATAL_FAILURE(drawCurrentPicture());
        ASSERT_TRUE(waitFor([this] { return enabled(scene("button")); }, 25000));
    }
};

TEST_P(UfoMonkey, NoStageBreaksUnderRandomFingers) {
    testsupport::RandomStandIn random(60 + static_cast<uint32_t>(GetParam()));
    openUfo();
    ASSERT_NO_FATAL_FAILURE(playTo(GetParam()));
    testsupport::MonkeyOptions options;
    options.seed = testsupport::monkeySeed(600 + static_cast<uint32_t>(GetParam()));
    options.actions = testsupport::monkeyTouches(150);
    EXPECT_TRUE(testsupport::runMonkey(driver(), options));
}

INSTANTIATE_TEST_SUITE_P(Stages, UfoMonkey, ::testing::Values(kBelt, kDrawing, kMended),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == kBelt      ? "Belt"
                                                : info.param == kDrawing ? "Drawing"
                                                                         : "Mended");
                         });

}  // namespace
