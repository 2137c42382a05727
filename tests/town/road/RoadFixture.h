#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/app/AppDelegate.h"
#include "core/day/GameManager.h"
#include "core/scene/PBase.h"
#include "core/scenes/Loading.h"
#include "framework/utils/RZUtils.h"
#include "support/Gestures.h"
#include "support/Probe.h"
#include "support/game/GameStage.h"
#include "support/game/StandInRepairGame.h"
#include "town/standin/P000.h"
#include "town/standin/P043.h"

// The game booted on the built pack from an empty store, with the stand-in repair game behind
// every game number (no repair game is linked into this test).
class RoadFixture : public ::testing::Test {
protected:
    void SetUp() override {
        stage = std::make_unique<testsupport::GameStage>();
        if (!stage->ready()) GTEST_SKIP() << "no headless GL";
        // Named here so that the linker keeps the screens' sources, which register them.
        static volatile PLoader::CreateSceneSelector screens[] = {&P043::createSceneNode,
                                                                  &P000::createSceneNode};
        (void)screens;
        P000::s_entered = false;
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
    // From the home page to the map through the play button.
    void playToMap() {
        ASSERT_TRUE(driver().tap(testsupport::findIn(stage->screen(), "play")));
        ASSERT_TRUE(stage->waitForScreen(0));
    }
    P000* map() const { return dynamic_cast<P000*>(stage->screen()); }

    std::unique_ptr<testsupport::GameStage> stage;
};
