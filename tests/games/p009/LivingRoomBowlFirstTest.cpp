#include <gtest/gtest.h>

#include "LivingRoomFixture.h"

namespace {

// The other order: the bowl first, then the floor, opened straight from the home page.
TEST_F(LivingRoomFixture, BowlFirstLeavesTheFloorOpenInTheRoom) {
    testsupport::RandomStandIn random(19);
    openDirect();
    P009* g = game();
    ASSERT_NO_FATAL_FAILURE(tapBowlTask());
    ASSERT_NO_FATAL_FAILURE(frontPieces());
    ASSERT_NO_FATAL_FAILURE(glue());
    ASSERT_NO_FATAL_FAILURE(brush());
    ASSERT_NO_FATAL_FAILURE(fill());
    ASSERT_NO_FATAL_FAILURE(decorate());
    ASSERT_NO_FATAL_FAILURE(addFish());
    ASSERT_NO_FATAL_FAILURE(feed());
    ASSERT_NO_FATAL_FAILURE(highFive());
    ASSERT_TRUE(waitForStep(P009::kBowlMended, 8000));
    EXPECT_NE(g->getSmallBowl(), nullptr);
    EXPECT_FALSE(room("broken_02")->isVisible());
    EXPECT_FALSE(enabled(room("fish_touch")));
    // The room waits for the floor: the mother does not come yet.
    testsupport::stepMs(driver(), 3000);
    EXPECT_EQ(g->getStep(), P009::kBowlMended);
    EXPECT_FALSE(g->isGameFinished());
}

}  // namespace
