/*
 * Lets seeded random touches loose on the living room at three places, the room itself, the
 * floor's drilling and the bowl's piecing, in each window shape. The fixture's helpers first open
 * the room and tap the way to the place, then the monkey takes over.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "LivingRoomFixture.h"
#include "support/Monkey.h"

namespace {

// Random fingers let loose on the room and on the first stage of each close-up, reached by a
// player's touches first.
class LivingRoomMonkey : public LivingRoomFixture,
                         public ::testing::WithParamInterface<std::tuple<int, testsupport::WindowShape>> {
protected:
    testsupport::WindowShape shape() const override { return std::get<1>(GetParam()); }
    int where() const { return std::get<0>(GetParam()); }
};

TEST_P(LivingRoomMonkey, NoStageBreaksUnderRandomFingers) {
    // The place goes into both seeds, so the three places get different seeds, while a rerun of
    // one place starts from the same numbers here.
    testsupport::RandomStandIn random(90 + static_cast<uint32_t>(where()));
    // A failed ASSERT in a helper leaves only that helper; the wrapper ends the test too, before
    // touches land on the wrong screen.
    ASSERT_NO_FATAL_FAILURE(openDirect());
    if (where() == P009::kDrilling) {
        ASSERT_NO_FATAL_FAILURE(tapFloorTask());
    }
    if (where() == P009::kPiecing) {
        ASSERT_NO_FATAL_FAILURE(tapBowlTask());
    }
    testsupport::MonkeyOptions options;
    options.seed = testsupport::monkeySeed(900 + static_cast<uint32_t>(where()));
    options.actions = testsupport::monkeyTouches(150);
    EXPECT_TRUE(testsupport::runMonkey(driver(), options));
}

std::string monkeyName(const ::testing::TestParamInfo<std::tuple<int, testsupport::WindowShape>>& info) {
    const int where = std::get<0>(info.param);
    // The idle step has no branch of its own and falls through to "Room".
    const char* name = where == P009::kDrilling ? "Floor" : where == P009::kPiecing ? "Bowl" : "Room";
    return std::string(name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Stages, LivingRoomMonkey,
                         ::testing::Combine(::testing::Values(P009::kIdle, P009::kDrilling, P009::kPiecing),
                                            ::testing::ValuesIn(testsupport::windowShapes())),
                         monkeyName);

}  // namespace
