#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/app/AppDelegate.h"
#include "core/bubble/ThoughtBubble.h"
#include "core/characters/Model.h"
#include "core/day/Building.h"
#include "core/day/Game.h"
#include "core/day/GameManager.h"
#include "core/scene/PBase.h"
#include "core/scenes/Loading.h"
#include "engine/events/EventTouch.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/utils/RZUtils.h"
#include "support/Gestures.h"
#include "support/Probe.h"
#include "support/game/GameStage.h"
#include "support/game/StandInRepairGame.h"
#include "town/entry/ScreenEntry.h"
#include "town/home/P043.h"
#include "town/map/P000.h"

// The game booted on the built pack from an empty store, with the stand-in repair game behind
// every game number (no repair game is linked into this test).
class RoadFixture : public ::testing::Test {
protected:
    void SetUp() override {
        stage = std::make_unique<testsupport::GameStage>();
        if (!stage->ready()) GTEST_SKIP() << "no headless GL";
        // Named here so that the linker keeps the registry's source, which registers the screens.
        EXPECT_FALSE(ScreenRegistry::registeredNumbers().empty());
        P000::s_isFirstEnterMap = true;
        for (GameNumber n = 1; n <= 12; ++n) testsupport::registerStandInRepairGame(n);
    }
    void TearDown() override { stage.reset(); }

    testsupport::Driver& driver() { return stage->driver(); }
    int64_t now() const { return RZUtils::millisecond(); }

    // Launches and steps to the home page.
    void launchToHome() {
        ASSERT_NE(stage->launch(), nullptr);
        ASSERT_TRUE(stage->waitForScreen(15, 6000));
    }
    // The play button, once the home page answers touches (half a second after it was made).
    engine::Node* playButton() {
        testsupport::stepMs(driver(), 600);
        return testsupport::findIn(stage->screen(), "okButtonAnim");
    }
    // From the home page to the map through the play button, until the map takes taps (after the
    // morning flight on a new day).
    void playToMap() {
        ASSERT_TRUE(driver().tap(playButton()));
        ASSERT_TRUE(stage->waitForScreen(0));
        waitForMapTaps();
    }
    void waitForMapTaps() {
        ASSERT_TRUE(testsupport::stepUntil(
            driver(), [this] { return map() && map()->isCanClick() && map()->isScrollEnabled(); }, 20000));
        driver().step(30);  // the corner buttons slide in
    }
    P000* map() const { return dynamic_cast<P000*>(stage->screen()); }

    // The customer of a game's building on the map and the skeleton of its thought bubble.
    static Model* customerOf(GameNumber g) {
        Game* game = GameManager::getInstance()->getGameByGameNunber(g);
        return game && game->getBuilding() ? game->getBuilding()->getModel() : nullptr;
    }
    static RZSkeletonAnimation* bubbleOf(GameNumber g) {
        Model* model = customerOf(g);
        return model && model->getBubble() ? model->getBubble()->getBubbleSkeleton() : nullptr;
    }
    // Drags the town sideways by `dx` with a finger on the sky, holding still before letting go
    // so the map does not glide on.
    void dragMap(float dx) {
        const engine::Vec2 from(dx > 0 ? 200.f : 1100.f, 700.f);
        driver().touch(engine::EventTouch::EventCode::BEGAN, 0, from);
        const int moves = 20;
        for (int i = 1; i <= moves; ++i) {
            driver().touch(engine::EventTouch::EventCode::MOVED, 0, from + engine::Vec2(dx * i / moves, 0));
            driver().step();
        }
        driver().step(3);
        driver().touch(engine::EventTouch::EventCode::ENDED, 0, from + engine::Vec2(dx, 0));
        driver().step(30);
    }
    // Drags the map until `node` stands near the middle of the window.
    void bringIntoView(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        for (int tries = 0; tries < 12; ++tries) {
            const float x = node->getParent()->convertToWorldSpace(node->getPosition()).x;
            const float gap = 600.f - x;
            if (std::fabs(gap) < 150.f) return;
            dragMap(std::max(-900.f, std::min(900.f, gap)));
        }
    }
    // Taps a skeleton in the middle of its "box" slot, where it takes taps.
    void tapBox(engine::Node* skeleton) {
        engine::Vec2 at;
        ASSERT_TRUE(testsupport::slotWorldCentre(skeleton, "box", at));
        ASSERT_TRUE(driver().tap(at));
    }
    // Opens a game of today the way a player does: finds its customer, drags it into view and taps
    // the thought bubble over it. Returns the game's number.
    GameNumber openGame(GameNumber g) {
        bringIntoView(customerOf(g));
        RZSkeletonAnimation* bubble = bubbleOf(g);
        EXPECT_TRUE(testsupport::stepUntil(
            driver(),
            [bubble] {
                return bubble && bubble->getParent() && bubble->getParent()->isVisible() &&
                       bubble->isEnabled();
            },
            5000));
        tapBox(bubble);
        return g;
    }

    std::unique_ptr<testsupport::GameStage> stage;
};
