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
#include "core/dialogs/TQModalDialogEx.h"
#include "core/kit/Interaction.h"
#include "core/scene/PBase.h"
#include "core/scenes/Loading.h"
#include "engine/director/Director.h"
#include "engine/events/EventTouch.h"
#include "framework/base/RZBase.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "games/p007/P007.h"
#include "support/Driver.h"
#include "support/Gestures.h"
#include "support/Probe.h"
#include "support/RandomStandIn.h"
#include "support/game/GameStage.h"
#include "support/town/TownRoad.h"

// The game booted on the built pack from an empty store, the smoothie machine opened from the town
// map. The helpers play each stage with a player's touches only: every point is read from the node
// tree, and a carried piece is steered by where it is seen to hang under the finger.
class SmoothieFixture : public ::testing::Test {
protected:
    using Code = testsupport::Driver::TouchCode;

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
    P007* game() const { return dynamic_cast<P007*>(stage->screen()); }
    RZLayerJson* layout() const { return game()->getSceneLayout(); }
    engine::Node* scene(const std::string& name) const { return layout()->getSubNode(name); }
    engine::Node* sceneIn(engine::Node* parent, const std::string& name) const {
        return layout()->getSubNodeIn(parent, name);
    }
    engine::Node* popup(const std::string& name) const { return game()->getPopupLayout()->getSubNode(name); }
    static std::string numbered(const char* format, int n) {
        char text[48];
        std::snprintf(text, sizeof text, format, n);
        return text;
    }
    static engine::Vec2 worldOf(const engine::Node* node) {
        return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                                 : node->getPosition();
    }
    static bool enabled(engine::Node* node) {
        RZBase* base = RZBase::convertToRZBase(node);
        return base && base->isEnabled();
    }
    static float userTag(engine::Node* node) {
        RZBase* base = RZBase::convertToRZBase(node);
        return base ? base->getUserTag() : -99.f;
    }
    std::string stepText() const {
        return game() ? "step " + std::to_string(game()->getStep()) : "no smoothie machine";
    }
    ::testing::AssertionResult waitForStep(int step, int limitMs = 12000) {
        return testsupport::stepUntil(
            driver(), [this, step] { return game() && game()->getStep() == step; }, limitMs,
            [this] { return stepText(); });
    }
    ::testing::AssertionResult waitFor(const std::function<bool()>& done, int limitMs = 6000) {
        return testsupport::stepUntil(driver(), done, limitMs, [this] { return stepText(); });
    }
    bool blockerUp() const { return game()->getTouchBlocker()->isVisible(); }
    // Nothing runs on the node but a hint (a waiting or running pulse, which a touch stops).
    static bool settled(engine::Node* node) {
        const int hints = (node->getActionByTag(Interaction::kTagTipWaiting) ? 1 : 0) +
                          (node->getActionByTag(Interaction::kTagTipPulse) ? 1 : 0);
        return node->getNumberOfRunningActions() <= hints;
    }

    void openSmoothie() {
        ASSERT_TRUE(road->openFromMap(P007::kGameNumber));
        ASSERT_NE(game(), nullptr);
    }

    // A finger put down on `grab`, moved towards the goal, held until what it lifted has settled
    // under it, steered so that `carried` sits on `goal` (world), and lifted.
    void carry(engine::Node* grab, engine::Node* carried, engine::Vec2 goal, int settleFrames = 40) {
        engine::Vec2 finger = testsupport::Driver::pointOf(grab);
        driver().touch(Code::BEGAN, 0, finger);
        driver().step(2);
        const engine::Vec2 start = finger;
        const engine::Vec2 towards = goal + (start - worldOf(carried));
        for (int i = 1; i <= 12; ++i) {
            finger = start + (towards - start) * (static_cast<float>(i) / 12.f);
            driver().touch(Code::MOVED, 0, finger);
            driver().step(1);
        }
        driver().step(settleFrames);
        for (int i = 0; i < 4; ++i) {
            finger = finger + (goal - worldOf(carried));
            driver().touch(Code::MOVED, 0, finger);
            driver().step(2);
        }
        driver().touch(Code::ENDED, 0, finger);
        driver().step(1);
    }

    // ---- Stage helpers

    // The key that fits the first keyhole left, carried into it until its copy has gone.
    void insertRightKey() {
        ASSERT_FALSE(game()->getKeyholes().empty());
        RZSprite* keyhole = game()->getKeyholes().front();
        RZSprite* key = nullptr;
        for (RZSprite* k : game()->getKeys())
            if (k->getTag() == keyhole->getTag()) key = k;
        ASSERT_NE(key, nullptr);
        ASSERT_TRUE(waitFor(
            [this, key] { return enabled(key) && key->isVisible() && settled(key) && !blockerUp(); }));
        const size_t before = game()->getKeyholes().size();
        carry(key, sceneIn(key, "trigger"), worldOf(keyhole));
        EXPECT_EQ(game()->getKeyholes().size(), before - 1) << "the key went into its keyhole";
    }

    // Every wanted key in; the caps fly off and the old gears out, then the close-up.
    void playKeys() {
        ASSERT_TRUE(waitForStep(P007::kKeys));
        for (int n = 0; n < 3; ++n) ASSERT_NO_FATAL_FAILURE(insertRightKey());
        ASSERT_TRUE(waitForStep(P007::kGearParts, 12000));
    }

