#include <gtest/gtest.h>

#include <string>

#include "MagicStageFixture.h"
#include "support/Monkey.h"

namespace {

// Random fingers let loose on each stage, reached by a player's touches first.
class MagicStageMonkey : public MagicStageFixture, public ::testing::WithParamInterface<int> {
protected:
    void playTo(int where) {
        ASSERT_NO_FATAL_FAILURE(openCircuit());
        if (where == P005::kChip) return;
        ASSERT_NO_FATAL_FAILURE(plugChip());
        // A maze open, its world stepping under the random fingers.
        auto* pcbLayer = dynamic_cast<RZLayer*>(circuit("pcbLayer"));
        ASSERT_TRUE(waitFor([pcbLayer] { return pcbLayer->isEnabled(); }, 8000));
        ASSERT_TRUE(driver().tap(worldOf(circuit("fastener01"))));
        ASSERT_TRUE(waitFor([this] { return game()->hasPhysicsWorld(); }));
    }
};

TEST_P(MagicStageMonkey, NoStageBreaksUnderRandomFingers) {
    testsupport::RandomStandIn random(50 + static_cast<uint32_t>(GetParam()));
    openStage();
    ASSERT_NO_FATAL_FAILURE(playTo(GetParam()));
    testsupport::MonkeyOptions options;
    options.seed = testsupport::monkeySeed(500 + static_cast<uint32_t>(GetParam()));
    options.actions = testsupport::monkeyTouches(150);
    EXPECT_TRUE(testsupport::runMonkey(driver(), options));
}

INSTANTIATE_TEST_SUITE_P(Stages, MagicStageMonkey, ::testing::Values(P005::kChip, P005::kFasteners),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == P005::kChip ? std::string("Chip") : std::string("Maze");
                         });

}  // namespace
