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
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "games/p004/P004.h"
#include "games/p004/TetrisRules.h"
#include "games/p004/TetrisSprite.h"
#include "support/Driver.h"
#include "support/Gestures.h"
#include "support/Probe.h"
#include "support/RandomStandIn.h"
#include "support/game/GameStage.h"
#include "support/town/TownRoad.h"

// The game booted on the built pack from an empty store, the ice-cream stand opened from the town
// map's bubble. The helpers play each stage with a player's touches only: every point is read from
// the node tree, nothing of the game's is called or set.
class IceStandFixture : public ::testing::Test {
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
    P004* game() const { return dynamic_cast<P004*>(stage->screen()); }
    engine::Node* scene(const std::string& name) const { return game()->getSceneLayout()->getSubNode(name); }
    engine::Node* pop1(const std::string& name) const { return game()->getPopup1()->getSubNode(name); }
    engine::Node* pop2(const std::string& name) const { return game()->getPopup2()->getSubNode(name); }
    static engine::Vec2 worldOf(const engine::Node* node) {
        return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                                 : node->getPosition();
    }
    static engine::Vec2 centreOf(const engine::Node* node) {
        const engine::Rect r = testsupport::worldRect(node);
        return engine::Vec2(r.getMidX(), r.getMidY());
    }
    static bool enabled(engine::Node* node) {
        RZBase* base = RZBase::convertToRZBase(node);
        return base && base->isEnabled();
    }
    std::string where() const {
        if (!game()) return "no stand";
        return "step " + std::to_string(game()->getStep()) + ", ropes " +
               std::to_string(game()->getRopeState()) + ", puzzle stage " +
               std::to_string(game()->getTetrisStage()) + ", caught " +
               std::to_string(game()->getCaughtCount());
    }
    ::testing::AssertionResult until(const std::function<bool()>& done, int limitMs) {
        return testsupport::stepUntil(driver(), done, limitMs, [this] { return where(); });
    }
    // The part of the design the window shows.
    engine::Rect visible() { return driver().visibleWindow(); }

    // Compares the window with a golden picture beside the test (only in runs that ask for it).
    void snap(const char* name) {
        if (!goldens) return;
        EXPECT_TRUE(driver().matchesGolden(std::string(MIREL_TEST_DIR) + "/goldens/" + name + ".png", 2))
            << name;
    }

    void openStand() {
        ASSERT_TRUE(road->openFromMap(4));
        ASSERT_NE(game(), nullptr);
        // The intro ends with both broken things taking taps.
        ASSERT_TRUE(
            until([this] { return enabled(scene("box_broken")) && enabled(scene("canvas")); }, 12000));
    }

    // The hero's high five at the end of a close-up.
    void highFive() {
        Model* hero = game()->getFiveHero();
        ASSERT_NE(hero, nullptr);
        RZSkeletonAnimation* skeleton = hero->getSkeleton();
        ASSERT_TRUE(until(
            [hero, skeleton] {
                return testsupport::isShown(hero) && testsupport::isPlaying(skeleton, "aniFiveidle");
            },
            14000));
        ASSERT_TRUE(testsupport::highFive(driver(), skeleton));
    }

