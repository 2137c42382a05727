#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/day/Building.h"
#include "core/day/EEvent.h"
#include "core/day/GameManager.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/hand/Tool.h"
#include "core/hand/VimsyHand.h"
#include "core/scene/PBase.h"
#include "core/scenes/Loading.h"
#include "engine/director/Director.h"
#include "engine/sprites/RenderTexture.h"
#include "framework/base/RZBase.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/sprites/RZSprite.h"
#include "games/p003/P003.h"
#include "support/Driver.h"
#include "support/Gestures.h"
#include "support/Probe.h"
#include "support/RandomStandIn.h"
#include "support/game/GameStage.h"
#include "support/town/TownRoad.h"

// The game booted on the built pack, the bridge opened from the town map's bubble. The helpers play
// each stage with a player's touches only, every point read from the node tree.
class BridgeFixture : public ::testing::Test {
protected:
    // The window the game is shown in; the design's unless a suite runs at every shape.
    virtual testsupport::WindowShape shape() const { return testsupport::windowShapes().front(); }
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
    P003* game() const { return dynamic_cast<P003*>(stage->screen()); }
    engine::Node* scene(const std::string& name) const { return game()->getSceneLayout()->getSubNode(name); }
    engine::Node* deck(const std::string& name) const { return game()->getDeckLayout()->getSubNode(name); }
    static engine::Vec2 worldOf(const engine::Node* node) {
        return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                                 : node->getPosition();
    }
    static bool enabled(engine::Node* node) {
        RZBase* base = RZBase::convertToRZBase(node);
        return base && base->isEnabled();
    }
    static engine::Vec2 centreOf(const engine::Node* node) { return testsupport::Driver::pointOf(node); }
    ::testing::AssertionResult waitFor(const std::function<bool()>& done, int limitMs) {
        return testsupport::stepUntil(driver(), done, limitMs, [this] { return state(); });
    }
    std::string state() const {
        P003* g = game();
        if (!g) return "no bridge";
        std::string s = "style " + std::to_string(g->getChosenStyle()) + ", pieces left " +
                        std::to_string(g->getPiecesLeft()) + ", blocks left " +
                        std::to_string(g->getBlocksLeft());
        if (Tool* tool = g->getToolHand()->getCurrentTool()) s += ", tool " + tool->name;
        return s;
    }

    void openBridge() {
        ASSERT_TRUE(road->openFromMap(3));
        ASSERT_NE(game(), nullptr);
    }

    // The part of the design the window shows.
    engine::Rect visible() { return driver().visibleWindow(); }

    // The named tool brought by the hand and lying still, ready for the finger.
    ::testing::AssertionResult waitForTool(const std::string& name, int limitMs = 12000) {
        auto result = waitFor(
            [this, name] {
                VimsyHand* hand = game()->getToolHand();
                Tool* tool = hand->getCurrentTool();
                return tool && tool->name == name && hand->getState() == VimsyHand::kStateBrought &&
                       testsupport::isShown(tool->node);
            },
            limitMs);
        if (result) testsupport::stepMs(driver(), 800);
        return result;
    }
    engine::Node* toolNode() const {
        Tool* tool = game()->getToolHand()->getCurrentTool();
        return tool ? tool->node : nullptr;
    }

    // A stroke that picks the current tool up and puts its working point `point` on each of the
    // targets in turn, resting there `holdMoves` small moves (`framesPerMove` frames apart).
    bool toolStroke(engine::Node* point, const std::vector<engine::Vec2>& targets, int holdMoves,
                    int framesPerMove) {
        engine::Node* tool = toolNode();
        if (!tool || !point) return false;
        const engine::Vec2 delta = worldOf(point) - worldOf(tool);
        std::vector<engine::Vec2> path{centreOf(tool)};
        for (const engine::Vec2& target : targets)
            for (int i = 0; i < holdMoves; ++i)
                path.push_back(target - delta + engine::Vec2(i % 2 ? 1.f : -1.f, 0.f));
        return testsupport::dragPath(driver(), path, framesPerMove);
    }

    // ---- The stages

    // Knocks every broken part three times.
    void knockOffRailing() {
        ASSERT_TRUE(waitForTool("hammer"));
        P003* g = game();
        engine::Node* head = scene("hammer_00");
        for (int round = 0; round < 12 && !g->isRailBrokenComplete(); ++round) {
            std::vector<engine::Vec2> targets;
            for (const P003::RailingPart& part : g->getRailingParts())
                if (part.hits < P003::kHitsToKnockOff) targets.push_back(centreOf(part.touchLayer));
            ASSERT_TRUE(toolStroke(head, {targets.front()}, 40, 3));
        }
        ASSERT_TRUE(g->isRailBrokenComplete()) << state();
    }

    // Waits for the style popup and taps style `s` (0..5).
    void chooseStyle(int s) {
        engine::Node* style = game()->getStyleLayout()->getSubNode("rail_0" + std::to_string(s + 1));
        ASSERT_TRUE(waitFor([style] { return testsupport::isShown(style) && enabled(style); }, 6000));
        testsupport::stepMs(driver(), 500);
        ASSERT_TRUE(driver().tap(style));
    }

