#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "core/scene/PBase.h"
#include "support/Driver.h"
#include "support/game/FinishedRepair.h"
#include "support/game/GameStage.h"
#include "support/town/TownRoad.h"

namespace testsupport {

// The base of a repair game's tests: the game booted in a window (the design's unless the suite
// runs at every shape, see ShapedRepairGameTest), the road through the town, and the checks every
// repair shares. A test opens its game with openFromMap(g), plays it by touches, and ends with
// finishAndReturn(), which takes the bag on the finish screen, comes back to the map and checks
// what a finished repair leaves (finishedRepair).
class RepairGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        stage = std::make_unique<GameStage>(window());
        if (!stage->ready()) GTEST_SKIP() << "no headless GL";
        road = std::make_unique<TownRoad>(*stage);
    }
    void TearDown() override {
        road.reset();
        stage.reset();
    }
    // The window the game is shown in.
    virtual WindowShape window() const { return windowShapes().front(); }

    Driver& driver() { return stage->driver(); }
    // The repair game shown now, as its screen class.
    template <class Screen = PBase>
    Screen* game() const {
        return dynamic_cast<Screen*>(stage->screen());
    }

    // A player for whom game `g` is due goes from the home page to the map and taps its bubble.
    ::testing::AssertionResult openFromMap(GameNumber g) {
        _game = g;
        ::testing::AssertionResult opened = road->openFromMap(g);
        _atOpen = stage->storeContents();
        return opened;
    }
    // The end of the repair: the finish screen's bag taken, the map back, and what every finished
    // repair leaves there.
    ::testing::AssertionResult finishAndReturn(int limitMs = 30000) {
        ::testing::AssertionResult back = road->collectAndReturn(limitMs);
        if (!back) return back;
        return finishedRepair(*stage, _game, _atOpen);
    }
    // The store as it was once the game was shown.
    const std::map<std::string, std::string>& storeAtOpen() const { return _atOpen; }

    std::unique_ptr<GameStage> stage;
    std::unique_ptr<TownRoad> road;

private:
    GameNumber _game = 0;
    std::map<std::string, std::string> _atOpen;
};

// A RepairGameTest whose suite runs at every window shape: TEST_P, then
// INSTANTIATE_AT_WINDOW_SHAPES(Suite).
class ShapedRepairGameTest : public RepairGameTest, public ::testing::WithParamInterface<WindowShape> {
protected:
    WindowShape window() const override { return GetParam(); }
};

}  // namespace testsupport
