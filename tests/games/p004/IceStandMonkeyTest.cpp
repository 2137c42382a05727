#include <gtest/gtest.h>

#include <string>

#include "IceStandFixture.h"
#include "support/Monkey.h"

namespace {

enum MonkeyStage { kAtTheStand = 0, kInThePuzzle = 1, kInTheHunt = 2 };

// Random fingers let loose on the stand and in each close-up, reached by a player's touches first.
class IceStandMonkey : public IceStandFixture, public ::testing::WithParamInterface<int> {};

TEST_P(IceStandMonkey, NoStageBreaksUnderRandomFingers) {
    testsupport::RandomStandIn random(40 + static_cast<uint32_t>(GetParam()));
    ASSERT_NO_FATAL_FAILURE(openStand());
    if (GetParam() == kInThePuzzle) {
        ASSERT_TRUE(driver().tap(scene("box_broken")));
        ASSERT_TRUE(until([this] { return game()->getStep() == 0 && !game()->getPieces().empty(); }, 12000));
    } else if (GetParam() == kInTheHunt) {
        ASSERT_TRUE(driver().tap(scene("canvas")));
        ASSERT_TRUE(until([this] { return game()->getRopeState() == 0; }, 20000));
    }
    testsupport::MonkeyOptions options;
    options.seed = testsupport::monkeySeed(400 + static_cast<uint32_t>(GetParam()));
    options.actions = testsupport::monkeyTouches(150);
    EXPECT_TRUE(testsupport::runMonkey(driver(), options));
}

INSTANTIATE_TEST_SUITE_P(Stages, IceStandMonkey, ::testing::Values(kAtTheStand, kInThePuzzle, kInTheHunt),
                         [](const ::testing::TestParamInfo<int>& info) {
                             switch (info.param) {
                                 case kInThePuzzle:
                                     return std::string("Puzzle");
                                 case kInTheHunt:
                                     return std::string("Hunt");
                                 default:
                                     return std::string("Stand");
                             }
                         });

}  // namespace