    // Waits for the swing and taps when the hanger is `within` of its target (or, for a miss,
    // at least `within` away).
    void dropPiece(bool hit, float within = 15.f) {
        P003* g = game();
        ASSERT_TRUE(waitFor([g] { return enabled(g->getTapArea()); }, 8000));
        engine::Node* target = g->getCurrentTarget();
        ASSERT_NE(target, nullptr);
        // The game may change its target meanwhile; the test keeps the one it aims at alive.
        target->retain();
        const bool swungThere = waitFor(
            [g, target, hit, within] {
                const float d = std::fabs(worldOf(target).x - worldOf(g->getHanger()).x);
                return hit ? d < within : d > within;
            },
            12000);
        target->release();
        ASSERT_TRUE(swungThere);
        // Anywhere on the tap area, away from the corner buttons (in a 4:3 window the visible
        // area starts further right, and a fixed point would land on the back button).
        const engine::Vec2 origin = engine::Director::getInstance()->getVisibleOrigin();
        const engine::Size size = engine::Director::getInstance()->getVisibleSize();
        ASSERT_TRUE(driver().tap(origin + engine::Vec2(size.width * 0.5f, size.height * 0.35f)));
    }

    // Drills every stone out, resting the bit on each for more than half a second.
    void drillStones() {
        ASSERT_TRUE(waitForTool("drill", 16000));
        std::vector<engine::Vec2> stones;
        for (int c = 1; c <= 13; ++c) {
            char name[16];
            std::snprintf(name, sizeof name, "crack%02d", c);
            stones.push_back(centreOf(deck(name)));
        }
        ASSERT_TRUE(toolStroke(toolNode()->getChildByName("layer"), stones, 16, 3));
        ASSERT_TRUE(waitFor([this] { return !game()->isDrillActive(); }, 2000));
    }

    // Spreads cement over the whole hole with the knife's blade point.
    void fillHole() {
        ASSERT_TRUE(waitForTool("cement_knife"));
        engine::Node* knife = toolNode();
        // The first touch tips the knife to its working grip; measure the blade there.
        ASSERT_TRUE(
            testsupport::dragPath(driver(), {centreOf(knife), centreOf(knife) + engine::Vec2(-5.f, 0.f)}, 2));
        engine::Node* blade = knife->getChildByName("layer");
        const engine::Vec2 delta = worldOf(blade) - worldOf(knife);
        const engine::Rect hole = testsupport::worldRect(deck("hole"));
        std::vector<engine::Vec2> path{centreOf(knife)};
        for (const engine::Vec2& p :
             testsupport::rasterPath(engine::Rect(hole.getMinX() + 4.f, hole.getMinY() + 4.f,
                                                  hole.size.width - 8.f, hole.size.height - 8.f),
                                     20.f, 12.f))
            path.push_back(p - delta);
        ASSERT_TRUE(testsupport::dragPath(driver(), path, 2));
        ASSERT_TRUE(waitFor([this] { return !game()->isHoleOpen(); }, 1000))
            << game()->getCementGrid().emptyCells();
    }

    // Each plank dropped on the middle of its place, which the cement shows as an outline (and
    // which glows while its plank is carried).
    void layPlanks() {
        P003* g = game();
        engine::Node* board = deck("board");
        ASSERT_TRUE(waitFor([board] { return enabled(board); }, 8000));
        for (int b = 1; b <= 5; ++b) {
            SCOPED_TRACE("plank " + std::to_string(b));
            engine::Node* block = deck("block_0" + std::to_string(b));
            ASSERT_NE(block, nullptr);
            ASSERT_NE(g->getGhostBlock(b - 1), nullptr);
            ASSERT_TRUE(waitFor([block] { return enabled(block); }, 2000));
            ASSERT_TRUE(testsupport::dragOnto(driver(), block, g->getGhostBlock(b - 1), deck("hole_cement")));
            ASSERT_EQ(g->getBlocksLeft(), static_cast<size_t>(5 - b)) << "the plank is taken where it glows";
            testsupport::stepMs(driver(), 400);
        }
    }

    // Wipes the dirt row by row, steering the sponge as it is drawn (the finger holds the tool
    // by its corner) over the dirt as it is drawn. Two passes clean it.
    void wipeDirt() {
        ASSERT_TRUE(waitForTool("clean"));
        ASSERT_TRUE(waitFor([this] { return game()->isCleanActive(); }, 3000));
        engine::Node* tool = toolNode();
        const engine::Vec2 grip = centreOf(tool);
        // A first short rub brings the tool under the finger; then the sponge's place is read.
        ASSERT_TRUE(testsupport::dragPath(driver(), {grip, grip + engine::Vec2(-4.f, 0.f)}, 2));
        driver().step(30);
        const engine::Vec2 finger = grip + engine::Vec2(-4.f, 0.f);
        const engine::Vec2 delta = centreOf(tool->getChildByName("clean")) - finger;
        const engine::Rect dirt = dirtOnScreen();
        for (int pass = 0; pass < 2 && game()->isCleanActive(); ++pass) {
            std::vector<engine::Vec2> path{finger};
            for (const engine::Vec2& p : testsupport::rasterPath(dirt, 50.f, 25.f)) path.push_back(p - delta);
            ASSERT_TRUE(testsupport::dragPath(driver(), path, 1));
        }
        ASSERT_FALSE(game()->isCleanActive())
            << game()->getDirtLeftCount() << " of " << game()->getDirtInitialCount() << " dirt pixels left";
    }

    // Where the dirt is drawn: the rectangle of its texture in the window.
    engine::Rect dirtOnScreen() const {
        for (engine::Node* child : game()->getDeckLayout()->getChildren())
            if (auto* texture = dynamic_cast<engine::RenderTexture*>(child))
                return testsupport::worldRect(texture);
        return engine::Rect();
    }

    // Drags the nest onto its place on the bridge.
    void placeNest() {
        ASSERT_TRUE(waitForTool("nest", 12000));
        ASSERT_TRUE(testsupport::dragOnto(driver(), toolNode(), scene("nest_tip")));
        ASSERT_TRUE(game()->isNestPlaced());
    }

    std::unique_ptr<testsupport::GameStage> stage;
    std::unique_ptr<testsupport::TownRoad> road;
};
