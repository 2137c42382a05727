/*
 * Plays the ice stand with random touches, once for each pairing of a starting stage and a window
 * shape. The test opens the stand, taps its way to the wanted stage, waits until the game reports
 * it ready, and only then hands the driver to the monkey run. The stage number chooses the taps,
 * shifts both seeds and names the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "IceStandFixture.h"
#include "support/Monkey.h"

namespace {

using StageAndShape = std::tuple<int, testsupport::WindowShape>;

// The values index kNames below, so the two orders must stay in step.
enum MonkeyStage { kAtTheStand = 0, kInThePuzzle = 1, kInTheHunt = 2 };

// Random fingers let loose on the stand and in each close-up, reached by a player's touches first.
// Each stage at each window shape.
class IceStandMonkey : public IceStandFixture, public ::testing::WithParamInterface<StageAndShape> {
protected:
    testsupport::WindowShape shape() const override { return std::get<1>(GetParam()); }
    int stageUnderTest() const { return std::get<0>(GetParam()); }
};

TEST_P(IceStandMonkey, NoStageBreaksUnderRandomFingers) {
    testsupport::RandomStandIn random(40 + static_cast<uint32_t>(stageUnderTest()));
    ASSERT_NO_FATAL_FAILURE(openStand());
    if (stageUnderTest() == kInThePuzzle) {
        ASSERT_TRUE(driver().tap(scene("box_broken")));
        ASSERT_TRUE(until([this] { return game()->getStep() == 0 && !game()->getPieces().empty(); }, 12000));
    } else if (stageUnderTest() == kInTheHunt) {
        ASSERT_TRUE(driver().tap(scene("canvas")));
        ASSERT_TRUE(until([this] { return game()->getRopeState() == 0; }, 20000));
    }
    testsupport::MonkeyOptions options;
    options.seed = testsupport::monkeySeed(400 + static_cast<uint32_t>(stageUnderTest()));
    options.actions = testsupport::monkeyTouches(150);
    EXPECT_TRUE(testsupport::runMonkey(driver(), options));
}

std::string stageAndShapeName(const ::testing::TestParamInfo<StageAndShape>& info) {
    static const char* const kNames[] = {"Stand", "Puzzle", "Hunt"};
    return std::string(kNames[std::get<0>(info.param)]) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Stages, IceStandMonkey,
                         ::testing::Combine(::testing::Values(kAtTheStand, kInThePuzzle, kInTheHunt),
                                            ::testing::ValuesIn(testsupport::windowShapes())),
                         stageAndShapeName);

}  // namespace
