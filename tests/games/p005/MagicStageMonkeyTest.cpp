/*
 * Lets random touches loose on the magic stage, either on the circuit board with the chip still to
 * be plugged or inside the first maze. The parameter pairs a game step with a window shape: the
 * step decides how far playTo goes and shifts both seeds, the shape sets the window.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "MagicStageFixture.h"
#include "support/Monkey.h"

namespace {

// Random fingers let loose on each stage, reached by a player's touches first.
class MagicStageMonkey : public MagicStageFixture,
                         public ::testing::WithParamInterface<std::tuple<int, testsupport::WindowShape>> {
protected:
    void SetUp() override {
        // The base SetUp builds the game stage from this member, so the shape has to be stored
        // first.
        shape = std::get<1>(GetParam());
        MagicStageFixture::SetUp();
    }
    static int where() { return std::get<0>(GetParam()); }
    void playTo(int where) {
        ASSERT_NO_FATAL_FAILURE(openCircuit());
        // openCircuit has already waited for the chip step, so nothing more is needed here.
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
    testsupport::RandomStandIn random(50 + static_cast<uint32_t>(where()));
    openStage();
    // A failed assertion inside playTo only leaves playTo; this wrapper stops the test before the
    // monkey starts in the wrong place.
    ASSERT_NO_FATAL_FAILURE(playTo(where()));
    testsupport::MonkeyOptions options;
    options.seed = testsupport::monkeySeed(500 + static_cast<uint32_t>(where()));
    options.actions = testsupport::monkeyTouches(150);
    EXPECT_TRUE(testsupport::runMonkey(driver(), options));
}

INSTANTIATE_TEST_SUITE_P(Stages, MagicStageMonkey,
                         ::testing::Combine(::testing::Values(P005::kChip, P005::kFasteners),
                                            ::testing::ValuesIn(testsupport::windowShapes())),
                         [](const ::testing::TestParamInfo<std::tuple<int, testsupport::WindowShape>>& info) {
                             const std::string stage =
                                 std::get<0>(info.param) == P005::kChip ? "Chip" : "Maze";
                             return stage + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
