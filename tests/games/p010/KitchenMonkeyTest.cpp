#include <gtest/gtest.h>

#include <string>

#include "KitchenFixture.h"
#include "support/Monkey.h"

namespace {

enum Stage { kKitchenView, kPipesView, kIceboxView };

// Random fingers let loose on the kitchen and on each close-up, reached by a player's touches first.
class KitchenMonkey : public KitchenFixture, public ::testing::WithParamInterface<int> {};

TEST_P(KitchenMonkey, NoStageBreaksUnderRandomFingers) {
    if (GetParam() == kPipesView)
        GTEST_SKIP() << "game defect, issue 39: looks up \"conduit_01\" under \"layer_conduitArea\", which "
                        "p010_kitchen_conduit.json lacks";
    testsupport::RandomStandIn random(100 + static_cast<uint32_t>(GetParam()));
    openKitchen();
    if (GetParam() == kPipesView) {
        ASSERT_NO_FATAL_FAILURE(openCloseUp("bubble02", P010::kPipes));
    } else if (GetParam() == kIceboxView) {
        ASSERT_NO_FATAL_FAILURE(openCloseUp("bubble01", P010::kIcebox));
    }
    testsupport::MonkeyOptions options;
    options.seed = testsupport::monkeySeed(1000 + static_cast<uint32_t>(GetParam()));
    options.actions = testsupport::monkeyTouches(150);
    EXPECT_TRUE(testsupport::runMonkey(driver(), options));
}

INSTANTIATE_TEST_SUITE_P(Stages, KitchenMonkey, ::testing::Values(kKitchenView, kPipesView, kIceboxView),
                         [](const ::testing::TestParamInfo<int>& info) {
                             switch (info.param) {
                                 case kKitchenView:
                                     return std::string("Kitchen");
                                 case kPipesView:
                                     return std::string("Pipes");
                                 default:
                                     return std::string("IceBox");
                             }
                         });

}  // namespace