    // The grid's corner in the world and the landing place of a piece anchored at `cell`.
    engine::Vec2 landing(int type, int cell) const {
        engine::Node* hint = pop1("hint");
        return hint->getParent()->convertToWorldSpace(hint->getPosition() +
                                                      TetrisRules::putDownPos(type, cell));
    }
    // Every waiting piece of the current puzzle stage dragged to where the solution wants it.
    void fillGrid(int stageCounter) {
        ASSERT_TRUE(until(
            [this, stageCounter] {
                const auto& pieces = game()->getPieces();
                return game()->getTetrisStage() == stageCounter && !pieces.empty() &&
                       std::all_of(pieces.begin(), pieces.end(), [](TetrisSprite* p) {
                           return p->getPosition() == p->getSavedPosition() && p->isEnabled();
                       });
            },
            12000));
        static const char* const kShots[3] = {"puzzle_fruit", "puzzle_fruit_again", "puzzle_parts"};
        if (stageCounter != 1) snap(kShots[stageCounter]);
        const std::vector<TetrisSprite*> pieces = game()->getPieces();
        // Every waiting piece is drawn whole in the window, the L and T shapes cell by cell: each
        // cell shows its fruit's colour where it lies.
        for (TetrisSprite* piece : pieces) {
            EXPECT_GE(testsupport::opacityOf(piece), 77) << testsupport::describe(piece);
            EXPECT_TRUE(testsupport::liesWithin(visible(), testsupport::worldRect(piece)))
                << testsupport::describe(piece);
            for (engine::Node* cell : piece->getChildren()) {
                if (!dynamic_cast<RZSprite*>(cell)) continue;
                EXPECT_GE(testsupport::opacityOf(cell), 77) << "a cell of kind " << piece->getType();
                const engine::Color4B seen = driver().pixelAt(centreOf(cell));
                const engine::Color4B backdrop = driver().pixelAt(visible().origin + engine::Vec2(4.f, 4.f));
                EXPECT_FALSE(seen.r == backdrop.r && seen.g == backdrop.g && seen.b == backdrop.b)
                    << "a cell of kind " << piece->getType() << " shows the backdrop";
            }
        }
        for (TetrisSprite* piece : pieces) {
            const int type = piece->getType();
            const int anchor = type > 9 ? TetrisRules::getShadowPos(type - 9)
                                        : TetrisRules::getShadowPos(type, game()->getDrawnSet());
            ASSERT_GE(anchor, 0) << "kind " << type;
            ASSERT_TRUE(until([piece] { return piece->isEnabled(); }, 3000));
            ASSERT_TRUE(driver().drag(worldOf(piece), landing(type, anchor), 20));
            driver().step(20);
            ASSERT_EQ(piece->getArrayIndex().empty(), false) << "kind " << type << " was not placed";
        }
    }
    // The box: three puzzle stages, the high five, back at the stand.
    void playPuzzle() {
        ASSERT_TRUE(driver().tap(scene("box_broken")));
        ASSERT_TRUE(
            until([this] { return game()->getStep() == 0 && game()->getPopup1()->isVisible(); }, 12000));
        for (int s = 0; s < 3; ++s) {
            SCOPED_TRACE("puzzle stage " + std::to_string(s + 1));
            ASSERT_NO_FATAL_FAILURE(fillGrid(s));
        }
        ASSERT_NO_FATAL_FAILURE(highFive());
        ASSERT_TRUE(
            until([this] { return game()->getStep() == 3 && game()->getSceneLayout()->isVisible(); }, 8000));
    }

