#include <gtest/gtest.h>

#include <string>

#include "MagicStageFixture.h"

namespace {

std::string golden(const char* name) {
    return std::string(MIREL_TEST_DIR) + "/goldens/" + name + ".png";
}

// What the player sees on the stage as the cap falls, on the circuit board and in the first maze.
TEST_F(MagicStageFixture, LooksOfTheStageTheCircuitAndAMaze) {
    testsupport::RandomStandIn random(5);
    openStage();
    ASSERT_TRUE(waitForStep(P005::kCapFalls, 8000));
    testsupport::stepMs(driver(), 200);
    EXPECT_TRUE(driver().matchesGolden(golden("p005_stage")));
    ASSERT_NO_FATAL_FAILURE(openCircuit());
    testsupport::stepMs(driver(), 1500);
    EXPECT_TRUE(driver().matchesGolden(golden("p005_circuit")));
    ASSERT_NO_FATAL_FAILURE(plugChip());

    auto* pcbLayer = dynamic_cast<RZLayer*>(circuit("pcbLayer"));
    ASSERT_TRUE(waitFor([pcbLayer] { return pcbLayer->isEnabled(); }, 8000));
    ASSERT_TRUE(driver().tap(worldOf(circuit("fastener01"))));
    ASSERT_TRUE(waitFor([this] { return game()->hasPhysicsWorld(); }));
    testsupport::stepMs(driver(), 1000);
    EXPECT_TRUE(driver().matchesGolden(golden("p005_maze")));
}

}  // namespace
