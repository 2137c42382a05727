#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/characters/Model.h"
#include "core/day/Building.h"
#include "core/day/EEvent.h"
#include "core/day/GameManager.h"
#include "core/hand/VimsyHand.h"
#include "core/kit/Interaction.h"
#include "core/scene/PBase.h"
#include "core/scenes/Loading.h"
#include "engine/director/Director.h"
#include "framework/base/RZBase.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "games/p005/P005.h"
#include "games/p005/StitchLine.h"
#include "support/Driver.h"
#include "support/Gestures.h"
#include "support/Probe.h"
#include "support/RandomStandIn.h"
#include "support/game/GameStage.h"
#include "support/town/TownRoad.h"

// The game booted on the built pack from an empty store, the magic stage played from the town map.
// Helpers play each stage with a player's touches only: every point is read from the node tree.
class MagicStageFixture : public ::testing::Test {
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
    P005* game() const { return dynamic_cast<P005*>(stage->screen()); }
    engine::Node* scene(const std::string& name) const { return game()->getSceneLayout()->getSubNode(name); }
    engine::Node* circuit(const std::string& name) const {
        return game()->getCircuitLayout()->getSubNode(name);
    }
    static engine::Vec2 worldOf(const engine::Node* node) {
        return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                                 : node->getPosition();
    }
    static bool enabled(engine::Node* node) {
        RZBase* base = RZBase::convertToRZBase(node);
        return base && base->isEnabled();
    }
    std::string stepText() const { return game() ? "step " + std::to_string(game()->getStep()) : "no stage"; }
    ::testing::AssertionResult waitForStep(int step, int limitMs = 10000) {
        return testsupport::stepUntil(
            driver(), [this, step] { return game() && game()->getStep() == step; }, limitMs,
            [this] { return stepText(); });
    }
    ::testing::AssertionResult waitFor(const std::function<bool()>& done, int limitMs = 6000) {
        return testsupport::stepUntil(driver(), done, limitMs, [this] { return stepText(); });
    }

    // A straight finger path from `from` to `to`, a point every `stepPx` pixels.
    static void lineTo(std::vector<engine::Vec2>& path, engine::Vec2 to, float stepPx) {
        const engine::Vec2 from = path.back();
        const int n = std::max(1, static_cast<int>(std::ceil(from.distance(to) / stepPx)));
        for (int i = 1; i <= n; ++i) path.push_back(from + (to - from) * (static_cast<float>(i) / n));
    }

    // A line on the test's log when a stage begins, for following a long run.
    void note(const std::string& what) {
        std::fprintf(stderr, "[p005] %s at %lld ms, %s\n", what.c_str(),
                     static_cast<long long>(testsupport::nowMs(driver())), stepText().c_str());
    }

    void openStage() {
        ASSERT_TRUE(road->openFromMap(5));
        ASSERT_NE(game(), nullptr);
    }

    // The cap falls by itself; the magician's tap opens the circuit board.
    void openCircuit() {
        note("openCircuit");
        ASSERT_TRUE(waitForStep(P005::kCapFalls, 8000));
        auto* magician = dynamic_cast<RZSkeletonAnimation*>(scene("arrow_hint"));
        ASSERT_TRUE(waitFor([magician] { return magician->isVisible() && enabled(magician); }, 8000));
        ASSERT_TRUE(driver().tap(worldOf(magician) + engine::Vec2(0.f, 130.f)));
        ASSERT_TRUE(waitForStep(P005::kChip, 6000));
    }

    // The chip dragged into its socket once it has come in.
    void plugChip() {
        note("plugChip");
        engine::Node* chip = circuit("chip");
        ASSERT_TRUE(waitFor([chip] { return chip->isVisible() && !Interaction::isMove(chip); }));
        testsupport::stepMs(driver(), 300);
        std::vector<engine::Vec2> path{worldOf(chip)};
        lineTo(path, worldOf(circuit("socket")), 20.f);
        ASSERT_TRUE(testsupport::dragPath(driver(), path, 1));
        ASSERT_TRUE(waitForStep(P005::kFasteners, 6000));
    }

