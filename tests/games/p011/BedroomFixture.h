#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/characters/Model.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/hand/VimsyHand.h"
#include "core/scene/PBase.h"
#include "engine/director/Director.h"
#include "framework/base/RZBase.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "games/p011/P011.h"
#include "support/Driver.h"
#include "support/Gestures.h"
#include "support/Probe.h"
#include "support/RandomStandIn.h"
#include "support/game/GameStage.h"
#include "support/town/TownRoad.h"

// The game booted on the built pack from an empty store, the bedroom played from the town map.
// Helpers play each stage with a player's touches only: every point is read from the node tree.
class BedroomFixture : public ::testing::Test {
protected:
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
    P011* game() const { return dynamic_cast<P011*>(stage->screen()); }
    engine::Node* room(const std::string& name) const { return game()->getSceneLayout()->getSubNode(name); }
    engine::Node* roomIn(const std::string& parent, const std::string& name) const {
        return game()->getSceneLayout()->getSubNodeIn(room(parent), name);
    }
    engine::Node* wall(const std::string& name) const { return game()->getWallLayout()->getSubNode(name); }
    engine::Node* wallIn(const std::string& parent, const std::string& name) const {
        return game()->getWallLayout()->getSubNodeIn(wall(parent), name);
    }
    engine::Node* wardrobe(const std::string& name) const {
        return game()->getWardrobeLayout()->getSubNode(name);
    }
    engine::Node* wardrobeIn(const std::string& parent, const std::string& name) const {
        return game()->getWardrobeLayout()->getSubNodeIn(wardrobe(parent), name);
    }
    static engine::Vec2 worldOf(const engine::Node* node) {
        return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                                 : node->getPosition();
    }
    static bool enabled(engine::Node* node) {
        RZBase* base = RZBase::convertToRZBase(node);
        return base && base->isEnabled();
    }
    static std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
    std::string stepText() const {
        if (!game()) return "no bedroom";
        std::string text = "step " + std::to_string(game()->getStep()) + ", strip " +
                           std::to_string(game()->getPaperPosIndex()) + ", styles " +
                           std::to_string(game()->getChosenStyles().size());
        if (VimsyHand* hand = game()->getToolHand())
            text += ", hand " + std::to_string(hand->getState()) + (hand->isShow() ? " busy" : "") +
                    (hand->getCurrentTool() ? " with a tool" : "") + (hand->isSnapping() ? " snapping" : "");
        for (int i = 1; i <= 3; ++i)
            if (engine::Node* knife = game()->getWallLayout()->getSubNodeIn(wall("line"), "knife_" + two(i)))
                text += ", knife " + std::to_string(i) + " at " + std::to_string(knife->getPositionX()) +
                        "," + std::to_string(knife->getPositionY()) + (enabled(knife) ? "" : " off");
        return text;
    }
    ::testing::AssertionResult waitFor(const std::function<bool()>& done, int limitMs = 8000) {
        return testsupport::stepUntil(driver(), done, limitMs, [this] { return stepText(); });
    }
    ::testing::AssertionResult waitForStep(int step, int limitMs = 10000) {
        return waitFor([this, step] { return game() && game()->getStep() == step; }, limitMs);
    }

    void openBedroom() {
        ASSERT_TRUE(road->openFromMap(11));
        ASSERT_NE(game(), nullptr);
    }

    // Every clothing item on the floor dragged into the basket, until both bubbles take taps.
    void fillBasket() {
        for (int i = 1; i <= 6; ++i) {
            engine::Node* item = roomIn("clothe", "clothe_" + two(i));
            ASSERT_NE(item, nullptr);
            ASSERT_TRUE(waitFor([item] { return enabled(item); }, 8000)) << "cloth " << i;
            ASSERT_TRUE(testsupport::dragOnto(driver(), item, roomIn("basket", "front")));
            ASSERT_TRUE(waitFor([this, i] { return game()->getClothesCount() == i; }, 3000)) << "cloth " << i;
        }
        ASSERT_TRUE(waitFor([this] { return game()->isWallReady() && game()->isCupboardReady(); }, 6000));
    }

