/*
 * Opens the kitchen, goes on into a close-up if the parameter asks for one, and then lets a seeded
 * stream of random touches loose on it. The suite pairs each of the three views with every window
 * shape. The view's number also picks the seeds and the test's name.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "KitchenFixture.h"
#include "support/Monkey.h"

namespace {

// The values are used as numbers: they are added to the seeds and index kNames, so the order here
// and there has to agree.
enum Stage { kKitchenView, kPipesView, kIceboxView };

// Random fingers let loose on the kitchen and on each close-up, reached by a player's touches first.
class KitchenMonkey : public KitchenFixture,
                      public ::testing::WithParamInterface<std::tuple<int, testsupport::WindowShape>> {
protected:
    testsupport::WindowShape shape() const override { return std::get<1>(GetParam()); }
    int stageUnderTest() const { return std::get<0>(GetParam()); }
};

TEST_P(KitchenMonkey, NoStageBreaksUnderRandomFingers) {
    testsupport::RandomStandIn random(100 + static_cast<uint32_t>(stageUnderTest()));
    ASSERT_NO_FATAL_FAILURE(openKitchen());
    if (stageUnderTest() == kPipesView) {
        ASSERT_NO_FATAL_FAILURE(openCloseUp("bubble02", P010::kPipes));
    } else if (stageUnderTest() == kIceboxView) {
        ASSERT_NO_FATAL_FAILURE(openCloseUp("bubble01", P010::kIcebox));
    }
    testsupport::MonkeyOptions options;
    // Each view gets its own base seed, 1000 to 1002, shared by all its window shapes.
    options.seed = testsupport::monkeySeed(1000 + static_cast<uint32_t>(stageUnderTest()));
    options.actions = testsupport::monkeyTouches(150);
    EXPECT_TRUE(testsupport::runMonkey(driver(), options));
}

std::string monkeyName(const ::testing::TestParamInfo<std::tuple<int, testsupport::WindowShape>>& info) {
    static const char* const kNames[] = {"Kitchen", "Pipes", "IceBox"};
    return std::string(kNames[std::get<0>(info.param)]) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Stages, KitchenMonkey,
                         ::testing::Combine(::testing::Values(kKitchenView, kPipesView, kIceboxView),
                                            ::testing::ValuesIn(testsupport::windowShapes())),
                         monkeyName);

}  // namespace
