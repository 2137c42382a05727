#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/characters/Model.h"
#include "core/day/GameManager.h"
#include "core/scene/PBase.h"
#include "core/scenes/Loading.h"
#include "engine/node/Node.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "support/Gestures.h"
#include "support/Probe.h"
#include "support/RandomStandIn.h"
#include "support/game/GameStage.h"
#include "town/dressup/NodeLookup.h"
#include "town/dressup/P030.h"
#include "town/entry/ScreenEntry.h"
#include "town/home/P043.h"
#include "town/map/P000.h"

// The game booted on the built pack up to the home page, then taken into the dress-up room the way
// the map's dress-up exit goes (jump type 7), with the smiley counts a test asks for.
class DressUpFixture : public ::testing::Test {
protected:
    // The window the game is shown in; a suite run at every shape overrides it.
    virtual testsupport::WindowShape window() const { return testsupport::windowShapes().front(); }
    void SetUp() override {
        stage = std::make_unique<testsupport::GameStage>(window());
        if (!stage->ready()) GTEST_SKIP() << "no headless GL";
        // Named here so that the linker keeps the registry's source and the room's entry.
        EXPECT_FALSE(ScreenRegistry::registeredNumbers().empty());
        static volatile PLoader::CreateSceneSelector room = &P030::createSceneNode;
        (void)room;
        P000::s_isFirstEnterMap = true;
        random = std::make_unique<testsupport::RandomStandIn>(17);
        ASSERT_NE(stage->launch(), nullptr);
        ASSERT_TRUE(stage->waitForScreen(15, 6000));
    }
    void TearDown() override {
        stage.reset();
        random.reset();
    }

    // Smileys in all and those still to be presented by the reward popup, then into the room.
    void enterRoom(int total = 0, int current = 0) {
        GameManager* manager = GameManager::getInstance();
        manager->setSmileyCount(total);
        manager->setSmileyCountWithCurrent(current);
        manager->setJumpType(7);
        Loading::gotoScene(14, nullptr);
        ASSERT_TRUE(stage->waitForScreen(14));
        ASSERT_TRUE(settle());
    }

    testsupport::Driver& driver() { return stage->driver(); }
    P030* room() const { return dynamic_cast<P030*>(stage->screen()); }
    engine::Node* node(const std::string& path) { return testsupport::findIn(room(), path); }
    engine::Node* page(int part) { return node("bookLayer/paper_0" + std::to_string(part + 1)); }
    engine::Node* inPage(int part, const std::string& name) {
        return NodeLookup::findBelow(page(part), name);
    }
    // What shows at item n's place: the item, or its placeholder while it is worn.
    engine::Node* item(int part, int n) {
        return shownNamed(inPage(part, "clothLayer"), "cloth_0" + std::to_string(n + 1));
    }
    engine::Node* phoneRoom() { return node("phoneLayer/paper_05"); }
    engine::Node* inPhone(const std::string& name) { return NodeLookup::findBelow(phoneRoom(), name); }
    engine::Node* hero() { return room()->getHero()->getSkeleton(); }
    // Where the hero stands on screen: from his feet up, as wide as he is drawn.
    engine::Rect heroArea() {
        const engine::Vec2 feet = hero()->convertToWorldSpace(engine::Vec2::ZERO);
        return engine::Rect(feet.x - 100.f, feet.y, 200.f, 400.f);
    }

    // The shown node with that name in `layer` (a worn item's placeholder stands where it stood).
    engine::Node* shownNamed(engine::Node* layer, const std::string& name) {
        if (!layer) return nullptr;
        for (engine::Node* child : layer->getChildren())
            if (child->getName() == name && testsupport::isShown(child)) return child;
        return nullptr;
    }

    // Steps until every slide has ended and the room takes touches again.
    ::testing::AssertionResult settle(int limitMs = 4000) {
        testsupport::stepMs(driver(), 100);
        return testsupport::stepUntil(
            driver(), [this] { return room() && room()->isTouchEnabled(); }, limitMs,
            [this] { return room() ? "the room ignores touches" : "no room"; });
    }
    // Some time for slides that do not block touches (the phone, the pendant's swing).
    void wait(int ms) { testsupport::stepMs(driver(), ms); }

    bool openPage(int part) {
        if (!driver().tap(inPage(part, "label"))) return false;
        return settle() && room()->getOpenPage() == part;
    }

    std::unique_ptr<testsupport::RandomStandIn> random;
    std::unique_ptr<testsupport::GameStage> stage;
};
