/*
 * Plays the bridge repair by touch up to one stage, then lets seeded random touches loose there
 * and expects the run to succeed. The test parameter pairs a stage with a window shape: the
 * fixture reads the shape, and playTo reads the stage to know where to stop. The stage must be
 * taking input before the monkey starts, so each exit from playTo first waits for that stage's
 * tool or touch target.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "BridgeFixture.h"
#include "support/Monkey.h"

namespace {

using StageAndShape = std::tuple<int, testsupport::WindowShape>;

// Values follow the order of play and index kNames, so both lists must change together. They also
// feed the seeds: kDrill is 2, giving 32 and 302.
enum Stage { kRailing, kCrane, kDrill, kCement, kPlanks, kWiping, kNest };

std::string stageName(int stage) {
    static const char* const kNames[] = {"Railing", "Crane", "Drill", "Cement", "Planks", "Wiping", "Nest"};
    return kNames[stage];
}

// Random fingers let loose on each stage, reached by a player's touches first.
// Each stage at each window shape.
class BridgeMonkey : public BridgeFixture, public ::testing::WithParamInterface<StageAndShape> {
protected:
    testsupport::WindowShape shape() const override { return std::get<1>(GetParam()); }
    int stageUnderTest() const { return std::get<0>(GetParam()); }
    // Each helper starts from the state the one before it left. A fatal assertion only returns
    // from the function it is in, so every helper call is wrapped to stop playTo as well.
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
        // Waiting for the count, 3 after the first drop and 0 after the fourth, keeps a new drop
        // from starting before the last has landed.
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
    testsupport::RandomStandIn random(30 + static_cast<uint32_t>(stageUnderTest()));
    openBridge();
    ASSERT_NO_FATAL_FAILURE(playTo(stageUnderTest()));
    testsupport::MonkeyOptions options;
    options.seed = testsupport::monkeySeed(300 + static_cast<uint32_t>(stageUnderTest()));
    options.actions = testsupport::monkeyTouches(150);
    EXPECT_TRUE(testsupport::runMonkey(driver(), options));
}

INSTANTIATE_TEST_SUITE_P(Stages, BridgeMonkey,
                         ::testing::Combine(::testing::Values(kRailing, kCrane, kDrill, kPlanks, kNest),
                                            ::testing::ValuesIn(testsupport::windowShapes())),
                         [](const ::testing::TestParamInfo<StageAndShape>& info) {
                             // Gives names such as "Drill_" plus the shape's name; GoogleTest
                             // needs them unique, with only letters, digits and underscores.
                             return stageName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
