#include <gtest/gtest.h>

#include <string>

#include "BridgeFixture.h"
#include "support/Monkey.h"

namespace {

enum Stage { kRailing, kCrane, kDrill, kCement, kPlanks, kWiping, kNest };

std::string stageName(int stage) {
    static const char* const kNames[] = {"Railing", "Crane", "Drill", "Cement", "Planks", "Wiping", "Nest"};
    return kNames[stage];
}

// Random fingers let loose on each stage, reached by a player's touches first.
class BridgeMonkey : public BridgeFixture, public ::testing::WithParamInterface<int> {
protected:
    void playTo(int stage) {
        if (stage == kRailing) {
            ASSERT_TRUE(waitForTool("hammer"));
            return;
        }
        ASSERT_NO_FATAL_FAILURE(knockOffRailing());
        ASSERT_NO_FATAL_FAILURE(chooseStyle(0));
        if (stage == kCrane) {
            ASSERT_TRUE(waitFor([this] { return enabled(game()->getTapArea()); }, 8000));
            return;
        }
        for (int n = 0; n < 4; ++n) {
            ASSERT_NO_FATAL_FAILURE(dropPiece(true));
            ASSERT_TRUE(
                waitFor([this, n] { return game()->getPiecesLeft() == static_cast<size_t>(3 - n); }, 8000));
        }
        if (stage == kDrill) {
            ASSERT_TRUE(waitForTool("drill", 16000));
            return;
        }
        ASSERT_NO_FATAL_FAILURE(drillStones());
        if (stage == kCement) {
            ASSERT_TRUE(waitForTool("cement_knife"));
            return;
        }
        ASSERT_NO_FATAL_FAILURE(fillHole());
        if (stage == kPlanks) {
            ASSERT_TRUE(waitFor([this] { return enabled(deck("board")); }, 8000));
            return;
        }
        ASSERT_NO_FATAL_FAILURE(layPlanks());
        if (stage == kWiping) {
            ASSERT_TRUE(waitForTool("clean"));
            return;
        }
        ASSERT_NO_FATAL_FAILURE(wipeDirt());
        ASSERT_TRUE(waitForTool("nest", 12000));
    }
};

TEST_P(BridgeMonkey, NoStageBreaksUnderRandomFingers) {
    if (GetParam() == kNest)
        GTEST_SKIP() << "game defect, issue 38: drag onto a hidden place (the deck's crack02)";
    testsupport::RandomStandIn random(30 + static_cast<uint32_t>(GetParam()));
    openBridge();
    ASSERT_NO_FATAL_FAILURE(playTo(GetParam()));
    testsupport::MonkeyOptions options;
    options.seed = testsupport::monkeySeed(300 + static_cast<uint32_t>(GetParam()));
    options.actions = testsupport::monkeyTouches(150);
    EXPECT_TRUE(testsupport::runMonkey(driver(), options));
}

INSTANTIATE_TEST_SUITE_P(Stages, BridgeMonkey, ::testing::Values(kRailing, kCrane, kDrill, kPlanks, kNest),
                         [](const ::testing::TestParamInfo<int>& info) { return stageName(info.param); });

}  // namespace
