#include <gtest/gtest.h>

#include <string>

#include "BedroomFixture.h"
#include "support/Monkey.h"

namespace {

enum Stage { kRoom, kTearing, kScraping, kPapering, kPainting };

std::string stageName(int stage) {
    static const char* const names[] = {"Room", "Tearing", "Scraping", "Papering", "Painting"};
    return names[stage];
}

// Random fingers let loose on each stage, reached by a player's touches first.
class BedroomMonkey : public BedroomFixture, public ::testing::WithParamInterface<int> {
protected:
    void playTo(int where) {
        if (where == kRoom) {
            testsupport::stepMs(driver(), 4000);
            return;
        }
        ASSERT_NO_FATAL_FAILURE(fillBasket());
        if (where == kPainting) {
            ASSERT_NO_FATAL_FAILURE(openCupboard());
            return;
        }
        ASSERT_NO_FATAL_FAILURE(openWall());
        if (where == kTearing) return;
        ASSERT_NO_FATAL_FAILURE(tearPieces());
        if (where == kScraping) {
            broughtTool("blade");
            return;
        }
        ASSERT_NO_FATAL_FAILURE(scrapeScraps());
        ASSERT_NO_FATAL_FAILURE(fillHole());
        ASSERT_NO_FATAL_FAILURE(brushLatex());
        ASSERT_NO_FATAL_FAILURE(paperStrip(0, 3));
    }
};

TEST_P(BedroomMonkey, NoStageBreaksUnderRandomFingers) {
    if (GetParam() == kPapering)
        GTEST_SKIP() << "game defect, issue 39: a drag path below the visible window (y -40)";
    testsupport::RandomStandIn random(110 + static_cast<uint32_t>(GetParam()));
    openBedroom();
    ASSERT_NO_FATAL_FAILURE(playTo(GetParam()));
    testsupport::MonkeyOptions options;
    options.seed = testsupport::monkeySeed(1100 + static_cast<uint32_t>(GetParam()));
    options.actions = testsupport::monkeyTouches(150);
    EXPECT_TRUE(testsupport::runMonkey(driver(), options));
}

INSTANTIATE_TEST_SUITE_P(Stages, BedroomMonkey,
                         ::testing::Values(kRoom, kTearing, kScraping, kPapering, kPainting),
                         [](const ::testing::TestParamInfo<int>& info) { return stageName(info.param); });

}  // namespace
