/*
 * Plays the finale on a bare screen, stepping the driver until a named animation of the hero
 * starts. showMeFive brings in the layout; the hero jumps in (aniJump), waits (aniFiveidle), takes
 * a tap (aniFive), leaves (aniBye), and the screen is told through onShowMeFiveDone. Without a
 * tap, idling alternates with aniFivehint. Each wait has a limit in milliseconds, so a missing
 * animation fails the test instead of hanging it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/characters/Model.h"
#include "core/scene/PBase.h"
#include "engine/node/Scene.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "support/Gestures.h"
#include "support/Probe.h"
#include "support/game/GameStage.h"

namespace {

using testsupport::stepMs;
using testsupport::stepUntil;

class FiveScreen : public PBase {
public:
    static FiveScreen* make() {
        auto* screen = new FiveScreen();
        screen->autorelease();
        screen->init();
        return screen;
    }
    GameNumber getGameNumber() const override { return 7; }
    // Counts calls instead of setting a flag, so that a finale reported twice would also be
    // noticed.
    void onShowMeFiveDone() override { ++done; }
    int done = 0;
};

class Finale : public ::testing::Test {
protected:
    void SetUp() override {
        stage = std::make_unique<testsupport::GameStage>();
        if (!stage->ready()) GTEST_SKIP() << "no headless GL";
        stage->usePack();
        engine::Scene* scene = engine::Scene::create();
        driver().run(scene);
        screen = FiveScreen::make();
        scene->addChild(screen);
        driver().step(2);
        ASSERT_NE(screen->getFiveHero(), nullptr);
        hero = screen->getFiveHero()->getSkeleton();
        ASSERT_NE(hero, nullptr);
    }
    // Destroys the stage before the fixture itself goes; the raw screen and hero pointers must not
    // be used after this.
    void TearDown() override { stage.reset(); }
    testsupport::Driver& driver() { return stage->driver(); }
    ::testing::AssertionResult until(const char* animation, int limitMs) {
        // The second lambda describes the hero's state, so that a timeout says what he was doing
        // instead.
        return stepUntil(
            driver(), [this, animation] { return testsupport::isPlaying(hero, animation); }, limitMs,
            [this] { return testsupport::describe(hero); });
    }

    std::unique_ptr<testsupport::GameStage> stage;
    FiveScreen* screen = nullptr;
    RZSkeletonAnimation* hero = nullptr;
};

TEST_F(Finale, TheHeroTakesTheHighFiveOnlyOnceHeHasJumpedIn) {
    EXPECT_FALSE(screen->getFiveBlocker()->isVisible());
    screen->showMeFive();
    EXPECT_TRUE(screen->getFiveBlocker()->isVisible());
    EXPECT_TRUE(testsupport::isShown(screen->getFiveLayout()));
    // A second call while the finale runs changes nothing.
    screen->showMeFive();
    ASSERT_TRUE(stepUntil(
        driver(), [this] { return testsupport::isPlaying(screen->getFiveLayout(), "vimsyIn"); }, 1200));
    // Once his box rises into the window, while he still comes in.
    ASSERT_TRUE(stepUntil(
        driver(),
        [this] {
            // Filled in by slotWorldCentre. Both conditions are needed: the slot must be found and
            // its centre must lie inside the window, or a tap could not reach it.
            engine::Vec2 box;
            return testsupport::slotWorldCentre(hero, "box", box) && driver().inWindow(box);
        },
        1500));
    EXPECT_FALSE(testsupport::isPlaying(hero, "aniJump"));
    // True here means only that the tap was made; the next line checks that the hero did not
    // react.
    EXPECT_TRUE(testsupport::highFive(driver(), hero));
    EXPECT_FALSE(testsupport::isPlaying(hero, "aniFive")) << "taps while he comes in are ignored";
    ASSERT_TRUE(until("aniJump", 1500));
    ASSERT_TRUE(until("aniFiveidle", 2000));
    EXPECT_TRUE(testsupport::highFive(driver(), hero));
    // The short limit demands that the answer follows the tap at once, not after the idle
    // animation has run out.
    ASSERT_TRUE(until("aniFive", 100));
    ASSERT_TRUE(until("aniBye", 2000));
    ASSERT_TRUE(stepUntil(
        driver(), [this] { return screen->done == 1; }, 4000));
    EXPECT_FALSE(screen->getFiveBlocker()->isVisible());
    EXPECT_FALSE(screen->getFiveLayout()->isVisible());
}

TEST_F(Finale, WithoutATapTheHintComesBackFiveSecondsAfterItEnds) {
    screen->showMeFive();
    ASSERT_TRUE(until("aniFiveidle", 4000));
    // Receives the time the wait took. Since it starts when aniFiveidle begins, it measures the
    // pause before the hint.
    int64_t waited = 0;
    // The limit lies above the expected 5000, so a hint that is somewhat late still gets measured
    // and reported.
    ASSERT_TRUE(stepUntil(
        driver(), [this] { return testsupport::isPlaying(hero, "aniFivehint"); }, 6000, {}, &waited));
    EXPECT_NEAR(static_cast<double>(waited), 5000.0, 40.0);
    // Two more rounds show that the pause starts afresh whenever a hint has ended, not just the
    // first time.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(until("aniFiveidle", 2000));
        ASSERT_TRUE(stepUntil(
            driver(), [this] { return testsupport::isPlaying(hero, "aniFivehint"); }, 6000, {}, &waited));
        EXPECT_NEAR(static_cast<double>(waited), 5000.0, 40.0) << "round " << round;
    }
    // A tap stops the pending hint at once.
    ASSERT_TRUE(until("aniFiveidle", 2000));
    EXPECT_TRUE(testsupport::highFive(driver(), hero));
    ASSERT_TRUE(until("aniFive", 100));
    // Longer than the 5 s pause, so a hint still pending would have come due, and long enough for
    // the farewell to end and be counted once.
    stepMs(driver(), 6000);
    EXPECT_FALSE(testsupport::isPlaying(hero, "aniFivehint"));
    EXPECT_EQ(screen->done, 1);
}

}  // namespace
