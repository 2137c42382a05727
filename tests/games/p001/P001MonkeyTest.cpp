#include <gtest/gtest.h>

#include "P001Fixture.h"
#include "support/Monkey.h"

namespace {

class P001Monkey : public P001Fixture {};

// Random taps and drags all over the close-up from the crack tap on: nothing crashes and the game
// logs no error, whatever stage the touches reach.
TEST_P(P001Monkey, RandomTouchesOverTheStagesBreakNothing) {
    openFromMap();
    ASSERT_FALSE(HasFatalFailure());
    testsupport::MonkeyOptions options;
    options.seed = testsupport::monkeySeed(1001);
    options.actions = testsupport::monkeyTouches(60);
    options.backShare = 0.f;
    options.dragShare = 0.5f;
    EXPECT_TRUE(testsupport::runMonkey(driver(), options));
}

INSTANTIATE_AT_WINDOW_SHAPES(P001Monkey);

}  // namespace
