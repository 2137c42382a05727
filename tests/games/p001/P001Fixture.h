#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/day/GameManager.h"
#include "core/scene/PBase.h"
#include "core/scenes/Loading.h"
#include "engine/director/Director.h"
#include "engine/math/Vec2.h"
#include "framework/layout/RZLayerJson.h"
#include "games/p001/P001.h"
#include "support/Gestures.h"
#include "support/Probe.h"
#include "support/RandomStandIn.h"
#include "support/game/GameStage.h"
#include "support/town/TownRoad.h"

// The game booted on the built pack, played from the map: each helper plays one stage the way a
// child would (positions read from the screen) and waits until the game has moved on.
// Every test runs at each window shape.
class P001Fixture : public ::testing::TestWithParam<testsupport::WindowShape> {
protected:
    void SetUp() override {
        random = std::make_unique<testsupport::RandomStandIn>(1);
        stage = std::make_unique<testsupport::GameStage>(GetParam());
        if (!stage->ready()) GTEST_SKIP() << "no headless GL";
        road = std::make_unique<testsupport::TownRoad>(*stage);
    }
    void TearDown() override {
        road.reset();
        stage.reset();
        random.reset();
    }

    testsupport::Driver& driver() { return stage->driver(); }
    P001* game() const { return dynamic_cast<P001*>(stage->screen()); }

    std::string where() const {
        P001* g = game();
        return g ? "step " + std::to_string(g->getStep()) : "not in the game";
    }
    ::testing::AssertionResult waitForStep(int step, int limitMs = 15000) {
        return testsupport::stepUntil(
            driver(), [this, step] { return game() && game()->getStep() == step; }, limitMs,
            [this] { return where(); });
    }
    engine::Node* closeUpNode(const std::string& name) const {
        return game() && game()->getCloseUpLayout() ? game()->getCloseUpLayout()->getSubNode(name) : nullptr;
    }

    // The part of the design the window shows.
    engine::Rect visible() { return driver().visibleWindow(); }

    // Home page, map, and the bubble over the backboard's customer, for a player whose backboard is
    // due today.
    void openFromMap() {
        ASSERT_TRUE(road->openFromMap(1));
        ASSERT_NE(game(), nullptr);
    }

    // The wrench taken where it lies and turned round the current screw, anticlockwise to lift it
    // or clockwise to drive it in; the finger comes up as soon as the game takes the next screw
    // (or the last one is done).
    void turnScrew(bool anticlockwise, int doneStep) {
        P001* g = game();
        RZSprite* screw = g->getCurrentScrew();
        ASSERT_NE(screw, nullptr);
        engine::Node* head = testsupport::Driver::find(screw, "screw01_3");
        ASSERT_NE(head, nullptr);
        const engine::Vec2 centre = testsupport::Driver::pointOf(head);
        const engine::Vec2 grip = testsupport::Driver::pointOf(g->getWrench());
        const float radius = std::max(60.f, grip.distance(centre));
        float angle = std::atan2(grip.y - centre.y, grip.x - centre.x);
        const float stepAngle = (anticlockwise ? 1.f : -1.f) * 3.14159265f / 12.f;
        using Code = testsupport::Driver::TouchCode;
        driver().touch(Code::BEGAN, 0, grip);
        driver().step(1);
        bool done = false;
        for (int i = 0; i < 24 * 6 && !done; ++i) {
            angle += stepAngle;
            driver().touch(Code::MOVED, 0, centre + engine::Vec2(std::cos(angle), std::sin(angle)) * radius);
            driver().step(1);
            done = g->getStep() == doneStep || g->getCurrentScrew() != screw;
        }
        driver().touch(Code::ENDED, 0, centre + engine::Vec2(std::cos(angle), std::sin(angle)) * radius);
        driver().step(1);
        ASSERT_TRUE(done) << "the screw did not come " << (anticlockwise ? "out" : "in") << "; " << where();
    }

    static engine::Node* Driver_find(engine::Node* from, const std::string& name) {
        return testsupport::Driver::find(from, name);
    }

    std::unique_ptr<testsupport::RandomStandIn> random;
    std::unique_ptr<testsupport::GameStage> stage;
    std::unique_ptr<testsupport::TownRoad> road;
};