    // Swipes across ropes whose toppings will fall onto the moving plate, until `count` are caught.
    void catchToppings(int count) {
        engine::Node* plate = pop2("plateLayer");
        ASSERT_NE(plate, nullptr);
        const engine::Rect window = visible();
        for (int guard = 0; game()->getCaughtCount() < count && guard < 2000; ++guard) {
            const float x = plate->getPositionX();
            engine::Node* touch = game()->getPopup2()->getSubNodeIn(plate, "touchLayer");
            (void)touch;
            // Where the plate will be when a topping cut now reaches it (about 26 frames later).
            const float dir = guard == 0 ? 1.f : (x - lastPlateX > 0.f ? 1.f : -1.f);
            lastPlateX = x;
            float predicted = x + dir * 3.f * 26.f;
            if (predicted > 1200.f) predicted = 2400.f - predicted;
            if (predicted < 200.f) predicted = 400.f - predicted;
            RZLayer* target = nullptr;
            for (RZLayer* rope : game()->getRopes()) {
                const engine::Vec2 at = worldOf(rope);
                if (rope->getUserData() || !rope->isVisible() || at.x < window.getMinX() + 30.f ||
                    at.x > window.getMaxX() - 30.f)
                    continue;
                if (std::fabs(at.x - predicted) < 50.f) target = rope;
            }
            if (!target) {
                driver().step(1);
                continue;
            }
            const engine::Vec2 at = worldOf(target) + engine::Vec2(0.f, -120.f);
            ASSERT_TRUE(driver().drag(at + engine::Vec2(-40.f, 0.f), at + engine::Vec2(50.f, 0.f), 3, 0));
            driver().step(2);
        }
        ASSERT_GE(game()->getCaughtCount(), count) << where();
    }
    // The sign: the hunt, the toppings put on the new sign, painting, the high five, back.
    void playRopes() {
        ASSERT_TRUE(driver().tap(scene("canvas")));
        ASSERT_TRUE(until([this] { return game()->getRopeState() == 0; }, 20000));
        snap("hunt");
        for (RZLayer* rope : game()->getRopes()) {
            const engine::Vec2 at = worldOf(rope);
            EXPECT_TRUE(at.x > visible().getMinX() + 30.f && at.x < visible().getMaxX() - 30.f)
                << "a rope hangs at x " << at.x << " outside the window";
        }
        ASSERT_NO_FATAL_FAILURE(catchToppings(8));
        // The plate stops in the middle and the dish comes in.
        engine::Node* dish = pop2("plate_part");
        const float dishX = visible().getMinX() + 300.f;
        ASSERT_TRUE(until(
            [this, dish, dishX] {
                return !game()->getToppings().empty() && game()->getToppings()[0]->isEnabled() &&
                       testsupport::isShown(pop2("iconpoint")) &&
                       testsupport::opacityOf(pop2("iconpoint")) == 255 &&
                       std::fabs(worldOf(dish).x - dishX) < 1.f;
            },
            12000));
        EXPECT_EQ(game()->getToppings().size(), 8u);
        snap("decorating");
        RZSprite* first = game()->getToppings()[0];
        engine::Node* board = pop2("canvas");
        ASSERT_TRUE(driver().drag(worldOf(first), centreOf(board) + engine::Vec2(-80.f, 30.f), 20));
        ASSERT_TRUE(
            until([this] { return game()->getStep() == 5 && testsupport::isShown(game()->getNextButton()); },
                  3000));
        driver().step(30);
        ASSERT_TRUE(driver().tap(game()->getNextButton()));
        engine::Node* brush = pop2("brush_01");
        ASSERT_TRUE(until(
            [this, brush] {
                return game()->getRopeState() == 1 && enabled(brush) &&
                       testsupport::worldRect(brush).getMinX() > visible().getMinX();
            },
            8000));
        ASSERT_TRUE(until([brush] { return brush->getNumberOfRunningActions() == 0; }, 4000));
        snap("painting");
        // Every painting tool is whole in the window and clear of the back button.
        const engine::Rect back = testsupport::worldRect(game()->getBackButton());
        for (const char* name :
             {"eraser", "brush_01", "brush_02", "brush_03", "brush_04", "brush_05", "brush_06"}) {
            const engine::Rect r = testsupport::worldRect(pop2(name));
            EXPECT_TRUE(testsupport::liesWithin(visible(), r)) << testsupport::describe(pop2(name));
            EXPECT_FALSE(r.intersectsRect(back)) << name << " lies under the back button";
        }
        ASSERT_TRUE(driver().tap(brush));
        EXPECT_EQ(game()->getSelectedTool(), 1);
        const engine::Rect area = testsupport::worldRect(board);
        ASSERT_TRUE(testsupport::dragPath(
            driver(),
            testsupport::rasterPath(engine::Rect(area.getMinX() + 20.f, area.getMinY() + 20.f,
                                                 area.size.width - 40.f, area.size.height - 40.f),
                                    30.f),
            1));
        ASSERT_TRUE(until([this] { return testsupport::isShown(game()->getNextButton()); }, 3000));
        driver().step(30);
        ASSERT_TRUE(driver().tap(game()->getNextButton()));
        ASSERT_TRUE(until([this] { return game()->getRopeState() == 2; }, 2000));
        ASSERT_NO_FATAL_FAILURE(highFive());
        ASSERT_TRUE(
            until([this] { return game()->getStep() == 4 && game()->getSceneLayout()->isVisible(); }, 8000));
    }

    // The new part into the stand, a flavour change, a cone made and handed to the hero's hand.
    void serveIceCream() {
        engine::Node* well = scene("box_well");
        // The part waits at the right, pulsing, once it has slid in.
        ASSERT_TRUE(
            until([well] { return enabled(well) && std::fabs(well->getPositionY() - 200.f) < 1.f; }, 10000));
        engine::Node* drop = game()->getSceneLayout()->getSubNodeIn(scene("box_inside"), "touchLayer");
        ASSERT_TRUE(driver().drag(centreOf(well), centreOf(drop), 20));
        ASSERT_TRUE(until([this] { return game()->isSceneTouchOn(); }, 4000));
        driver().step(30);
        snap("stand_mended");
        ASSERT_TRUE(driver().tap(game()->getSceneLayout()->getSubNodeIn(well, "bar_ice")));
        ASSERT_TRUE(until([this] { return game()->isSceneTouchOn(); }, 4000));
        ASSERT_TRUE(driver().tap(game()->getSceneLayout()->getSubNodeIn(well, "bar_icon")));
        ASSERT_TRUE(until([this] { return game()->isConeReady(); }, 4000));
        EXPECT_EQ(game()->getLastFlavour(), 1);
        engine::Node* hand = scene("vimsyHand");
        ASSERT_TRUE(until(
            [hand] {
                return hand->getNumberOfRunningActions() == 0 ||
                       testsupport::worldRect(hand).getMaxX() < 1400.f;
            },
            2000));
        driver().step(20);
        ASSERT_TRUE(driver().drag(centreOf(scene("ice_cream_touch_layer")), centreOf(hand), 20));
        ASSERT_TRUE(until([this] { return testsupport::isShown(game()->getNextButton()); }, 4000));
    }

    bool goldens = false;
    float lastPlateX = 0.f;
    std::unique_ptr<testsupport::GameStage> stage;
    std::unique_ptr<testsupport::TownRoad> road;
};
