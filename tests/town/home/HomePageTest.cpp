/*
 * Plays the home page like a child would, with taps, drags and the back key, at each window shape
 * the suite is instantiated with. A test begins with launchToHome(), then steps the driver's time
 * forward, since animations, waits and screen changes are only observed between steps. The helpers
 * look the page and its buttons up again through the stage at each call, while a test that keeps a
 * raw pointer must stop using it once the screen changes.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/dialogs/TQModalDialog.h"
#include "core/widgets/TQToolbar.h"
#include "engine/director/Director.h"
#include "framework/buttons/RZButton.h"
#include "support/Monkey.h"
#include "town/home/ToolBarAndDialog.h"
#include "town/road/RoadFixture.h"

namespace {

using testsupport::stepMs;
using testsupport::stepUntil;

class HomePage : public RoadFixture, public ::testing::WithParamInterface<testsupport::WindowShape> {
protected:
    testsupport::WindowShape window() const override { return GetParam(); }
    // Null whenever the current screen is not a P043, for example after Play has led to the map.
    P043* home() const { return dynamic_cast<P043*>(stage->screen()); }
    RZButton* toolButton(int tag) const {
        TQToolbar* bar = home() ? home()->getToolBarAndDialog()->getToolbar() : nullptr;
        return bar ? bar->getButtonByTag(tag) : nullptr;
    }
    engine::Node* touchLayer() const { return testsupport::findIn(stage->screen(), "fullscreenTouchLayer"); }
    // A tap on the empty sky of the page, away from the title, the hero and the buttons.
    // High on the right of the window, clear of the buttons.
    void tapSky() {
        // Measured from the far edges, so the spot follows the window shape: with edges at 1363
        // and 768 the tap lands at (1250, 700).
        const engine::Rect w = driver().visibleWindow();
        // A failed ASSERT here returns from this helper only; the calling test runs on.
        ASSERT_TRUE(driver().tap(engine::Vec2(w.getMaxX() - 113.f, w.getMaxY() - 68.f)));
    }
    // Compares each button with its own saved place, allowing half a unit for the end of the
    // slide. A missing button counts as not in, so this is also false away from the home page.
    bool toolbarIn() const {
        for (int tag :
             {ToolBarAndDialog::kTagInfo, ToolBarAndDialog::kTagMusic, ToolBarAndDialog::kTagForParents}) {
            RZButton* b = toolButton(tag);
            if (!b || b->getPosition().distance(b->getSavedPosition()) > 0.5f) return false;
        }
        return true;
    }
};

TEST_P(HomePage, TheIntroRunsItsStagesAndBringsTheToolbarWithThePlayButton) {
    launchToHome();
    P043* page = home();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(toolbarIn()) << "the corner buttons wait off their places";
    RZButton* info = toolButton(ToolBarAndDialog::kTagInfo);
    ASSERT_NE(info, nullptr);
    EXPECT_FLOAT_EQ(info->getPositionY(), info->getSavedPosition().y - 100.f);

    auto* title = testsupport::findIn<RZSkeletonAnimation>(page, "homepagetitleAnim");
    auto* hero = testsupport::findIn<RZSkeletonAnimation>(page, "vimsyAnim");
    auto* button = testsupport::findIn<RZSkeletonAnimation>(page, "okButtonAnim");
    driver().step(2);
    EXPECT_TRUE(testsupport::isPlaying(title, "aniAct01"));
    ASSERT_TRUE(stepUntil(
        driver(), [hero] { return testsupport::isPlaying(hero, "aniAct01"); }, 3000));
    ASSERT_TRUE(stepUntil(
        driver(), [button] { return testsupport::isPlaying(button, "aniAct"); }, 3000));
    // Checked without a further wait: the title must have moved on by the time the button starts
    // to play.
    EXPECT_TRUE(testsupport::isPlaying(title, "aniAct02"));
    ASSERT_TRUE(stepUntil(
        driver(), [page] { return page->isIntroOver(); }, 3000));
    EXPECT_EQ(stage->bridge().callsOf(19).size(), 1u) << "the more-games button shows with the toolbar";
    stepMs(driver(), 300);
    EXPECT_TRUE(toolbarIn());
    // By now the hero may still be in his second act or already idling after it, so either passes.
    EXPECT_TRUE(testsupport::isPlaying(hero, "aniAct02") || testsupport::isPlaying(hero, "aniIdle02"));

    // Taps after the intro change nothing.
    tapSky();
    EXPECT_EQ(page->getStep(), 6);
    stepMs(driver(), 1500);
    EXPECT_TRUE(driver().matchesGolden(std::string(MIREL_TEST_DIR) + "/goldens/home_after_intro.png", 3));
}

TEST_P(HomePage, ATapSkipsTheIntroOnlyOnceTheControlsAnswer) {
    launchToHome();
    P043* page = home();
    ASSERT_NE(page, nullptr);
    tapSky();  // within the first half second: nothing yet
    EXPECT_FALSE(page->isIntroOver());
    stepMs(driver(), 600);
    // Makes sure the intro is still under way, so that the tap below ends it and not its own run.
    ASSERT_LT(page->getStep(), 5);
    tapSky();
    EXPECT_TRUE(page->isIntroOver());
    EXPECT_TRUE(testsupport::isPlaying(testsupport::findIn(page, "okButtonAnim"), "aniIdle"));
    EXPECT_TRUE(testsupport::isPlaying(testsupport::findIn(page, "homepagetitleAnim"), "aniIdle02"));
    // The 0.2 s slide plus 50 ms to spare.
    stepMs(driver(), 250);
    EXPECT_TRUE(toolbarIn()) << "the buttons slide in within 0.2 s of the skip";
    const int step = page->getStep();
    stepMs(driver(), 3000);
    EXPECT_EQ(page->getStep(), step) << "the intro no longer steps on";
}

TEST_P(HomePage, PlayLeadsToTheMapEvenWhenTheIntroIsSkippedMeanwhile) {
    launchToHome();
    P043* page = home();
    engine::Node* play = playButton();
    ASSERT_NE(play, nullptr);
    ASSERT_FALSE(page->isIntroOver());
    ASSERT_TRUE(driver().tap(play));
    EXPECT_TRUE(page->isPlayPressed());
    tapSky();  // a skip while the change waits its second
    EXPECT_TRUE(page->isIntroOver());
    ASSERT_TRUE(driver().tap(play));  // disabled: no second press
    // The change waits one second after the press, so 1500 ms leaves half a second of margin.
    ASSERT_TRUE(stepUntil(
        driver(), [] { return Loading::s_isLoading; }, 1500))
        << "the skip stopped the change";
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), 1);
    // Two taps on Play must still add up to exactly one call.
    EXPECT_EQ(stage->bridge().callsOf(116).size(), 1u);
    EXPECT_TRUE(stage->waitForScreen(0));
}

TEST_P(HomePage, LettingGoOutsideThePlayButtonStillPlays) {
    launchToHome();
    engine::Node* play = playButton();
    ASSERT_NE(play, nullptr);
    const engine::Vec2 at = testsupport::Driver::pointOf(play);
    // The finger goes down on the button and lifts 400 to the left and 250 above it.
    ASSERT_TRUE(driver().drag(at, at + engine::Vec2(-400, 250), 10));
    EXPECT_TRUE(home()->isPlayPressed());
    EXPECT_TRUE(stage->waitForScreen(0));
}

TEST_P(HomePage, TheInfoDialogOpensFromItsButtonAndTheBackKeyClosesIt) {
    launchToHome();
    stepMs(driver(), 600);
    tapSky();  // skip: the toolbar comes in
    stepMs(driver(), 300);
    RZButton* info = toolButton(ToolBarAndDialog::kTagInfo);
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(driver().tap(info));
    stepMs(driver(), 800);
    engine::Node* close = testsupport::findIn(stage->screen(), "close");
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(testsupport::isShown(close));
    EXPECT_EQ(close->getTag(), TQModalDialog::kTagConfirm);
    // Closing may free the dialog with its button; this reference keeps the pointer valid for the
    // check after the wait, and the release must follow that check.
    close->retain();
    ASSERT_TRUE(driver().pressKey(testsupport::Driver::KeyCode::KEY_BACK));
    stepMs(driver(), 1000);
    EXPECT_EQ(close->getParent() == nullptr || !testsupport::isShown(close), true) << "the dialog went";
    close->release();
    EXPECT_EQ(stage->screenNumber(), 15) << "the back key closed the dialog, not the game";
}

TEST_P(HomePage, Monkey) {
    launchToHome();
    testsupport::MonkeyOptions options;
    options.seed = testsupport::monkeySeed(43);
    options.actions = testsupport::monkeyTouches(150);
    EXPECT_TRUE(testsupport::runMonkey(driver(), options));
}

}  // namespace

// A TEST_P suite runs no test until it is instantiated; this supplies the shapes that GetParam()
// hands to window().
INSTANTIATE_AT_WINDOW_SHAPES(HomePage);
