/*
 * Drives the kitchen game through a headless stage: the fixture opens the kitchen from the map,
 * then plays the pipes or the ice box by sending one finger's touches and stepping frames until
 * the game's state changes. Each ice box helper first waits for its own step number, 1 to 5, so
 * they have to be called in that order, after the close-up is open. The touch helpers share the
 * last finger point, which is where the finger is lifted. Many helpers use fatal assertions, which
 * return only from the helper itself, so a caller has to wrap them in ASSERT_NO_FATAL_FAILURE to
 * stop as well.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/characters/Model.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/hand/VimsyHand.h"
#include "core/scene/PBase.h"
#include "engine/director/Director.h"
#include "framework/base/RZBase.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "games/p010/ConduitPath.h"
#include "games/p010/P010.h"
#include "support/Driver.h"
#include "support/Gestures.h"
#include "support/Probe.h"
#include "support/RandomStandIn.h"
#include "support/game/GameStage.h"
#include "support/town/TownRoad.h"

// The game booted on the built pack from an empty store, the kitchen opened from the town map.
// Helpers play each stage with a player's touches only: every point is read from the node tree, and
// the pipe solver only reads the pieces' kinds and turns, as a player sees them.
class KitchenFixture : public ::testing::Test {
protected:
    using TouchCode = testsupport::Driver::TouchCode;

    // The window the game is shown in; a suite run at every shape returns its parameter.
    virtual testsupport::WindowShape shape() const { return testsupport::windowShapes().front(); }
    // Compares widths only, so the first entry of windowShapes() has to be the design size and no
    // other shape may share its width.
    bool atDesignShape() const { return shape().width == testsupport::windowShapes().front().width; }
    // shape() is virtual, so it is asked here and not in a constructor, where an override would
    // not be reached yet. A skip returns before the road is made, and TearDown still runs
    // afterwards.
    void SetUp() override {
        stage = std::make_unique<testsupport::GameStage>(shape());
        if (!stage->ready()) GTEST_SKIP() << "no headless GL";
        road = std::make_unique<testsupport::TownRoad>(*stage);
    }
    void TearDown() override {
        // A test that stops between down() and up() leaves the finger on the glass; it is lifted
        // while the stage still exists. The road was built on the stage, so it goes first, and
        // resetting it when it is null after a skip does nothing.
        if (fingerDown) driver().touch(TouchCode::ENDED, 0, lastPoint);
        road.reset();
        stage.reset();
    }

    testsupport::Driver& driver() { return stage->driver(); }
    // Null whenever another screen is up, such as the map. The three lookups below do not check
    // for that, so they need the kitchen to be open.
    P010* game() const { return dynamic_cast<P010*>(stage->screen()); }
    engine::Node* kitchen(const std::string& name) const {
        return game()->getSceneLayout()->getSubNode(name);
    }
    engine::Node* pipes(const std::string& name) const {
        return game()->getConduitLayout()->getSubNode(name);
    }
    engine::Node* icebox(const std::string& name) const {
        return game()->getIceboxLayout()->getSubNode(name);
    }
    static engine::Vec2 worldOf(const engine::Node* node) {
        // A node's position is given in its parent's space, so the parent does the conversion; a
        // node without a parent is already in world space.
        return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                                 : node->getPosition();
    }
    static bool enabled(engine::Node* node) {
        RZBase* base = RZBase::convertToRZBase(node);
        return base && base->isEnabled();
    }
    std::string where() const {
        if (!game()) return "no kitchen";
        return "sub-scene " + std::to_string(game()->getSubScene()) + ", ice box step " +
               std::to_string(game()->getIceboxStep()) + ", pipes " +
               (game()->isPipesDone() ? "done" : "open") + ", ice box " +
               (game()->isIceboxDone() ? "done" : "open");
    }
    ::testing::AssertionResult until(const std::function<bool()>& done, int limitMs) {
        // The state goes in as a callback, not a finished string, so the text can tell where the
        // game stood when it is asked for and not when the wait began.
        return testsupport::stepUntil(driver(), done, limitMs, [this] { return where(); });
    }
    void progress(const char* what) const {
        std::fprintf(stderr, "[kitchen] %s: %s\n", what, where().c_str());
    }
    ::testing::AssertionResult waitForStep(int step, int limitMs = 10000) {
        return until(
            [this, step] {
                // The sub-scene is checked along with the step, so a matching step number outside
                // the ice box close-up does not end the wait.
                return game() && game()->getSubScene() == P010::kIcebox && game()->getIceboxStep() == step;
            },
            limitMs);
    }

    // ---- Fingers, one at a time, and only where the window shows the design
    engine::Rect window() const { return stage->driver().visibleWindow(); }
    ::testing::AssertionResult inWindow(engine::Vec2 p) const {
        const engine::Rect r = window();
        if (r.containsPoint(p)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "(" << p.x << ", " << p.y << ") lies outside the window (" << r.getMinX() << ".."
               << r.getMaxX() << ", " << r.getMinY() << ".." << r.getMaxY() << ")";
    }
    // A point outside the window is recorded as a failure but the touch is still sent, so the
    // finger's state stays paired with the later up().
    void down(engine::Vec2 p) {
        EXPECT_TRUE(inWindow(p));
        driver().touch(TouchCode::BEGAN, 0, p);
        driver().step();
        fingerDown = true;
        lastPoint = p;
    }
    void moveTo(engine::Vec2 p, int frames = 1) {
        EXPECT_TRUE(inWindow(p));
        driver().touch(TouchCode::MOVED, 0, p);
        driver().step(frames);
        lastPoint = p;
    }
    void up() {
        driver().touch(TouchCode::ENDED, 0, lastPoint);
        driver().step();
        fingerDown = false;
    }
    // Down, a straight glide to `to` in `moves` moves, and up.
    void glide(engine::Vec2 from, engine::Vec2 to, int moves = 12) {
        // The cast keeps the division from being done in whole numbers, which would give 0 until
        // the last move. With 12 moves over 60 units the finger advances 5 at a time and ends
        // exactly on `to`.
        down(from);
        for (int i = 1; i <= moves; ++i) moveTo(from + (to - from) * (static_cast<float>(i) / moves));
        up();
    }

    // A tap on the middle of a skeleton's slot: the picture a player sees there.
    void tapSkeleton(engine::Node* skeleton, const std::string& slot) {
        engine::Vec2 point;
        ASSERT_TRUE(testsupport::slotWorldCentre(skeleton, slot, point)) << testsupport::describe(skeleton);
        ASSERT_TRUE(inWindow(point)) << testsupport::describe(skeleton);
        ASSERT_TRUE(driver().tap(point));
    }

    // ---- The kitchen
    void openKitchen() {
        ASSERT_TRUE(road->openFromMap(10));
        // Later helpers dereference game() unchecked, so a wrong screen has to stop the test here.
        ASSERT_NE(game(), nullptr);
    }
    // Taps a bubble once the opening has made it tappable, and waits for the close-up to be there.
    void openCloseUp(const char* bubble, int subScene) {
        engine::Node* node = kitchen(bubble);
        ASSERT_TRUE(until(
            [this, node] {
                // The bubble alone is not enough: another sub-scene may be in front, or finger 0
                // may still be down from an earlier gesture.
                return game()->getSubScene() == P010::kKitchen && enabled(node) && node->isVisible() &&
                       !driver().isFingerDown(0);
            },
            12000));
        ASSERT_NO_FATAL_FAILURE(tapSkeleton(node, "mark"));
        // Checked with no wait, since the sub-scene has to change with the tap itself; the dialog
        // takes longer to appear and gets its own wait below.
        ASSERT_EQ(game()->getSubScene(), subScene);
        TQModalDialogEx* host = subScene == P010::kPipes ? game()->getConduitHost() : game()->getIceboxHost();
        ASSERT_TRUE(until([host] { return host->isShown(); }, 4000));
    }
    void highFive() {
        Model* hero = game()->getFiveHero();
        ASSERT_NE(hero, nullptr);
        RZSkeletonAnimation* skeleton = hero->getSkeleton();
        ASSERT_NE(skeleton, nullptr);
        ASSERT_TRUE(until(
            [hero, skeleton] {
                return testsupport::isShown(hero) && testsupport::isPlaying(skeleton, "aniFiveidle");
            },
            14000));
        // The qualifier is needed because this method hides the free function of the same name.
        // The gesture is made only once the hero is shown in the idle pose that awaits it.
        ASSERT_TRUE(testsupport::highFive(driver(), skeleton));
    }
    void backInKitchen() {
        ASSERT_TRUE(until(
            [this] {
                return game()->getSubScene() == P010::kKitchen && game()->getSceneLayout()->isVisible();
            },
            8000));
    }

    // ---- Pipes
    // The rotations that lead the water from the inlet to the outlet, found over the pieces as they lie.
    bool solvePipes(std::vector<std::pair<ConduitPath*, int>>& plan) const {
        // Cells on the current path. Each is used at most once, which ends loops and keeps one
        // piece from being given two different turns in the plan.
        std::set<ConduitPath*> seen;
        // Depth-first search: `moving` is the direction in which the water enters the cell.
        // Directions index the step tables: 0 is column - 1, 1 is row - 1, 2 is column + 1 and 3
        // is row + 1. The end piece counts only when entered with direction 2.
        std::function<bool(int, int, int)> walk = [&](int row, int column, int moving) -> bool {
            ConduitPath* cell = game()->cellAt(row, column);
            if (!cell) return false;
            if (cell->getNodeType() == ConduitPath::kEnd) return moving == 2;
            if (cell->getNodeType() != ConduitPath::kUsable || seen.count(cell)) return false;
            seen.insert(cell);
            // All four turns are tried, whatever the piece's present one. A turn fits if one
            // opening faces back to where the water came from; every other opening is then a
            // possible way out.
            for (int r = 0; r < 4; ++r) {
                std::vector<int> open = ConduitPath::openingsOf(cell->getConduitType(), r);
                bool entry = false;
                for (int d : open) entry = entry || d == ConduitPath::reverse(moving);
                if (!entry) continue;
                for (int d : open) {
                    if (d == ConduitPath::reverse(moving)) continue;
                    static const int kRow[4] = {0, -1, 0, 1}, kColumn[4] = {-1, 0, 1, 0};
                    plan.push_back({cell, r});
                    if (walk(row + kRow[d], column + kColumn[d], d)) return true;
                    // Undoes the push after a dead end, so a successful plan runs from inlet to
                    // outlet in order and a failed search leaves it empty.
                    plan.pop_back();
                }
            }
            // Frees the cell again, since a different route may still pass through it.
            seen.erase(cell);
            return false;
        };
        plan.clear();
        // The search starts at row 1, column 1, with the water arriving in direction 3.
        return walk(1, 1, 3);
    }
    // Counts the taps to reach `target`, each tap adding one to the rotation. Adding 4 keeps the
    // remainder from going negative: from 3 to 0 it is (0 - 3 + 4) % 4 = 1. A straight piece looks
    // the same after two turns, so from 0 to 3 it needs 7 % 2 = 1 tap, and a cross needs none.
    static int tapsFor(const ConduitPath* cell, int target) {
        switch (cell->getConduitType()) {
            case ConduitPath::kCross:
                return 0;
            case ConduitPath::kStraight:
                return (target - cell->getConduitRotation() + 4) % 2;
            default:
                return (target - cell->getConduitRotation() + 4) % 4;
        }
    }
    // Taps each piece of a solution round until the pipes join; returns the taps made.
    int joinPipes() {
        std::vector<std::pair<ConduitPath*, int>> plan;
        EXPECT_TRUE(solvePipes(plan)) << "the pipes can be joined";
        int taps = 0;
        for (auto& [cell, target] : plan) {
            // The count is taken once, before the piece is touched. The pipes may join before the
            // whole plan is played, and no piece is turned after that.
            for (int n = tapsFor(cell, target); n > 0 && !game()->isPipesDone(); --n) {
                EXPECT_TRUE(driver().tap(cell->getConduit()));
                ++taps;
                testsupport::stepMs(driver(), 550);
            }
        }
        return taps;
    }
    // A finger round the valve's centre, clockwise, `degrees` of finger turn in 10° moves.
    void turnValve(float degrees) {
        engine::Node* valve = pipes("valve");
        const engine::Vec2 centre = worldOf(valve);
        engine::Node* parent = valve->getParent();
        // Measures 100 units of the parent's space in world units, so that the circle below keeps
        // a radius of 60 in the valve's own surroundings at any window scale.
        const float scale = parent->convertToWorldSpace(engine::Vec2(100.f, 0.f))
                                .distance(parent->convertToWorldSpace(engine::Vec2::ZERO)) /
                            100.f;
        const float radius = 60.f * scale;
        auto at = [&](float a) {
            const float rad = -a * 3.14159265f / 180.f;  // clockwise from the right
            return centre + engine::Vec2(std::cos(rad), std::sin(rad)) * radius;
        };
        down(at(0.f));
        // Small moves let the game follow the turn. The loop ends early once the valve is
        // disabled; a valve that was disabled from the start gets a single 10° move.
        for (float a = 10.f; a <= degrees && fingerDown; a += 10.f) {
            moveTo(at(a));
            if (!enabled(valve)) break;
        }
        up();
    }

    // ---- Ice box
    // Waits until the hand has brought the tool and gone.
    void waitForTool(engine::Node* tool) {
        VimsyHand* hand = game()->getToolHand();
        // Checking which tool the hand holds keeps a tool from an earlier step from ending the
        // wait.
        ASSERT_TRUE(until([hand, tool] { return hand->getToolNode() == tool && tool->isVisible(); }, 6000));
        // The hand slides in with it and waits for the finger.
        testsupport::stepMs(driver(), 1500);
    }
    void hammerIce() {
        progress("hammer");
        ASSERT_TRUE(waitForStep(1));
        engine::Node* hammer = icebox("hammer");
        ASSERT_NO_FATAL_FAILURE(waitForTool(hammer));
        engine::Vec2 head;
        ASSERT_TRUE(testsupport::slotWorldCentre(hammer, "head", head));
        const engine::Vec2 ice = worldOf(icebox("ice_01"));
        down(head);
        // The hammer is gripped by its head, so the finger can aim at the ice itself with no
        // offset.
        for (int i = 1; i <= 10; ++i) moveTo(head + (ice - head) * (i / 10.f));
        // Rocks the finger 6 units to either side until six hits are counted. After 400 moves it
        // gives up without failing, so the caller has to check the count.
        for (int i = 0; i < 400 && game()->getHitCount() < 6; ++i)
            moveTo(ice + engine::Vec2(i % 2 ? 6.f : -6.f, 0.f), 2);
        up();
        progress("hammered");
    }
    // Down on the point, a glide to `to`, a moment still there for the node to catch up, and up.
    void carry(engine::Vec2 from, engine::Vec2 to, int moves = 12) {
        down(from);
        for (int i = 1; i <= moves; ++i) moveTo(from + (to - from) * (static_cast<float>(i) / moves));
        driver().step(12);
        up();
    }
    void gatherFoods() {
        progress("foods");
        ASSERT_TRUE(waitForStep(2, 12000));
        testsupport::stepMs(driver(), 800);
        engine::Node* basket = icebox("basket_con");
        // The front food is read afresh on each round because a delivered one leaves the list. A
        // missed drop fails at once and is not tried again: with 9 on the floor, the first carry
        // has to leave 8.
        for (int n = 0; n < 9 && !game()->getFloorFoods().empty(); ++n) {
            engine::Node* food = game()->getFloorFoods().front();
            const size_t before = game()->getFloorFoods().size();
            carry(testsupport::Driver::pointOf(food), testsupport::Driver::pointOf(basket));
            ASSERT_EQ(game()->getFloorFoods().size(), before - 1) << "food " << n << " went into the basket";
            testsupport::stepMs(driver(), 300);
        }
    }
    // Holds the drier with its blowing zone over each frosted area until that area is clean.
    void dryFrost() {
        progress("drier");
        ASSERT_TRUE(waitForStep(3, 8000));
        engine::Node* drier = icebox("drier");
        ASSERT_NO_FATAL_FAILURE(waitForTool(drier));
        // The order matters: an area's index here is the record number passed to isFrostDone().
        const char* areas[3] = {"frost_door", "frost_up", "frost_down"};
        for (int record = 0; record < 3; ++record) {
            engine::Vec2 grip;
            ASSERT_TRUE(testsupport::slotWorldCentre(drier, "body", grip));
            engine::Node* zone = icebox("frost_layer");
            const engine::Vec2 zoneCentre = testsupport::Driver::pointOf(zone);
            const engine::Vec2 target = testsupport::Driver::pointOf(icebox(areas[record]));
            // The finger holds the body but the blowing zone has to reach the frost, so the finger
            // moves by the zone's distance to it. With the grip at (400, 300), the zone at (340,
            // 360) and the frost at (200, 500), the finger goes to (260, 440).
            const engine::Vec2 to = grip + (target - zoneCentre);
            down(grip);
            for (int i = 1; i <= 10; ++i) moveTo(grip + (to - grip) * (i / 10.f));
            for (int i = 0; i < 600 && !game()->isFrostDone(record); ++i)
                moveTo(to + engine::Vec2(0.f, i % 2 ? 2.f : -2.f), 1);
            up();
            EXPECT_TRUE(game()->isFrostDone(record)) << areas[record];
            progress(areas[record]);
            // The expectation above does not stop the helper, so this return keeps the next areas
            // from being tried after a failure.
            if (!game()->isFrostDone(record)) return;
        }
    }
    void wipeDrops() {
        progress("towel");
        ASSERT_TRUE(waitForStep(4, 8000));
        engine::Node* towel = icebox("towel");
        ASSERT_NO_FATAL_FAILURE(waitForTool(towel));
        engine::Vec2 at = testsupport::Driver::pointOf(towel);
        down(at);
        // One touch wipes all the drops: the finger stays down and glides from each spot to the
        // next. A drop's tag turns from 0 to 1 when it is wiped, which ends the rubbing early.
        for (engine::Node* drop : game()->getDrops()) {
            const engine::Vec2 spot = testsupport::Driver::pointOf(drop);
            for (int i = 1; i <= 6; ++i) moveTo(at + (spot - at) * (i / 6.f));
            at = spot;
            for (int i = 0; i < 60 && drop->getTag() == 0; ++i)
                moveTo(spot + engine::Vec2(i % 2 ? 4.f : -4.f, 0.f));
            EXPECT_EQ(drop->getTag(), 1) << testsupport::describe(drop);
            // Leaves the loop but not the helper, so the finger is still lifted.
            if (drop->getTag() != 1) break;
        }
        up();
    }
    void fillShelf(int foods) {
        progress("shelf");
        ASSERT_TRUE(waitForStep(5, 8000));
        for (int n = 0; n < foods; ++n) {
            // The offered food can be null between two offers, so it is tested before its enabled
            // state.
            ASSERT_TRUE(
                until([this] { return game()->getOfferedFood() && enabled(game()->getOfferedFood()); }, 8000))
                << "food " << n;
            engine::Node* food = game()->getOfferedFood();
            engine::Node* place = nullptr;
            // Takes the first place whose tag is 0, meaning free; if none is left, the assertion
            // below stops the helper.
            for (engine::Node* p : game()->getShelfPlaces())
                if (p->getTag() == 0) {
                    place = p;
                    break;
                }
            ASSERT_NE(place, nullptr);
            const int before = game()->getShelfCount();
            carry(testsupport::Driver::pointOf(food), testsupport::Driver::pointOf(place));
            // The count may rise some time after the finger is lifted, so it is waited for and not
            // read at once.
            ASSERT_TRUE(until([this, before] { return game()->getShelfCount() == before + 1; }, 3000))
                << "food " << n;
        }
    }

    // Declared before the road, which was built on it, so that the road is also destroyed first if
    // members go by default order.
    std::unique_ptr<testsupport::GameStage> stage;
    std::unique_ptr<testsupport::TownRoad> road;
    bool fingerDown = false;
    engine::Vec2 lastPoint;
};
