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

    // The window the game is shown in; a suite run at every shape returns its parameter.
    virtual testsupport::WindowShape shape() const { return testsupport::windowShapes().front(); }
    bool atDesignShape() const { return shape().width == testsupport::windowShapes().front().width; }
    void SetUp() override {
        stage = std::make_unique<testsupport::GameStage>(shape());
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

    // A finger that takes `tool` and barely moves: the coverage is checked at the first move, and a
    // picture counted as done before any stroke would end the stage right there.
    ::testing::AssertionResult firstCheckLeaves(engine::Node* tool, int step) {
        const Vec2 at = centreOf(tool);
        if (!testsupport::dragPath(driver(), {at, at + Vec2(2.f, 0.f), at + Vec2(4.f, 0.f)}))
            return ::testing::AssertionFailure() << "no drag";
        testsupport::stepMs(driver(), 100);
        if (game()->getStep() != step) return ::testing::AssertionFailure() << "done at the first check";
        return ::testing::AssertionSuccess();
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
            // Enabled from the start; the tray's slide-in takes half a second.
            ASSERT_TRUE(waitUntil([board] { return enabled(board); }));
            testsupport::stepMs(driver(), 700);
            // The place is a hidden copy of the crack; the outline with the board's mark shows it.
            ASSERT_TRUE(testsupport::dragOnto(driver(), board, floor("ghost_0" + std::to_string(i))));
            ASSERT_TRUE(waitUntil([this, board] { return board->getParent() == floor("crack"); }, 2000));
        }
    }
    void mop() {
        ASSERT_TRUE(waitForStep(P009::kMopping, 12000));
        engine::Node* mop = floor("mopLayer");
        ASSERT_TRUE(waitForTool(mop));
        // The stroke goes 200 points below the finger, where the head is.
        const engine::Rect mud = testsupport::worldRect(floor("blotRT"));
        ASSERT_TRUE(firstCheckLeaves(mop, P009::kMopping));
        for (int pass = 0; pass < 3 && game()->getStep() == P009::kMopping; ++pass) {
            ASSERT_TRUE(waitForTool(mop));
            ASSERT_TRUE(
                workWith(mop, worldOf(mop) - Vec2(0.f, 200.f), testsupport::rasterPath(mud, 40.f, 20.f), 2));
        }
        ASSERT_TRUE(waitForStep(P009::kFloorDone, 3000));
    }
    // ---- The bowl
    void tapBowlTask() {
        engine::Node* target = room("fish_touch");
        ASSERT_TRUE(
            waitUntil([this, target] { return enabled(target) && room("bubble01")->isVisible(); }, 10000));
        ASSERT_TRUE(driver().tap(target));
        ASSERT_TRUE(waitForStep(P009::kPiecing, 8000));
    }
    void frontPieces() {
        testsupport::stepMs(driver(), 800);
        for (int i = 2; i <= 5; ++i) {
            SCOPED_TRACE("glass " + std::to_string(i));
            engine::Node* piece = bowl("front_0" + std::to_string(i));
            engine::Node* place = bowl("place_" + std::to_string(i));
            ASSERT_TRUE(waitUntil([piece] { return enabled(piece); }));
            // The place is hidden until the glass is in; the front's outline shows it in its colour.
            ASSERT_TRUE(testsupport::dragOnto(driver(), piece, bowl("ghost_" + std::to_string(i))));
            ASSERT_TRUE(waitUntil([place] { return place->isVisible(); }, 2000));
        }
    }
    void glue() {
        ASSERT_TRUE(waitForStep(P009::kGluing, 8000));
        engine::Node* bottle = bowl("glue_bottleLayer");
        const engine::Rect band = testsupport::worldRect(bowl("glue_line"));
        ASSERT_TRUE(waitForTool(bottle));
        ASSERT_TRUE(firstCheckLeaves(bottle, P009::kGluing));
        for (int pass = 0; pass < 4 && game()->getStep() == P009::kGluing; ++pass) {
            ASSERT_TRUE(waitForTool(bottle));
            // The glue runs out 120 points left of and above the finger.
            ASSERT_TRUE(workWith(bottle, worldOf(bottle) + Vec2(-120.f, 120.f),
                                 testsupport::rasterPath(band, 30.f, 20.f)));
        }
        ASSERT_NE(game()->getStep(), P009::kGluing);
    }
    void brush() {
        ASSERT_TRUE(waitForStep(P009::kBrushing, 10000));
        engine::Node* brush = bowl("brushLayer");
        const engine::Rect dirt = testsupport::worldRect(bowl("dirty"));
        const engine::Rect around(dirt.origin.x - 20.f, dirt.origin.y - 20.f, dirt.size.width + 40.f,
                                  dirt.size.height + 40.f);
        ASSERT_TRUE(waitForTool(brush));
        ASSERT_TRUE(firstCheckLeaves(brush, P009::kBrushing));
        for (int pass = 0; pass < 4 && game()->getStep() == P009::kBrushing; ++pass) {
            ASSERT_TRUE(waitForTool(brush));
            ASSERT_TRUE(workWith(brush, worldOf(brush), testsupport::rasterPath(around, 40.f, 20.f)));
        }
        ASSERT_NE(game()->getStep(), P009::kBrushing);
    }
    void fill() {
        ASSERT_TRUE(waitForStep(P009::kFilling, 8000));
        engine::Node* grip = in(bowl("pipe"), "pipetouchlayer");
        const Vec2 at = centreOf(grip);
        // Held with a little to and fro: the water rises only while the pipe is held.
        std::vector<Vec2> path;
        for (int k = 0; k < 800 && game()->getWaterLevel() < 500.f; ++k)
            path.push_back(at + Vec2(k % 2 ? 1.f : -1.f, 0.f));
        ASSERT_TRUE(testsupport::dragPath(driver(), path));
        ASSERT_GE(game()->getWaterLevel(), 500.f);
    }
    // Drops decoration `i` into the bowl from above.
    void dropGoods(int i) {
        engine::Node* item = bowl("goodsLayer_0" + std::to_string(i));
        engine::Node* tray = item->getParent();
        ASSERT_TRUE(
            waitUntil([item, tray] { return enabled(item) && tray->getNumberOfRunningActions() == 0; }));
        const Vec2 from = centreOf(in(item, "range"));
        const engine::Rect up = testsupport::worldRect(bowl("range_up"));
        const Vec2 to(up.getMinX() + 60.f + 100.f * static_cast<float>(i - 1), up.getMidY());
        ASSERT_TRUE(driver().drag(from, to, 12, 12));
    }
    void decorate() {
        ASSERT_TRUE(waitForStep(P009::kDecorating, 10000));
        testsupport::stepMs(driver(), 800);
        for (int i = 1; i <= 3; ++i) {
            SCOPED_TRACE("decoration " + std::to_string(i));
            ASSERT_NO_FATAL_FAILURE(dropGoods(i));
            ASSERT_EQ(game()->getGoodsInBowl(), i);
        }
        engine::Node* next = game()->getNextButton();
        ASSERT_TRUE(waitUntil([next] { return next->isVisible() && enabled(next); }, 3000));
        testsupport::stepMs(driver(), 2600);
        ASSERT_TRUE(driver().tap(next));
    }
    void addFish() {
        ASSERT_TRUE(waitForStep(P009::kFishing, 6000));
        testsupport::stepMs(driver(), 1000);
        const engine::Rect up = testsupport::worldRect(bowl("range_up"));
        for (int i = 1; i <= 6; ++i) {
            SCOPED_TRACE("fish " + std::to_string(i));
            engine::Node* fish = bowl("fishAnim_0" + std::to_string(i));
            // Taken once the tray has come to rest at the window's top.
            engine::Node* tray = fish->getParent();
            ASSERT_TRUE(
                waitUntil([fish, tray] { return enabled(fish) && tray->getNumberOfRunningActions() == 0; }));
            const Vec2 to(up.getMinX() + 60.f + 100.f * static_cast<float>(i - 1), up.getMidY());
            ASSERT_TRUE(driver().drag(centreOf(fish), to, 12, 12));
        }
        ASSERT_TRUE(waitUntil([this] { return game()->getFishCount() == 6; }, 5000));
    }
    // Shakes the bag over the bowl until a fish has eaten and the next button shows.
    void feed() {
        ASSERT_TRUE(waitForStep(P009::kFeeding, 8000));
        engine::Node* bag = bowl("feedbag");
        engine::Node* next = game()->getNextButton();
        const engine::Rect pour = testsupport::worldRect(bowl("range_feedbag"));
        for (int round = 0; round < 12 && !next->isVisible(); ++round) {
            std::vector<Vec2> path{centreOf(bag)};
            const float y = pour.getMinY() + 80.f;
            for (int k = 0; k < 120; ++k)
                path.push_back(
                    Vec2(pour.getMinX() + 100.f + static_cast<float>((k * 37 + round * 53) % 400), y));
            ASSERT_TRUE(testsupport::dragPath(driver(), path, 2));
            testsupport::stepMs(driver(), 1500);
        }
        ASSERT_TRUE(waitUntil([next] { return next->isVisible() && enabled(next); }, 6000));
        ASSERT_TRUE(driver().tap(next));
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
