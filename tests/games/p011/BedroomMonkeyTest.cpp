/*
 * Lets random touches loose on the bedroom at five stages, each at every window shape. A case is a
 * pair of stage and shape: the fixture takes the shape, playTo plays the real game up to the
 * stage, and only then does runMonkey take over the same driver.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "BedroomFixture.h"
#include "support/Monkey.h"

namespace {

// The values index the names in stageName and are added to both seeds, so the order here and there
// has to match: kPapering is 3, which gives "Papering" and the seeds 113 and 1103.
enum Stage { kRoom, kTearing, kScraping, kPapering, kPainting };

std::string stageName(int stage) {
    static const char* const names[] = {"Room", "Tearing", "Scraping", "Papering", "Painting"};
    return names[stage];
}

// Random fingers let loose on each stage, reached by a player's touches first.
class BedroomMonkey : public BedroomFixture,
                      public ::testing::WithParamInterface<std::tuple<int, testsupport::WindowShape>> {
protected:
    testsupport::WindowShape shape() const override { return std::get<1>(GetParam()); }
    int where() const { return std::get<0>(GetParam()); }

protected:
    void playTo(int where) {
        if (where == kRoom) {
            testsupport::stepMs(driver(), 4000);
            return;
        }
        ASSERT_NO_FATAL_FAILURE(fillBasket());
        // The cupboard can be opened straight after the basket, so this case leaves before any of
        // the wall work.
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
        // Only kPapering gets this far: one strip is papered and the other two are left for the
        // random fingers.
        ASSERT_NO_FATAL_FAILURE(paperStrip(0, 3));
    }
};

TEST_P(BedroomMonkey, NoStageBreaksUnderRandomFingers) {
    testsupport::RandomStandIn random(110 + static_cast<uint32_t>(where()));
    ASSERT_NO_FATAL_FAILURE(openBedroom());
    ASSERT_NO_FATAL_FAILURE(playTo(where()));
    testsupport::MonkeyOptions options;
    options.seed = testsupport::monkeySeed(1100 + static_cast<uint32_t>(where()));
    options.actions = testsupport::monkeyTouches(150);
    EXPECT_TRUE(testsupport::runMonkey(driver(), options));
}

// GoogleTest needs a unique name for each case, hence stage and shape together, as in "Tearing_"
// and the shape's name.
std::string monkeyName(const ::testing::TestParamInfo<std::tuple<int, testsupport::WindowShape>>& info) {
    return stageName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Stages, BedroomMonkey,
                         ::testing::Combine(::testing::Values(kRoom, kTearing, kScraping, kPapering,
                                                              kPainting),
                                            ::testing::ValuesIn(testsupport::windowShapes())),
                         monkeyName);

}  // namespace