    // One close-up round: each part carried onto its own seat.
    void playRound() {
        const int round = game()->getRound();
        std::vector<RZSprite*> parts = game()->getParts();
        for (RZSprite* part : parts) {
            ASSERT_TRUE(
                waitFor([this, part] { return enabled(part) && settled(part) && !blockerUp(); }, 8000));
            carry(part, part, worldOf(static_cast<engine::Node*>(part->getUserData())), 10);
            ASSERT_TRUE(
                waitFor([part] { return !enabled(part) && part->getNumberOfRunningActions() == 0; }, 2000))
                << "part " << part->getName() << " landed";
        }
        EXPECT_EQ(game()->getPartsPlaced(), 5);
        if (round < 2) {
            ASSERT_TRUE(waitFor([this, round] { return game()->getRound() == round + 1; }, 6000));
        }
    }

    void playGearParts() {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE("round " + std::to_string(round + 1));
            ASSERT_NO_FATAL_FAILURE(playRound());
        }
        ASSERT_TRUE(waitForStep(P007::kGears, 8000));
    }

    // The four new gears of the compartment being filled, each onto its own seat.
    void fillCompartment(int index) {
        ASSERT_TRUE(waitFor([this, index] { return game()->getGearLayerIndex() == index; }, 8000));
        std::vector<RZSprite*> gears = game()->getCurrentGears();
        ASSERT_EQ(gears.size(), 4u);
        for (RZSprite* gear : gears) {
            ASSERT_TRUE(
                waitFor([this, gear] { return gear->isVisible() && settled(gear) && !blockerUp(); }, 8000));
            carry(gear, gear, worldOf(static_cast<engine::Node*>(gear->getUserData())), 10);
            ASSERT_TRUE(waitFor([gear] { return !enabled(gear); }, 2000)) << gear->getName() << " landed";
        }
    }

    void playGears() {
        for (int index = 0; index < 3; ++index) {
            SCOPED_TRACE("compartment " + std::to_string(index + 1));
            ASSERT_NO_FATAL_FAILURE(fillCompartment(index));
        }
    }

    void highFive() {
        Model* hero = game()->getFiveHero();
        ASSERT_NE(hero, nullptr);
        RZSkeletonAnimation* skeleton = hero->getSkeleton();
        ASSERT_TRUE(waitFor(
            [hero, skeleton] {
                return testsupport::isShown(hero) && testsupport::isPlaying(skeleton, "aniFiveidle");
            },
            14000));
        ASSERT_TRUE(testsupport::highFive(driver(), skeleton));
        ASSERT_TRUE(waitForStep(P007::kDrinks, 10000));
    }

    RZSkeletonAnimation* shelfCup() const {
        for (engine::Node* child : scene("cupLayer")->getChildren())
            if (child->getName() == "cup" && userTag(child) == 0.f && enabled(child))
                return dynamic_cast<RZSkeletonAnimation*>(child);
        return nullptr;
    }
    RZSprite* shelfStraw() const {
        for (engine::Node* child : scene("sukerLayer")->getChildren())
            if (child->getName() == "suker" && userTag(child) == 0.f && enabled(child))
                return dynamic_cast<RZSprite*>(child);
        return nullptr;
    }

    // The shelf cup carried into slot `slot` (0..2) until its smoothie is made.
    RZSkeletonAnimation* makeDrink(int slot) {
        RZSkeletonAnimation* cup = nullptr;
        EXPECT_TRUE(waitFor([this, &cup] {
            cup = shelfCup();
            return cup && settled(cup) && !blockerUp();
        }));
        if (!cup) return nullptr;
        engine::Node* place = game()->getSlots()[static_cast<size_t>(slot)];
        const size_t made = game()->getMadeCups().size();
        carry(cup, cup, worldOf(place->getChildByName("cup")), 10);
        EXPECT_TRUE(waitFor([this, made] { return game()->getMadeCups().size() == made + 1; }, 3000));
        return cup;
    }

    // A straw of the shelf's colour into a made cup.
    void addStraw(RZSkeletonAnimation* cup) {
        RZSprite* straw = nullptr;
        ASSERT_TRUE(waitFor([this, &straw] {
            straw = shelfStraw();
            return straw && settled(straw);
        }));
        engine::Node* preview =
            cup->getChildByName("suker")->getChildByName(numbered("suker_%02d", straw->getTag()));
        ASSERT_NE(preview, nullptr);
        carry(straw, straw, worldOf(preview), 10);
        driver().step(12);
    }

    // A made cup carried up until the hand is inside its top.
    void handOver(RZSkeletonAnimation* cup) {
        RZSprite* hand = game()->getHand();
        ASSERT_TRUE(
            waitFor([hand] { return enabled(hand) && hand->getNumberOfRunningActions() == 0; }, 4000));
        engine::Node* con = cup->getChildByName("con");
        ASSERT_NE(con, nullptr);
        const engine::Vec2 conMiddle =
            testsupport::worldRect(con).origin + engine::Vec2(testsupport::worldRect(con).size.width / 2.f,
                                                              testsupport::worldRect(con).size.height / 2.f);
        const engine::Vec2 offset = worldOf(cup) - conMiddle;
        carry(cup, cup, worldOf(hand) + offset, 10);
    }

    std::unique_ptr<testsupport::GameStage> stage;
    std::unique_ptr<testsupport::TownRoad> road;
};
