#include <gtest/gtest.h>

#include <string>

#include "LivingRoomFixture.h"
#include "support/Monkey.h"

namespace {

// Random fingers let loose on the room and on the first stage of each close-up, reached by a
// player's touches first.
class LivingRoomMonkey : public LivingRoomFixture, public ::testing::WithParamInterface<int> {};

TEST_P(LivingRoomMonkey, NoStageBreaksUnderRandomFingers) {
    testsupport::RandomStandIn random(90 + static_cast<uint32_t>(GetParam()));
    openDirect();
    if (GetParam() == P009::kDrilling) {
        ASSERT_NO_FATAL_FAILURE(tapFloorTask());
    }
    if (GetParam() == P009::kPiecing) {
        ASSERT_NO_FATAL_FAILURE(tapBowlTask());
    }
    testsupport::MonkeyOptions options;
    options.seed = testsupport::monkeySeed(900 + static_cast<uint32_t>(GetParam()));
    options.actions = testsupport::monkeyTouches(150);
    EXPECT_TRUE(testsupport::runMonkey(driver(), options));
}

INSTANTIATE_TEST_SUITE_P(Stages, LivingRoomMonkey,
                         ::testing::Values(P009::kIdle, P009::kDrilling, P009::kPiecing),
                         [](const ::testing::TestParamInfo<int>& info) {
                             switch (info.param) {
                                 case P009::kDrilling:
                                     return std::string("Floor");
                                 case P009::kPiecing:
                                     return std::string("Bowl");
                                 default:
                                     return std::string("Room");
                             }
                         });

}  // namespace
