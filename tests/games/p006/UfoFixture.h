#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/day/Building.h"
#include "core/day/EEvent.h"
#include "core/day/GameManager.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/scene/PBase.h"
#include "core/scenes/Loading.h"
#include "engine/director/Director.h"
#include "framework/base/RZBase.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/sprites/RZSprite.h"
#include "games/p006/LightStroke.h"
#include "games/p006/P006.h"
#include "support/Driver.h"
#include "support/Gestures.h"
#include "support/Probe.h"
#include "support/RandomStandIn.h"
#include "support/game/GameStage.h"
#include "support/town/TownRoad.h"

// The game booted on the built pack from an empty store, the UFO opened from the town map's bubble.
// The helpers play each stage with a player's touches only; every point is read from the node tree.
class UfoFixture : public ::testing::Test {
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
    P006* game() const { return dynamic_cast<P006*>(stage->screen()); }
    engine::Node* scene(const std::string& name) const { return game()->getSceneLayout()->getSubNode(name); }
    engine::Node* popup(const std::string& name) const { return game()->getPopupLayout()->getSubNode(name); }
    static engine::Vec2 worldOf(const engine::Node* node) {
        return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                                 : node->getPosition();
    }
    static bool enabled(engine::Node* node) {
        RZBase* base = RZBase::convertToRZBase(node);
        return base && base->isEnabled();
    }
    int gapCount() const {
        int n = 0;
        for (int r = 0; r < P006::kRows; ++r)
            for (int c = 0; c < P006::kColumns; ++c) n += game()->isGap(r, c) ? 1 : 0;
        return n;
    }
    std::string stateText() const {
        if (!game()) return "no UFO";
        return "step " + std::to_string(game()->getStep()) + ", gaps " + std::to_string(gapCount()) +
               ", belt pieces " + std::to_string(game()->getBeltPieces().size()) + ", pictures left " +
               std::to_string(game()->getPictureList().size()) + ", drawing " +
               (game()->getIsDrawLine() ? "on" : "off");
    }
    ::testing::AssertionResult waitFor(const std::function<bool()>& done, int limitMs) {
        return testsupport::stepUntil(driver(), done, limitMs, [this] { return stateText(); });
    }

    void openUfo() {
        ASSERT_TRUE(road->openFromMap(6));
        ASSERT_NE(game(), nullptr);
    }

    // The close-up is up and the belt has brought its first chip.
    void waitForBelt() {
        ASSERT_TRUE(waitFor(
            [this] { return game()->getPopupDialog()->isShown() && !game()->getBeltPieces().empty(); },
            12000));
    }

    // The leftmost place of a gap run in the row that a chip of that size fills, or -1.
    int placeFor(int row, int size) const {
        for (int c = 0; c + size <= P006::kColumns; ++c) {
            bool fits = true;
            for (int k = c; k < c + size; ++k) fits = fits && game()->isGap(row, k);
            if (fits) return c;
        }
        return -1;
    }
    // Where the finger lets a chip go so that its left cell lies over board cell (row, column).
    engine::Vec2 dropPoint(int row, int column, int size) const {
        return worldOf(game()->getBoardCell(row, column)) +
               engine::Vec2(P006::kCellHalfStep * static_cast<float>(size - 1), 0.f);
    }
    // A chip on the belt that fits somewhere and is well inside the window, with its place.
    RZSprite* fittingPiece(int& row, int& column) const {
        for (RZSprite* piece : game()->getBeltPieces()) {
            const int code = static_cast<int>(piece->getUserTag());
            const int size = P006::getTetrisNumber(code);
            row = P006::getColorIndex(code);
            column = placeFor(row, size);
            // Well inside the window: the belt brings chips in from above its top edge.
            const engine::Director* director = engine::Director::getInstance();
            const float bottom = director->getVisibleOrigin().y;
            const float top = bottom + director->getVisibleSize().height;
            const float y = worldOf(piece).y;
            if (column >= 0 && piece->isVisible() && y > std::max(140.f, bottom + 60.f) && y < top - 60.f)
                return piece;
        }
        return nullptr;
    }
    // Drags fitting chips from the belt onto their rows until the board is full.
    void fillBoard() {
        ASSERT_NO_FATAL_FAILURE(waitForBelt());
        for (int guard = 0; guard < 200 && gapCount() > 0; ++guard) {
            int row = 0, column = 0;
            RZSprite* piece = nullptr;
            ASSERT_TRUE(waitFor(
                [&] {
                    return gapCount() == 0 ||
                           (game()->isTakeAllowed() && (piece = fittingPiece(row, column)));
                },
                30000));
            if (!piece) break;
            const int size = P006::getTetrisNumber(static_cast<int>(piece->getUserTag()));
            const int gapsBefore = gapCount();
            ASSERT_TRUE(driver().drag(worldOf(piece), dropPoint(row, column, size), 12, 12));
            ASSERT_TRUE(waitFor([&] { return gapCount() == gapsBefore - size; }, 2000));
            EXPECT_FALSE(game()->isGap(row, column));
        }
        EXPECT_EQ(gapCount(), 0);
    }

    // Drawing is on for the picture now on the screen.
    void waitForDrawing(int limitMs = 12000) {
        ASSERT_TRUE(waitFor([this] { return game()->getIsDrawLine(); }, limitMs));
    }
    // One stroke through the current picture's lights in the given light order, a few moves on
    // each leg, the finger lifted at the end.
    void stroke(const std::vector<int>& order) {
        const int picture = game()->getCurrentPicture();
        std::vector<engine::Vec2> points;
        engine::Vec2 last;
        for (size_t i = 0; i < order.size(); ++i) {
            const int k = order[i];
            const engine::Vec2 p = worldOf(game()->getLight(LightStroke::kLightCells[picture][k][0],
                                                            LightStroke::kLightCells[picture][k][1]));
            if (i > 0)
                for (int s = 1; s < 6; ++s)
                    points.push_back(last + (p - last) * (static_cast<float>(s) / 6.f));
            points.push_back(p);
            last = p;
        }
        ASSERT_TRUE(testsupport::dragPath(driver(), points, 1));
    }
    // The stroke that draws a picture whole.
    static std::vector<int> rightStroke(int picture) {
        if (picture == 1) return {0, 1, 2, 0, 3};
        if (picture == 2 || picture == 5) return {0, 1, 2, 3};
        return {0, 1, 2, 3, 0};
    }
    // Draws the picture on the screen and waits until its rune is in its cup.
    void drawCurrentPicture() {
        ASSERT_NO_FATAL_FAILURE(waitForDrawing());
        const size_t runes = game()->getDoneRunes().size();
        ASSERT_NO_FATAL_FAILURE(stroke(rightStroke(game()->getCurrentPicture())));
        ASSERT_EQ(game()->getDoneRunes().size(), runes) << "the rune forms after the lights blink";
        ASSERT_TRUE(waitFor([&] { return game()->getDoneRunes().size() == runes + 1; }, 3000));
        // No drawing while the rune flies to its cup and the next picture comes up.
        const size_t left = game()->getPictureList().size();
        const int drawn = game()->getCurrentPicture();
        bool drawingWhileFlying = false;
        ASSERT_TRUE(waitFor(
            [&] {
                const bool next = game()->getCurrentPicture() != drawn || left < 4;
                if (!next && game()->getIsDrawLine()) drawingWhileFlying = true;
                return next;
            },
            5000));
        EXPECT_FALSE(drawingWhileFlying);
    }

    std::unique_ptr<testsupport::GameStage> stage;
    std::unique_ptr<testsupport::TownRoad> road;
};
