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
#include "support/town/TownRoad.h"

// The game booted on the built pack from an empty store, with the stand-in repair game behind
// every game number (no repair game is linked into this test), and the road through the town.
class RoadFixture : public ::testing::Test {
protected:
    // The window the game is shown in; a suite run at every shape overrides it.
    virtual testsupport::WindowShape window() const { return testsupport::windowShapes().front(); }
    void SetUp() override {
        stage = std::make_unique<testsupport::GameStage>(window());
        if (!stage->ready()) GTEST_SKIP() << "no headless GL";
        road = std::make_unique<testsupport::TownRoad>(*stage);
        for (GameNumber n = 1; n <= 12; ++n) testsupport::registerStandInRepairGame(n);
    }
    void TearDown() override {
        road.reset();
        stage.reset();
    }

    testsupport::Driver& driver() { return stage->driver(); }
    int64_t now() const { return RZUtils::millisecond(); }

    void launchToHome() { ASSERT_TRUE(road->launchToHome()); }
    engine::Node* playButton() { return road->playButton(); }
    void playToMap() { ASSERT_TRUE(road->playToMap()); }
    void waitForMapTaps() { ASSERT_TRUE(road->waitForMapTaps()); }
    P000* map() const { return road->map(); }
    static Model* customerOf(GameNumber g) { return testsupport::TownRoad::customerOf(g); }
    static RZSkeletonAnimation* bubbleOf(GameNumber g) { return testsupport::TownRoad::bubbleOf(g); }
    void dragMap(float dx) { road->dragMap(dx); }
    void bringIntoView(engine::Node* node) { ASSERT_TRUE(road->bringIntoView(node)); }
    void tapBox(engine::Node* skeleton) { ASSERT_TRUE(road->tapBox(skeleton)); }
    // Opens a game of today the way a player does; returns the game's number.
    GameNumber openGame(GameNumber g) {
        EXPECT_TRUE(road->tapBubbleOf(g));
        return g;
    }

    std::unique_ptr<testsupport::GameStage> stage;
    std::unique_ptr<testsupport::TownRoad> road;
};
