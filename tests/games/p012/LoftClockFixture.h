#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/day/Building.h"
#include "core/day/EEvent.h"
#include "core/day/GameManager.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/finish/Finish.h"
#include "core/scenes/Loading.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/node/Scene.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "games/p012/P012.h"
#include "support/Gestures.h"
#include "support/Probe.h"
#include "support/RandomStandIn.h"
#include "support/game/GameStage.h"
#include "support/town/TownRoad.h"

// The game booted on the built pack, from the home page through the town map into the loft clock
// game, played by touches only, in the window shape the test boots in.
class LoftClockFixture : public ::testing::Test {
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
        random.reset();
        stage.reset();
    }

    testsupport::Driver& driver() { return stage->driver(); }
    P012* game() const { return dynamic_cast<P012*>(stage->screen()); }

    // Home page, map, and the bubble over the loft clock's customer, for a player whose loft clock
    // is due today.
    void openLoftClock(uint32_t seed) {
        random = std::make_unique<testsupport::RandomStandIn>(seed);
        ASSERT_TRUE(road->openFromMap(12));
        EXPECT_EQ(GameManager::getInstance()->getJumpType(), 8);
        ASSERT_NE(game(), nullptr);
    }
    bool offersLoftClock() const {
        P000* map = road->map();
        if (!map) return false;
        std::vector<GameNumber> offered = map->getOfferedGames();
        return std::find(offered.begin(), offered.end(), 12) != offered.end();
    }

    ::testing::AssertionResult untilState(int state, int limitMs) {
        P012* g = game();
        if (!g) return ::testing::AssertionFailure() << "the loft clock is not shown";
        return testsupport::stepUntil(
            driver(), [g, state] { return g->getState() == state; }, limitMs,
            [g] { return "state " + std::to_string(g->getState()); });
    }

    RZLayerJson* loft() const { return game()->getLoft(); }
    RZLayerJson* closeUp() const { return game()->getCloseUp(); }

    // ---- The stages, as a child plays them
    void tapLeaningPieces() {
        std::vector<RZSprite*> sprites;
        for (engine::Node* layer : loft()->getSubNode("piece_lean")->getChildren())
            sprites.push_back(dynamic_cast<RZSprite*>(layer->getChildByName("piece")));
        engine::Node* targets = loft()->getSubNode("piecesTarget");
        for (RZSprite* sprite : sprites) {
            ASSERT_NE(sprite, nullptr);
            ASSERT_TRUE(driver().tap(sprite));
            EXPECT_EQ(sprite->getParent(), targets) << "a tapped part flies into the bubble";
            driver().step(3);
        }
    }
    void fitPieces() {
        ASSERT_TRUE(untilState(P012::kFitPieces, 4000));
        engine::Node* shadow = closeUp()->getSubNode("shadow");
        std::vector<engine::Node*> pieces(closeUp()->getSubNode("piece")->getChildren().begin(),
                                          closeUp()->getSubNode("piece")->getChildren().end());
        ASSERT_EQ(pieces.size(), 6u);
        for (engine::Node* piece : pieces) {
            // The slot itself is an empty layer; the case shows its outline with the part's mark.
            char name[16];
            std::snprintf(name, sizeof name, "slot_%02d", piece->getTag());
            ASSERT_TRUE(testsupport::dragOnto(driver(), piece, closeUp()->getSubNode(name)));
            testsupport::stepMs(driver(), 400);
            EXPECT_EQ(piece->getParent(), shadow) << "part " << piece->getTag() << " sits in the case";
        }
    }
    void placeNumbers() {
        ASSERT_TRUE(untilState(P012::kPlaceNumbers, 4000));
        P012* g = game();
        ASSERT_EQ(g->getNumbers().size(), 5u);
        testsupport::stepMs(driver(), 2000);  // the numbers bounce out to the tray
        for (RZSprite* number : g->getNumbers()) {
            auto* piece = static_cast<engine::Node*>(number->getUserData());
            engine::Node* hole = closeUp()->getSubNode("hole_" + std::to_string(number->getTag()));
            ASSERT_NE(hole, nullptr);
            // The hole blinks while a number is held; the ring around it stays drawn.
            engine::Node* mark = closeUp()->getSubNode("mark_" + std::to_string(number->getTag()));
            ASSERT_NE(mark, nullptr);
            ASSERT_TRUE(testsupport::dragOnto(driver(), number, mark));
            testsupport::stepMs(driver(), 400);
            EXPECT_EQ(number->getParent(), piece) << "number " << number->getTag() << " is back in its part";
        }
        EXPECT_EQ(g->getNumbersPlaced(), 5);
    }
    void chooseDial(int style) {
        ASSERT_TRUE(untilState(P012::kChooseDial, 5000));
        char name[16];
        std::snprintf(name, sizeof name, "style_%02d", style);
        ASSERT_TRUE(
            testsupport::dragOnto(driver(), loft()->getSubNode(name), loft()->getSubNode("dialCollide"), 12));
    }
    // Copies of a dial style out on the loft (dragged or gliding back).
    int draggedCopies() const {
        int n = 0;
        for (engine::Node* child : loft()->getChildren())
            if (child->getLocalZOrder() == 9999) ++n;
        return n;
    }
    // Turns the minute hand round the dial, `stepDegrees` of finger a move (positive anticlockwise,
    // which turns time back), two moves a frame, until `maxMoves` or the game leaves the turning
    // state. Returns the sundry index after each move; `mendAt` gets the minute hand at each mending.
    std::vector<int> turn(float stepDegrees, int maxMoves, std::vector<float>* mendAt = nullptr) {
        P012* g = game();
        std::vector<int> indexes;
        engine::Node* layer = loft()->getSubNode("minute")->getChildByName("layer");
        const engine::Vec2 centre = testsupport::Driver::pointOf(loft()->getSubNode("center"));
        engine::Vec2 start = testsupport::Driver::pointOf(layer);
        const float radius = start.distance(centre);
        float angle = std::atan2(start.y - centre.y, start.x - centre.x);
        driver().touch(engine::EventTouch::EventCode::BEGAN, 0, start);
        driver().step();
        for (int move = 0; move < maxMoves && g->getState() == P012::kTurnTime; ++move) {
            angle += stepDegrees * 3.14159265f / 180.f;
            driver().touch(engine::EventTouch::EventCode::MOVED, 0,
                           centre + engine::Vec2(std::cos(angle), std::sin(angle)) * radius);
            const int before = g->getSundryIndex();
            if (move % 2 == 1) driver().step();
            if (mendAt && g->getSundryIndex() > before) mendAt->push_back(g->getHands().minutes());
            indexes.push_back(g->getSundryIndex());
        }
        driver().touch(engine::EventTouch::EventCode::ENDED, 0,
                       centre + engine::Vec2(std::cos(angle), std::sin(angle)) * radius);
        driver().step();
        return indexes;
    }

    std::unique_ptr<testsupport::GameStage> stage;
    std::unique_ptr<testsupport::TownRoad> road;
    std::unique_ptr<testsupport::RandomStandIn> random;
};