    // A tap on the wall's bubble (the wall behind it), then the close-up.
    void openWall() {
        ASSERT_TRUE(driver().tap(room("wallpaper_touchlayer")));
        ASSERT_TRUE(waitFor(
            [this] { return game()->getWallLayout()->isVisible() && !game()->getSceneLayout()->isVisible(); },
            4000));
        stepMs(1200);
    }

    // Each torn strip pulled down from its upper part.
    void tearPieces() {
        for (int i = 1; i <= 3; ++i) {
            engine::Node* piece = wallIn("paper_broken", "broken_" + two(i));
            // The upper part of the strip, as far up the wall as the window shows it.
            const float scale = game()->getWallLayout()->getScaleY();
            const engine::Vec2 top = worldOf(piece) + engine::Vec2(0.f, 520.f * scale);
            ASSERT_TRUE(driver().drag(top, top - engine::Vec2(0.f, 300.f), 10, 1));
            driver().step(2);
        }
        ASSERT_TRUE(waitFor([this] { return game()->getTornCount() == 3; }, 4000));
    }

    // A path with every point moved into the window (what of the wall a window does not show, a
    // finger sweeping it does not reach either).
    std::vector<engine::Vec2> inWindow(std::vector<engine::Vec2> path) {
        const engine::Rect w = driver().visibleWindow();
        for (engine::Vec2& p : path) {
            p.x = std::min(std::max(p.x, w.getMinX() + 2.f), w.getMaxX() - 2.f);
            p.y = std::min(std::max(p.y, w.getMinY() + 2.f), w.getMaxY() - 2.f);
        }
        return path;
    }

    // The tool the hand brings, once it waits in the hand.
    engine::Node* broughtTool(const std::string& name, int limitMs = 10000) {
        VimsyHand* hand = game()->getToolHand();
        EXPECT_TRUE(waitFor(
            [hand, name] {
                return hand->getState() == VimsyHand::kStateBrought &&
                       hand->getCurrentTool() == hand->getTool(name);
            },
            limitMs));
        stepMs(600);
        return hand->getToolNode();
    }

    // The blade held on each scrap until it goes.
    void scrapeScraps() {
        engine::Node* blade = broughtTool("blade");
        ASSERT_NE(blade, nullptr);
        std::vector<engine::Vec2> path{driver().pointOf(blade)};
        const std::vector<RZSprite*> scraps = game()->getScraps();
        engine::Node* edge = blade->getChildByName("layer");
        ASSERT_NE(edge, nullptr);
        // Where the finger is held so the blade's edge lies on the scrap.
        const engine::Vec2 edgeOffset =
            worldOf(edge) +
            engine::Vec2(edge->getContentSize().width / 2.f, edge->getContentSize().height / 2.f) -
            driver().pointOf(blade);
        for (RZSprite* scrap : scraps) {
            const engine::Vec2 at = worldOf(scrap) - edgeOffset;
            for (int k = 0; k < 14; ++k) path.push_back(at + engine::Vec2(k % 2 ? 4.f : -4.f, 0.f));
        }
        ASSERT_TRUE(testsupport::dragPath(driver(), path, 8));
        ASSERT_TRUE(waitFor([this] { return game()->isScrapingDone(); }, 3000))
            << game()->getScrapCount() << " scraps left";
    }

    // The cement knife swept over the hole row by row.
    void fillHole() {
        engine::Node* knife = broughtTool("cement_knife");
        ASSERT_NE(knife, nullptr);
        engine::Node* metope = wall("metope");
        const engine::Rect box = testsupport::worldRect(metope);
        std::vector<engine::Vec2> path{driver().pointOf(knife)};
        // The knife's tip lies near the finger; the finger leads it so that the tip itself sweeps
        // the hole (the lead is found with a first small stroke, once the knife is held by its grip).
        ASSERT_TRUE(testsupport::dragPath(driver(), {path[0], path[0] + engine::Vec2(2.f, 0.f)}, 2));
        engine::Node* tip = knife->getChildByName("layer");
        ASSERT_NE(tip, nullptr);
        const engine::Vec2 lead = worldOf(tip) - (path[0] + engine::Vec2(2.f, 0.f));
        path = {driver().pointOf(knife)};
        const engine::Rect window = driver().visibleWindow();
        for (const engine::Vec2& p : testsupport::rasterPath(box, box.size.height / 20.f, 12.f)) {
            const engine::Vec2 finger = p - lead;
            path.push_back(
                engine::Vec2(std::min(std::max(finger.x, window.getMinX() + 2.f), window.getMaxX() - 2.f),
                             std::min(std::max(finger.y, window.getMinY() + 2.f), window.getMaxY() - 2.f)));
        }
        ASSERT_TRUE(testsupport::dragPath(driver(), path, 2));
        ASSERT_TRUE(waitFor([this] { return !game()->isHoleActive(); }, 2000))
            << game()->getHoleGrid().emptyCells() << " empty cells";
    }

