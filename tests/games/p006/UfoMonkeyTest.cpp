/*
 * Plays the UFO repair by scripted touches up to one of three stages, then lets a run of random
 * touches loose on it and expects that run to succeed. Each stage is paired with each window
 * shape, and a later stage is reached by playing through the earlier ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "UfoFixture.h"
#include "support/Monkey.h"

namespace {

enum UfoStage { kBelt, kDrawing, kMended };

// Random fingers let loose on each stage, reached by a player's touches first.
class UfoMonkey : public UfoFixture,
                  public ::testing::WithParamInterface<std::tuple<int, testsupport::WindowShape>> {
protected:
    void SetUp() override {
        // The base SetUp builds the game stage from this shape, so it must be set first.
        shape = std::get<1>(GetParam());
        UfoFixture::SetUp();
    }
    static int where() { return std::get<0>(GetParam()); }
    void playTo(int where) {
        if (where == kBelt) {
            ASSERT_NO_FATAL_FAILURE(waitForBelt());
            return;
        }
        // fillBoard waits for the belt itself.
        ASSERT_NO_FATAL_FAILURE(fillBoard());
        ASSERT_NO_FATAL_FAILURE(waitForDrawing());
        if (where == kDrawing) return;
        for (int n = 0; n < 3; ++n) ASSERT_NO_FATAL_FAILURE(drawCurrentPicture());
        ASSERT_TRUE(waitFor([this] { return enabled(scene("button")); }, 25000));
    }
};

TEST_P(UfoMonkey, NoStageBreaksUnderRandomFingers) {
    // Seeds differ by stage: 60 for kBelt, 61 for kDrawing, 62 for kMended.
    testsupport::RandomStandIn random(60 + static_cast<uint32_t>(where()));
    openUfo();
    // A fatal failure only returns from the helper, so without this check random touches would
    // start at the wrong stage.
    ASSERT_NO_FATAL_FAILURE(playTo(where()));
    testsupport::MonkeyOptions options;
    options.seed = testsupport::monkeySeed(600 + static_cast<uint32_t>(where()));
    options.actions = testsupport::monkeyTouches(150);
    EXPECT_TRUE(testsupport::runMonkey(driver(), options));
}

INSTANTIATE_TEST_SUITE_P(Stages, UfoMonkey,
                         ::testing::Combine(::testing::Values(kBelt, kDrawing, kMended),
                                            ::testing::ValuesIn(testsupport::windowShapes())),
                         [](const ::testing::TestParamInfo<std::tuple<int, testsupport::WindowShape>>& info) {
                             return std::string(std::get<0>(info.param) == kBelt      ? "Belt"
                                                : std::get<0>(info.param) == kDrawing ? "Drawing"
                                                                                      : "Mended") +
                                    "_" + std::get<1>(info.param).name;
                         });

}  // namespace