    // The maze's corridors, in the floor's own coordinates, from the ball's start to the exit.
    static std::vector<engine::Vec2> mazeRoute(int maze) {
        switch (maze) {
            case 1:
                return {{-240, -150}, {-240, 170}, {0, 170}, {0, -170}, {240, -170}, {240, 150}};
            case 2:
                return {{-240, 150}, {-240, -170}, {0, -170}, {0, 170}, {240, 170}, {240, -150}};
            default:
                return {{-260, -150}, {-260, 170}, {-80, 170}, {-80, -170},
                        {80, -170},   {80, 170},   {260, 170}, {260, 150}};
        }
    }

    // The fastener's maze opened by a tap and its ball steered to the exit.
    void solveMaze(int number) {
        note("solveMaze");
        SCOPED_TRACE("maze " + std::to_string(number));
        auto* pcbLayer = dynamic_cast<RZLayer*>(circuit("pcbLayer"));
        ASSERT_TRUE(waitFor([pcbLayer] { return pcbLayer->isEnabled(); }, 8000));
        char name[24];
        std::snprintf(name, sizeof name, "fastener%02d", number);
        ASSERT_TRUE(driver().tap(worldOf(circuit(name))));
        ASSERT_TRUE(
            waitFor([this, number] { return game()->getMazeNumber() == number && game()->getMazeLayout(); }));
        std::snprintf(name, sizeof name, "puzzle_%02d", number);
        engine::Node* layer = game()->getMazeLayout()->getSubNode(name);
        engine::Node* floor = layer->getChildByName("puzzle");
        ASSERT_TRUE(waitFor([this] {
            engine::Node* dialog = game()->getMazeLayout()->getParent();
            return dialog && testsupport::isShown(game()->getMazeLayout());
        }));
        testsupport::stepMs(driver(), 800);
        std::vector<engine::Vec2> route = mazeRoute(number);
        std::vector<engine::Vec2> path{floor->convertToWorldSpace(route[0] + engine::Vec2(350.f, 250.f))};
        for (int i = 0; i < 8; ++i) path.push_back(path.back());
        for (size_t i = 1; i < route.size(); ++i)
            lineTo(path, floor->convertToWorldSpace(route[i] + engine::Vec2(350.f, 250.f)), 4.f);
        ASSERT_TRUE(testsupport::dragPath(driver(), path, 1));
        ASSERT_TRUE(waitFor([this] { return game()->getMazeNumber() == 0; }, 6000));
    }

    bool solved(int number) const {
        for (const P005::Fastener& record : game()->getFasteners())
            if (record.number == number) return record.solved;
        return false;
    }

    // The high five of the hero, once he waits for it; the stage comes back with the hand and cap.
    void highFive() {
        note("highFive");
        Model* hero = game()->getFiveHero();
        ASSERT_NE(hero, nullptr);
        RZSkeletonAnimation* skeleton = hero->getSkeleton();
        ASSERT_TRUE(waitFor(
            [hero, skeleton] {
                return testsupport::isShown(hero) && testsupport::isPlaying(skeleton, "aniFiveidle");
            },
            14000));
        ASSERT_TRUE(testsupport::highFive(driver(), skeleton));
        ASSERT_TRUE(waitForStep(P005::kNewCap, 12000));
    }

    // The new cap, once the hand has brought it, dragged onto its place on the sign.
    void placeCap() {
        note("placeCap");
        VimsyHand* hand = game()->getToolHand();
        engine::Node* cap = scene("cap");
        ASSERT_TRUE(waitFor(
            [hand, cap] {
                return hand->getState() == VimsyHand::kStateBrought && cap->isVisible() &&
                       !hand->isSnapping();
            },
            8000));
        testsupport::stepMs(driver(), 1500);
        std::vector<engine::Vec2> path{worldOf(cap)};
        lineTo(path, worldOf(scene("cap_place")), 15.f);
        ASSERT_TRUE(testsupport::dragPath(driver(), path, 1));
        ASSERT_TRUE(waitForStep(P005::kHat, 6000));
    }

    // The hat button, then the zoom into the hat.
    void zoomToHat() {
        note("zoomToHat");
        engine::Node* button = scene("Button");
        ASSERT_TRUE(waitFor([button] { return enabled(button); }, 6000));
        ASSERT_TRUE(driver().tap(button));
        ASSERT_TRUE(waitForStep(P005::kThread, 10000));
    }

