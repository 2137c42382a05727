#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/day/Building.h"
#include "core/day/EEvent.h"
#include "core/day/GameManager.h"
#include "core/scene/PBase.h"
#include "core/scenes/Loading.h"
#include "engine/director/Director.h"
#include "engine/misc/ProgressTimer.h"
#include "framework/base/RZBase.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/utils/RZUtils.h"
#include "games/p008/P008.h"
#include "support/Driver.h"
#include "support/Gestures.h"
#include "support/Probe.h"
#include "support/RandomStandIn.h"
#include "support/game/GameStage.h"
#include "support/town/TownRoad.h"

// The game booted on the built pack from an empty store, the windmill played from the town map. Helpers play
// each stage with a player's touches only: every point is read from the node tree.
class WindmillFixture : public ::testing::Test {
protected:
    // The window the game is shown in; a suite run at every window shape sets it before SetUp.
    testsupport::WindowShape shape = testsupport::windowShapes().front();

    void SetUp() override {
        stage = std::make_unique<testsupport::GameStage>(shape);
        if (!stage->ready()) GTEST_SKIP() << "no headless GL";
        road = std::make_unique<testsupport::TownRoad>(*stage);
    }
    void TearDown() override {
        road.reset();
        stage.reset();
    }

    testsupport::Driver& driver() { return stage->driver(); }
    P000* map() const { return dynamic_cast<P000*>(stage->screen()); }
    P008* game() const { return dynamic_cast<P008*>(stage->screen()); }
    engine::Node* scene(const std::string& name) const { return game()->getSceneLayout()->getSubNode(name); }
    engine::Node* fix(const std::string& name) const { return game()->getFixLayout()->getSubNode(name); }
    static engine::Vec2 worldOf(const engine::Node* node) {
        return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                                 : node->getPosition();
    }
    static bool enabled(engine::Node* node) {
        RZBase* base = RZBase::convertToRZBase(node);
        return base && base->isEnabled();
    }
    std::string stepText() const {
        return game() ? "step " + std::to_string(game()->getStep()) : "no windmill";
    }
    ::testing::AssertionResult waitForStep(int step, int limitMs = 10000) {
        return testsupport::stepUntil(
            driver(), [this, step] { return game() && game()->getStep() == step; }, limitMs,
            [this] { return stepText(); });
    }

    // Home page, map, and the bubble over the windmill's customer, for a player whose windmill is
    // due today.
    void openWindmill() {
        ASSERT_TRUE(road->openFromMap(8));
        ASSERT_NE(game(), nullptr);
    }

    // Saws strokes across the close-up until the stump at the top falls, and lets go.
    void sawOneStump() {
        ASSERT_TRUE(waitForStep(P008::kSawing));
        const int before = game()->getSawnCount();
        std::vector<engine::Vec2> strokes;
        for (int i = 0; i < 10; ++i) strokes.push_back(engine::Vec2(i % 2 ? 940.f : 420.f, 250.f));
        // Four frames between moves: more than the 50 ms the saw needs between advances.
        ASSERT_TRUE(testsupport::dragPath(driver(), strokes, 4));
        engine::Node* stump = fix("blade0" + std::to_string(before));
        ASSERT_TRUE(testsupport::stepUntil(
            driver(), [stump] { return !stump->isVisible(); }, 3000, [this] { return stepText(); }));
    }

    // The blade now in the painting place, and its three drops dragged onto their marks.
    int paintOneBlade() {
        EXPECT_TRUE(waitForStep(P008::kPainting));
        int blade = 0;
        // The blade in the painting place once it has come in.
        EXPECT_TRUE(testsupport::stepUntil(
            driver(),
            [this, &blade] {
                for (int n = 1; n <= 4; ++n) {
                    engine::Node* node = fix("blade_0" + std::to_string(n));
                    const bool painted = fix("paint_" + std::to_string(n) + "_1")->getParent() == node;
                    if (!painted && node->isVisible() && std::fabs(worldOf(node).x - 1363.f / 2.f) < 1.f)
                        blade = n;
                }
                return blade != 0;
            },
            3000));
        if (!blade) return 0;
        for (int j = 1; j <= 3; ++j) {
            engine::Node* drop = fix("paint_" + std::to_string(blade) + "_" + std::to_string(j));
            EXPECT_TRUE(testsupport::stepUntil(
                driver(), [drop] { return enabled(drop); }, 3000));
            EXPECT_TRUE(testsupport::dragOnto(
                driver(), drop, fix("mark_" + std::to_string(blade) + "_" + std::to_string(j))));
            driver().step(20);
        }
        return blade;
    }

    // The blade waiting at the right dragged onto its own slot on the hub.
    int mountOneBlade() {
        EXPECT_TRUE(waitForStep(P008::kMounting));
        engine::Node* hub = scene("circle");
        int blade = 0;
        // The next blade, once it waits at the right.
        EXPECT_TRUE(testsupport::stepUntil(
            driver(),
            [this, hub, &blade] {
                for (int n = 1; n <= 4; ++n) {
                    engine::Node* node = scene("blade_0" + std::to_string(n));
                    if (game()->getStep() == P008::kMounting && node->isVisible() && node->getParent() != hub)
                        blade = n;
                }
                return blade != 0;
            },
            4000, [this] { return stepText(); }));
        if (!blade) return 0;
        engine::Node* node = scene("blade_0" + std::to_string(blade));
        EXPECT_TRUE(testsupport::stepUntil(
            driver(), [node] { return enabled(node); }, 3000));
        EXPECT_TRUE(testsupport::dragOnto(driver(), node, scene("slot_" + std::to_string(blade))));
        EXPECT_TRUE(testsupport::stepUntil(
            driver(), [node, hub] { return node->getParent() == hub; }, 2000));
        return blade;
    }

    // A finger going clockwise round the hub, starting between two blades.
    std::vector<engine::Vec2> clockwiseRound(int moves, float degreesPerMove = 15.f) const {
        const engine::Vec2 centre = worldOf(scene("circle"));
        std::vector<engine::Vec2> path;
        for (int i = 0; i <= moves; ++i) {
            const float a = (45.f - degreesPerMove * static_cast<float>(i)) * 3.14159265f / 180.f;
            path.push_back(centre + engine::Vec2(std::cos(a), std::sin(a)) * 200.f);
        }
        return path;
    }

    std::unique_ptr<testsupport::GameStage> stage;
    std::unique_ptr<testsupport::TownRoad> road;
};