    // The brush stroked over the latex until it covers the wall.
    void brushLatex() {
        engine::Node* brush = broughtTool("brush");
        ASSERT_NE(brush, nullptr);
        ASSERT_TRUE(waitForStep(P011::kLatex, 3000));
        const engine::Rect box = testsupport::worldRect(game()->getLatexSprite());
        std::vector<engine::Vec2> path{driver().pointOf(brush)};
        // The bristles paint 120 points (of the wall) above the finger; a finger stays in the window,
        // and the brush's breadth reaches the wall's foot from the window's bottom row.
        const float lift = 120.f * game()->getWallLayout()->getScaleY();
        const float lowest = driver().visibleWindow().getMinY() + 2.f;
        for (const engine::Vec2& p : testsupport::rasterPath(box, 40.f, 30.f))
            path.push_back(engine::Vec2(p.x + 20.f, std::max(lowest, p.y - lift)));
        ASSERT_TRUE(testsupport::dragPath(driver(), path, 1));
        ASSERT_TRUE(waitFor([this] { return game()->isLatexDone(); }, 2000));
    }

    // One strip: the style on the board, the roll down, the wipe and the cut.
    void paperStrip(int strip, int style) {
        TQModalDialogEx* board = game()->getBoardDialog();
        ASSERT_TRUE(waitFor([board] { return board->isShown(); }, 5000));
        stepMs(500);
        engine::Node* button = game()->getBoardLayout()->getSubNodeIn(
            game()->getBoardLayout()->getSubNode("Popup"), "icon_" + two(style + 1));
        ASSERT_TRUE(driver().tap(button));
        engine::Node* roll = wallIn("paper_roll", "roll_" + two(style + 1));
        ASSERT_TRUE(waitFor(
            [roll] { return roll->isVisible() && enabled(roll) && roll->getNumberOfRunningActions() == 0; },
            4000));
        stepMs(200);
        const engine::Vec2 from = driver().pointOf(roll);
        // Down to the foot of the window: the strip's foot lies above it at every shape.
        const float foot = std::max(20.f, driver().visibleWindow().getMinY() + 2.f);
        ASSERT_TRUE(driver().drag(from, engine::Vec2(from.x, foot), 30, 1));
        ASSERT_TRUE(waitForStep(P011::kWiping, 2000));
        RZSprite* b = game()->getStripB()[static_cast<size_t>(strip)];
        const engine::Rect box = testsupport::worldRect(b);
        ASSERT_TRUE(testsupport::dragPath(driver(), inWindow(testsupport::rasterPath(box, 40.f, 25.f)), 1));
        ASSERT_TRUE(waitForStep(P011::kCutting, 2000));
        engine::Node* knife = wallIn("line", "knife_" + two(strip + 1));
        ASSERT_TRUE(waitFor(
            [knife] { return knife->getNumberOfRunningActions() == 0 && knife->getPositionY() > 0.f; },
            4000));
        stepMs(700);
        const engine::Vec2 start = driver().pointOf(knife);
        const engine::Node* line = wallIn("line", "line_" + two(strip + 1));
        const float length = line->getContentSize().width;
        // One move a frame: a single long move would carry the knife past the cut's end before it is checked.
        ASSERT_TRUE(driver().drag(start, start + engine::Vec2(length, 0.f), 20, 20));
        driver().step(2);
    }

