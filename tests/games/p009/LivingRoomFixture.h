#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/characters/Model.h"
#include "core/day/Building.h"
#include "core/day/EEvent.h"
#include "core/day/GameManager.h"
#include "core/scene/PBase.h"
#include "core/scenes/Loading.h"
#include "engine/director/Director.h"
#include "framework/base/RZBase.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "games/p009/P009.h"
#include "support/Driver.h"
#include "support/Gestures.h"
#include "support/Probe.h"
#include "support/RandomStandIn.h"
#include "support/game/GameStage.h"
#include "support/town/TownRoad.h"

// The living room played from the town map on the built pack, from an empty store. The helpers play
// each stage with a player's touches only: every point is read from the node tree.
class LivingRoomFixture : public ::testing::Test {
protected:
    using Vec2 = engine::Vec2;

    void SetUp() override {
        stage = std::make_unique<testsupport::GameStage>();
        if (!stage->ready()) GTEST_SKIP() << "no headless GL";
        road = std::make_unique<testsupport::TownRoad>(*stage);
    }
    void TearDown() override {
        road.reset();
        stage.reset();
    }

    testsupport::Driver& driver() { return stage->driver(); }
    P000* map() const { return dynamic_cast<P000*>(stage->screen()); }
    P009* game() const { return dynamic_cast<P009*>(stage->screen()); }
    engine::Node* room(const std::string& name) const { return game()->getRoom()->getSubNode(name); }
    engine::Node* floor(const std::string& name) const { return game()->getFloor()->getSubNode(name); }
    engine::Node* bowl(const std::string& name) const { return game()->getBowl()->getSubNode(name); }
    static engine::Node* in(engine::Node* parent, const std::string& path) {
        return testsupport::Driver::find(parent, path);
    }
    static Vec2 worldOf(const engine::Node* node) {
        return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                                 : node->getPosition();
    }
    static Vec2 centreOf(const engine::Node* node) { return testsupport::Driver::pointOf(node); }
    static bool enabled(engine::Node* node) {
        RZBase* base = RZBase::convertToRZBase(node);
        return base && base->isEnabled();
    }
    std::string stepText() const {
        return game() ? "step " + std::to_string(game()->getStep()) : "no living room";
    }
    ::testing::AssertionResult waitForStep(int step, int limitMs = 10000) {
        return testsupport::stepUntil(
            driver(), [this, step] { return game() && game()->getStep() == step; }, limitMs,
            [this] { return stepText(); });
    }
    ::testing::AssertionResult waitUntil(const std::function<bool()>& done, int limitMs = 6000) {
        return testsupport::stepUntil(driver(), done, limitMs, [this] { return stepText(); });
    }
    // The tool a hand has brought, once it answers touches.
    ::testing::AssertionResult waitForTool(engine::Node* tool) {
        // Enabled once it has arrived in the hand's reach.
        return waitUntil([tool] { return tool->isVisible() && enabled(tool); });
    }

    // Straight from the home page, for the rules: the road from the map is the playthrough's.
    void openDirect() {
        ASSERT_TRUE(road->launchToHome());
        Loading::gotoScene(9, nullptr);
        ASSERT_TRUE(stage->waitForScreen(9));
        ASSERT_NE(game(), nullptr);
    }

    void openLivingRoom() {
        ASSERT_TRUE(road->openFromMap(9));
        ASSERT_NE(game(), nullptr);
    }

    // A finger that takes `tool` (the hand's tools come to lie with their origin under the finger)
    // and moves so that the point `reach` (world, on the tool) passes along `path`.
    bool workWith(engine::Node* tool, Vec2 reach, const std::vector<Vec2>& path, int framesPerPoint = 1) {
        const Vec2 lead = reach - worldOf(tool);
        std::vector<Vec2> finger{centreOf(tool)};
        for (const Vec2& p : path) finger.push_back(p - lead);
        return testsupport::dragPath(driver(), finger, framesPerPoint);
    }

