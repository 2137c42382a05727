#include <gtest/gtest.h>

#include <string>

#include "RoadFixture.h"
#include "core/finish/Finish.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "support/RandomStandIn.h"

namespace {

using testsupport::stepMs;
using testsupport::stepUntil;

std::string golden(const char* name) {
    return std::string(MIREL_TEST_DIR) + "/goldens/" + name + ".png";
}

class Looks : public RoadFixture {
protected:
    void SetUp() override {
        random = std::make_unique<testsupport::RandomStandIn>(2026);
        RoadFixture::SetUp();
    }
    void TearDown() override {
        RoadFixture::TearDown();
        random.reset();
    }
    // Steps until the shown screen has left (the overlay has closed over it).
    void untilClosed() {
        PBase* from = stage->screen();
        // The change takes this screen off its parent during the wait; the extra reference keeps
        // the pointer valid for the getParent() check that sees it happen.
        from->retain();
        ASSERT_TRUE(stepUntil(
            driver(), [from] { return from->getParent() == nullptr; }, 6000));
        from->release();
    }
    std::unique_ptr<testsupport::RandomStandIn> random;
};

// The normal and the repair overlays, each while it covers the window. The night overlay's looks
// are checked at the end of a whole day (Road.SixRepairsEndTheDayAndTheNightBringsTheNext).
TEST_F(Looks, EachKindOfScreenChange) {
    launchToHome();
    ASSERT_TRUE(driver().tap(playButton()));
    // The home page plays its own leave first; the overlay comes when the change starts.
    ASSERT_TRUE(stepUntil(
        driver(), [this] { return Loading::s_isLoading && stage->overlay(); }, 3000));
    stepMs(driver(), 300);
    EXPECT_TRUE(driver().matchesGolden(golden("change_normal")));
    ASSERT_TRUE(stage->waitForScreen(0));
    waitForMapTaps();

    const GameNumber g = openGame(map()->getOfferedGames().front());
    ASSERT_TRUE(stepUntil(
        driver(), [] { return Loading::s_isLoading; }, 3000));
    // Takes the screen shown now as the one that leaves, so it has to run while the map is still
    // up.
    untilClosed();
    stepMs(driver(), 200);
    EXPECT_TRUE(driver().matchesGolden(golden("change_repair_closed")));
    ASSERT_TRUE(stage->waitForScreen(g));
    driver().tap(stage->screen()->getBackButton());
    ASSERT_TRUE(stage->waitForScreen(0));
}

TEST_F(Looks, TheFinishScreenThroughItsStates) {
    launchToHome();
    playToMap();
    const GameNumber g = openGame(map()->getOfferedGames().front());
    ASSERT_TRUE(stage->waitForScreen(g));
    auto* game = dynamic_cast<testsupport::StandInRepairGame*>(stage->screen());
    ASSERT_TRUE(driver().tap(game->getFinishButton()));
    Finish* finish = nullptr;
    // The finish screen is found by its type among the dialog's children; with no match the
    // pointer stays null and the test stops below.
    for (engine::Node* child : game->getChildByName("finishDialog")->getChildren())
        if (auto* f = dynamic_cast<Finish*>(child)) finish = f;
    ASSERT_NE(finish, nullptr);
    auto reach = [&](int state, int limit) {
        return stepUntil(
            driver(), [finish, state] { return finish->getState() == state; }, limit);
    };
    ASSERT_TRUE(reach(2, 4000));
    // State 2 only marks the start of the thanks, so the picture is taken 3100 ms into it.
    stepMs(driver(), 3100);
    EXPECT_TRUE(driver().matchesGolden(golden("finish_thanks")));
    ASSERT_TRUE(reach(4, 12000));
    EXPECT_TRUE(driver().matchesGolden(golden("finish_bag")));
    engine::Vec2 sack;
    // The sack is looked up once state 4 is reached, because the hold needs its place in the
    // window at that moment; holding it for 2200 ms leads on to state 5.
    ASSERT_TRUE(testsupport::slotWorldCentre(finish->getBag(), "sack", sack));
    ASSERT_TRUE(testsupport::hold(driver(), sack, 2200));
    ASSERT_TRUE(reach(5, 5000));
    EXPECT_TRUE(driver().matchesGolden(golden("finish_sticker")));
}

}  // namespace