    // A tap on the cupboard's bubble (the chest behind it), then the close-up with its brushes.
    void openCupboard() {
        ASSERT_TRUE(driver().tap(room("cupboard")));
        ASSERT_TRUE(waitForStep(P011::kPainting, 4000));
        ASSERT_TRUE(waitFor(
            [this] {
                return game()->getWardrobeLayout()->isVisible() && !game()->getSceneLayout()->isVisible();
            },
            4000));
        // The list slides in from the left and hands its brushes touches when it has stopped.
        engine::Node* list = wardrobe("brushLayer_0");
        engine::Node* eraser = wardrobeIn("brushLayer_0", "eraser");
        ASSERT_TRUE(waitFor(
            [list, eraser] {
                return list->isVisible() && enabled(eraser) && list->getNumberOfRunningActions() == 0;
            },
            6000));
    }

    // A brush picked from the list, then strokes over the top drawer.
    void paintDrawers(const std::string& brush) {
        ASSERT_TRUE(driver().tap(wardrobeIn("brushLayer_0", brush)));
        stepMs(700);
        const engine::Rect box = testsupport::worldRect(game()->getDrawerTouch(0));
        std::vector<engine::Vec2> path;
        path.push_back(engine::Vec2(box.getMinX() + 20.f, box.getMidY()));
        for (const engine::Vec2& p :
             testsupport::rasterPath(engine::Rect(box.getMinX() + 20.f, box.getMinY() + 20.f,
                                                  box.size.width - 40.f, box.size.height - 40.f),
                                     20.f, 20.f))
            path.push_back(p);
        ASSERT_TRUE(testsupport::dragPath(driver(), path, 1));
        driver().step(2);
    }

    // The batch's three clothes each carried to the drawer their kind belongs in.
    void foldBatch(int batch) {
        // The batch's clothes are dealt to the hangers after the rail has slid in.
        ASSERT_TRUE(waitFor(
            [this, batch] {
                const auto& items = game()->getBatch();
                if (game()->getBatchCount() != batch) return false;
                for (int k = 0; k < 3; ++k) {
                    RZLayer* item = items[static_cast<size_t>(k)];
                    if (!item || item->getParent() != wardrobeIn("hangers", "hanger_" + two(k + 1)))
                        return false;
                }
                return true;
            },
            8000));
        for (int k = 0; k < 3; ++k) {
            RZLayer* item = game()->getBatch()[static_cast<size_t>(k)];
            ASSERT_NE(item, nullptr);
            engine::Node* hanger = wardrobeIn("hangers", "hanger_" + two(k + 1));
            ASSERT_TRUE(waitFor(
                [hanger, item] {
                    return enabled(hanger) && hanger->getNumberOfRunningActions() == 0 &&
                           item->getParent() == hanger;
                },
                6000))
                << "batch " << batch << " hanger " << k;
            stepMs(900);
            const int done = game()->getFoldedCount();
            engine::Node* target = game()->getDrawerTouch(item->getTag());
            const engine::Vec2 from = driver().pointOf(item);
            std::vector<engine::Vec2> path{from, from + engine::Vec2(0.f, -8.f),
                                           from + engine::Vec2(-40.f, -40.f)};
            const engine::Vec2 to = driver().pointOf(target);
            for (int s = 1; s <= 12; ++s) path.push_back(from + (to - from) * (static_cast<float>(s) / 12.f));
            path.push_back(to);
            ASSERT_TRUE(testsupport::dragPath(driver(), path, 2));
            ASSERT_TRUE(waitFor([this, done] { return game()->getFoldedCount() == done + 1; }, 4000))
                << "batch " << batch << " hanger " << k;
        }
    }

    // The hero's raised hand slapped once it waits for it.
    void highFive() {
        ASSERT_TRUE(
            waitFor([this] { return game()->getFiveHero() && game()->getFiveLayout()->isVisible(); }, 8000));
        Model* hero = game()->getFiveHero();
        RZSkeletonAnimation* skeleton = hero->getSkeleton();
        ASSERT_NE(skeleton, nullptr);
        ASSERT_TRUE(waitFor(
            [hero, skeleton] {
                return testsupport::isShown(hero) && testsupport::isPlaying(skeleton, "aniFiveidle");
            },
            14000));
        ASSERT_TRUE(testsupport::highFive(driver(), skeleton));
    }

    void stepMs(int ms) { testsupport::stepMs(driver(), ms); }

    std::unique_ptr<testsupport::GameStage> stage;
    std::unique_ptr<testsupport::TownRoad> road;
};