    // ---- The floor
    void tapFloorTask() {
        engine::Node* broken = room("broken");
        ASSERT_TRUE(
            waitUntil([this, broken] { return enabled(broken) && room("bubble02")->isVisible(); }, 10000));
        ASSERT_TRUE(driver().tap(broken));
        ASSERT_TRUE(waitForStep(P009::kDrilling, 8000));
    }
    void drill() {
        engine::Node* drill = floor("groundauger");
        engine::Node* tip = in(drill, "layer");
        for (int i = 1; i <= 6; ++i) {
            SCOPED_TRACE("crack " + std::to_string(i));
            engine::Node* crack = floor("crack0" + std::to_string(i));
            ASSERT_TRUE(waitForTool(drill));
            std::vector<Vec2> path;
            const Vec2 c = centreOf(crack);
            for (int k = 0; k < 240; ++k) path.push_back(c + Vec2(k % 2 ? 3.f : -3.f, 0.f));
            ASSERT_TRUE(workWith(drill, centreOf(tip), path));
            ASSERT_TRUE(waitUntil([crack] { return !crack->isVisible(); }, 2000));
        }
    }
    void cement() {
        ASSERT_TRUE(waitForStep(P009::kCementing, 6000));
        engine::Node* knife = floor("cement_knife");
        engine::Node* blade = in(knife, "layer");
        ASSERT_TRUE(waitForTool(knife));
        const engine::Rect hole = testsupport::worldRect(floor("hole"));
        const engine::Rect inner(hole.origin.x + 16.f, hole.origin.y + 16.f, hole.size.width - 32.f,
                                 hole.size.height - 32.f);
        ASSERT_TRUE(workWith(knife, centreOf(blade), testsupport::rasterPath(inner, 40.f, 20.f), 2));
        ASSERT_NE(game()->getStep(), P009::kCementing) << "the hole is covered";
    }
    void lay() {
        ASSERT_TRUE(waitForStep(P009::kBoarding, 8000));
        for (int i = 1; i <= 6; ++i) {
            SCOPED_TRACE("board " + std::to_string(i));
            engine::Node* board = floor("block_0" + std::to_string(i));
            ASSERT_TRUE(
                waitUntil([board] { return enabled(board) && board->getNumberOfRunningActions() == 0; }));
            ASSERT_TRUE(testsupport::dragOnto(driver(), board, floor("crack0" + std::to_string(i))));
            ASSERT_TRUE(waitUntil([this, board] { return board->getParent() == floor("crack"); }, 2000));
        }
    }
    void mop() {
        ASSERT_TRUE(waitForStep(P009::kMopping, 12000));
        engine::Node* mop = floor("mopLayer");
        ASSERT_TRUE(waitForTool(mop));
        // The stroke goes 200 points below the finger, where the head is.
        const engine::Rect mud = testsupport::worldRect(floor("blotRT"));
        for (int pass = 0; pass < 3 && game()->getStep() == P009::kMopping; ++pass) {
            ASSERT_TRUE(waitForTool(mop));
            ASSERT_TRUE(
                workWith(mop, worldOf(mop) - Vec2(0.f, 200.f), testsupport::rasterPath(mud, 40.f, 20.f), 2));
        }
        ASSERT_TRUE(waitForStep(P009::kFloorDone, 3000));
    }
    void highFive() {
        Model* hero = game()->getFiveHero();
        ASSERT_NE(hero, nullptr);
        RZSkeletonAnimation* skeleton = hero->getSkeleton();
        ASSERT_TRUE(waitUntil([skeleton] { return testsupport::isPlaying(skeleton, "aniFiveidle"); }, 14000));
        ASSERT_TRUE(testsupport::highFive(driver(), skeleton));
    }

    std::unique_ptr<testsupport::GameStage> stage;
    std::unique_ptr<testsupport::TownRoad> road;
};