    // A tap while the wandering hand is level with the needle's eye.
    void catchThread() {
        note("catchThread");
        ASSERT_TRUE(waitForStep(P005::kThread, 10000));
        engine::Node* hand = scene("handthreadC");
        engine::Node* eye = scene("targetArea");
        ASSERT_TRUE(waitFor(
            [this, hand, eye] {
                const engine::Rect area = testsupport::worldRect(eye);
                const float y = worldOf(hand).y;
                return scene("needleLayer")->getPositionY() == 0.f &&
                       !scene("needleLayer")->getNumberOfRunningActions() && y > area.getMinY() + 15.f &&
                       y < area.getMaxY() - 15.f;
            },
            60000));
        ASSERT_TRUE(driver().tap(worldOf(scene("moveArea")) + engine::Vec2(150.f, 20.f)));
        ASSERT_TRUE(waitForStep(P005::kNeedleIcon, 6000));
    }

    // The needle icon brought by the hand and dragged so that its point lies on an open hole.
    RZSprite* bringNeedleToHole() {
        note("bringNeedleToHole");
        VimsyHand* hand = game()->getToolHand();
        engine::Node* icon = scene("needleicon");
        EXPECT_TRUE(waitFor(
            [hand, icon] {
                return hand->getState() == VimsyHand::kStateBrought && icon->isVisible() &&
                       !hand->isSnapping();
            },
            8000));
        testsupport::stepMs(driver(), 1500);
        // The open hole nearest the needle's point, so that the way there crosses no other hole.
        const engine::Vec2 start = worldOf(icon);
        const engine::Vec2 tip = worldOf(scene("needleiconTop"));
        RZSprite* hole = nullptr;
        for (RZSprite* h : game()->getHoles())
            if (static_cast<int>(h->getUserTag()) == 0 &&
                (!hole || tip.distance(worldOf(h)) < tip.distance(worldOf(hole))))
                hole = h;
        if (!hole) return nullptr;
        const engine::Vec2 end = start + (worldOf(hole) - tip);
        std::vector<engine::Vec2> path{start};
        lineTo(path, end, 10.f);
        EXPECT_TRUE(testsupport::dragPath(driver(), path, 1));
        EXPECT_TRUE(waitForStep(P005::kSewing, 6000));
        EXPECT_EQ(game()->getSelectedHole(), hole);
        return hole;
    }

    // The needle taken from its first point through the given points in turn.
    void sew(const std::vector<int>& points) {
        note("sew");
        RZLayerJson* layout = game()->getSewingLayout();
        ASSERT_NE(layout, nullptr);
        engine::Node* needle = layout->getSubNode("needle");
        ASSERT_TRUE(waitFor([needle] { return enabled(needle) && testsupport::isShown(needle); }));
        testsupport::stepMs(driver(), 800);
        std::vector<engine::Vec2> path{worldOf(needle)};
        for (int i = 0; i < 10; ++i) path.push_back(path.back());
        char name[24];
        for (int k : points) {
            std::snprintf(name, sizeof name, "cloth_hint_%d", k);
            lineTo(path, worldOf(layout->getSubNode(name)), 8.f);
            for (int i = 0; i < 3; ++i) path.push_back(path.back());
        }
        ASSERT_TRUE(testsupport::dragPath(driver(), path, 1));
    }

    // One hole of the hat from the thread to its sewn line; returns the hole.
    RZSprite* mendOneHole() {
        catchThread();
        if (HasFatalFailure()) return nullptr;
        RZSprite* hole = bringNeedleToHole();
        if (!hole) return nullptr;
        const int line = game()->getClothLine();
        EXPECT_EQ(line, hole->getTag());
        const int* order = StitchLine::pointsOf(line);
        sew(std::vector<int>(order + 1, order + StitchLine::kPointCount));
        EXPECT_TRUE(waitForStep(P005::kHat, 8000));
        return hole;
    }

    // From the map to the sewing of the first hole.
    void playToHat() {
        openCircuit();
        if (HasFatalFailure()) return;
        plugChip();
        if (HasFatalFailure()) return;
        for (int n = 1; n <= 3; ++n) {
            solveMaze(n);
            if (HasFatalFailure()) return;
        }
        highFive();
        if (HasFatalFailure()) return;
        placeCap();
        if (HasFatalFailure()) return;
        zoomToHat();
    }

    std::unique_ptr<testsupport::GameStage> stage;
    std::unique_ptr<testsupport::TownRoad> road;
};
