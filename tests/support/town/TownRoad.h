#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/bubble/ThoughtBubble.h"
#include "core/characters/Model.h"
#include "core/day/Building.h"
#include "core/day/Game.h"
#include "core/day/GameManager.h"
#include "core/day/ProgressStore.h"
#include "core/finish/Finish.h"
#include "core/scene/PBase.h"
#include "core/scenes/Loading.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/events/EventTouch.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "host/HeadlessHost.h"
#include "support/Gestures.h"
#include "support/Probe.h"
#include "support/game/GameStage.h"
#include "town/entry/ScreenEntry.h"
#include "town/home/P043.h"
#include "town/map/P000.h"

namespace testsupport {

// The window's frame (and the headless screen) at `size` for the object's life (a 4:3 window crops
// the design's sides under the no-border policy); the frame it found comes back afterwards.
class FrameSize {
public:
    explicit FrameSize(const engine::Size& size)
        : _view(engine::Director::getInstance()->getOpenGLView()),
          _saved(_view ? _view->getFrameSize() : engine::Size()) {
        if (_view && host())
            host()->setScreenSize(static_cast<int>(size.width), static_cast<int>(size.height));
    }
    ~FrameSize() {
        if (_view && host())
            host()->setScreenSize(static_cast<int>(_saved.width), static_cast<int>(_saved.height));
    }
    FrameSize(const FrameSize&) = delete;
    FrameSize& operator=(const FrameSize&) = delete;

private:
    engine::GLView* _view;
    engine::Size _saved;
};

// The finish screen inside a game's "finishDialog" node, or null.
inline Finish* finishIn(engine::Node* dialog) {
    if (!dialog) return nullptr;
    for (engine::Node* child : dialog->getChildren())
        if (auto* finish = dynamic_cast<Finish*>(child)) return finish;
    return nullptr;
}

// The road a child takes through the town, by touches only: the home page's play button, the map
// dragged until a customer stands in view, the tap on its thought bubble, and at the end of a repair
// the bag taken from the finish screen back to the map. For the tests of the town and of every
// repair game (they link the town). Header-only so the kit itself needs no town.
class TownRoad {
public:
    explicit TownRoad(GameStage& stage) : _stage(stage) {
        // Named here so that the linker keeps the registry's source, which registers the screens.
        EXPECT_FALSE(ScreenRegistry::registeredNumbers().empty());
        P000::s_isFirstEnterMap = true;
    }

    Driver& driver() { return _stage.driver(); }
    P000* map() const { return dynamic_cast<P000*>(_stage.screen()); }

    // Before the launch: the stored cooldowns of a player for whom game `g` is overdue and every
    // other game has a day or more to wait, so the next new day offers `g` (the day takes the games
    // with the least cooldown first).
    static void makeDue(GameNumber g) {
        std::vector<int> cds(12, 3);
        if (g >= 1 && g <= 12) cds[static_cast<size_t>(g - 1)] = 0;
        ProgressStore::writeList("gamemanager_current_cd", cds);
    }

    // Launches and steps to the home page.
    ::testing::AssertionResult launchToHome() {
        if (!_stage.launch()) return ::testing::AssertionFailure() << "the game did not launch";
        return _stage.waitForScreen(15, 6000);
    }
    // The play button, once the home page answers touches (half a second after it was made).
    engine::Node* playButton() {
        stepMs(driver(), 600);
        return findIn(_stage.screen(), "okButtonAnim");
    }
    // From the home page to the map through the play button, until the map takes taps.
    ::testing::AssertionResult playToMap() {
        if (!driver().tap(playButton())) return ::testing::AssertionFailure() << "no play button to tap";
        ::testing::AssertionResult shown = _stage.waitForScreen(0);
        if (!shown) return shown;
        return waitForMapTaps();
    }
    // The map has arrived when its taps are on, the glide runs and the phone is back in its corner
    // (on a new day the buttons come in at the end of the morning flight).
    ::testing::AssertionResult waitForMapTaps() {
        // The corner is the window's: a wide window cuts the design's top.
        const float top = driver().visibleWindow().getMaxY();
        ::testing::AssertionResult ready = stepUntil(
            driver(),
            [this, top] {
                P000* m = map();
                return m && !Loading::s_isLoading && m->isCanClick() && m->isScrollEnabled() &&
                       m->getPhoneIcon() && m->getPhoneIcon()->isEnabled() &&
                       m->getPhoneIcon()->getNumberOfRunningActions() == 0 &&
                       m->getPhoneIcon()->getPositionY() > top - 70.f;
            },
            20000);
        driver().step(2);
        return ready;
    }

    // The customer of a game's building on the map and the skeleton of its thought bubble.
    static Model* customerOf(GameNumber g) {
        Game* game = GameManager::getInstance()->getGameByGameNunber(g);
        return game && game->getBuilding() ? game->getBuilding()->getModel() : nullptr;
    }
    static RZSkeletonAnimation* bubbleOf(GameNumber g) {
        Model* model = customerOf(g);
        return model && model->getBubble() ? model->getBubble()->getBubbleSkeleton() : nullptr;
    }

    // Drags the town sideways by `dx` with a finger on the sky, holding still before letting go so
    // the map does not glide on.
    void dragMap(float dx) {
        const float left = engine::Director::getInstance()->getVisibleOrigin().x;
        const float width = engine::Director::getInstance()->getVisibleSize().width;
        const float reach = width * 0.65f;
        dx = std::max(-reach, std::min(reach, dx));
        // Above the houses, from the side the finger moves away from, clear of the corner buttons:
        // a wide window brings the buttons down to this row, and once a sticker is got the phone
        // moves left beside the book icon, so the finger starts left of where the phone can be.
        const engine::Vec2 from(left + (dx > 0 ? width * 0.15f : width * 0.75f), 620.f);
        driver().touch(engine::EventTouch::EventCode::BEGAN, 0, from);
        const int moves = 20;
        for (int i = 1; i <= moves; ++i) {
            driver().touch(engine::EventTouch::EventCode::MOVED, 0, from + engine::Vec2(dx * i / moves, 0));
            driver().step();
        }
        driver().step(3);
        driver().touch(engine::EventTouch::EventCode::ENDED, 0, from + engine::Vec2(dx, 0));
        driver().step(30);
    }
    // Drags the map until `node` stands near the middle of the window, or as near as the town's
    // ends let it come (then well inside the window).
    ::testing::AssertionResult bringIntoView(engine::Node* node) {
        if (!node) return ::testing::AssertionFailure() << "nothing to bring into view";
        const float left = engine::Director::getInstance()->getVisibleOrigin().x;
        const float width = engine::Director::getInstance()->getVisibleSize().width;
        auto worldX = [node] { return node->getParent()->convertToWorldSpace(node->getPosition()).x; };
        for (int tries = 0; tries < 12; ++tries) {
            const float x = worldX();
            const float gap = left + width * 0.5f - x;
            if (std::fabs(gap) < 150.f) return ::testing::AssertionSuccess();
            dragMap(gap);
            // At the town's ends the elastic edge gives a little and springs back.
            const bool stuck = std::fabs(worldX() - x) < 20.f;
            if (stuck && worldX() > left + 150.f && worldX() < left + width - 150.f)
                return ::testing::AssertionSuccess();
        }
        if (worldX() > left + 120.f && worldX() < left + width - 120.f) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << describe(node) << " did not come into view";
    }
    // Taps a skeleton in the middle of its "box" slot, where it takes taps.
    ::testing::AssertionResult tapBox(engine::Node* skeleton) {
        engine::Vec2 at;
        if (!slotWorldCentre(skeleton, "box", at))
            return ::testing::AssertionFailure() << "no \"box\" slot on " << describe(skeleton);
        if (!driver().tap(skeleton, at))
            return ::testing::AssertionFailure() << "the tap on " << describe(skeleton) << " failed";
        return ::testing::AssertionSuccess();
    }

    // Finds a game's customer, drags it into view and taps the thought bubble over it.
    ::testing::AssertionResult tapBubbleOf(GameNumber g) {
        ::testing::AssertionResult seen = bringIntoView(customerOf(g));
        if (!seen) return seen << " (the customer of game " << g << ")";
        RZSkeletonAnimation* bubble = bubbleOf(g);
        ::testing::AssertionResult idle = stepUntil(
            driver(),
            [bubble] {
                return bubble && isShown(bubble) && bubble->isEnabled() && isPlaying(bubble, "aniIdle");
            },
            5000,
            [this, bubble] {
                return (bubble ? describe(bubble) : std::string("no bubble")) + " map x " +
                       std::to_string(map() ? map()->getLayoutX() : 0.f);
            });
        if (!idle) return idle;
        return tapBox(bubble);
    }

    // The whole way in for a game's test: a player for whom game `g` is due launches the game,
    // goes to the map and taps the bubble of `g`; returns once the game is shown. Call before
    // anything else has launched the stage.
    ::testing::AssertionResult openFromMap(GameNumber g) {
        makeDue(g);
        ::testing::AssertionResult step = launchToHome();
        if (!step) return step << " (launch)";
        step = playToMap();
        if (!step) return step << " (to the map)";
        std::vector<GameNumber> offered = map()->getOfferedGames();
        if (std::find(offered.begin(), offered.end(), g) == offered.end())
            return ::testing::AssertionFailure() << "the day does not offer game " << g;
        step = tapBubbleOf(g);
        if (!step) return step;
        step = stepUntil(
            driver(), [] { return Loading::s_isLoading; }, 3000);
        if (!step) return step << " (no change after the bubble of game " << g << ")";
        return _stage.waitForScreen(g);
    }

    // The finish screen over the shown game, once it is there.
    Finish* finishScreen() const {
        PBase* screen = _stage.screen();
        return screen ? finishIn(screen->getChildByName("finishDialog")) : nullptr;
    }
    // The end of a repair: waits for the finish screen and its bag, holds the bag as a child does
    // until it opens, and waits until the map is back and takes taps.
    ::testing::AssertionResult collectAndReturn(int limitMs = 30000) {
        ::testing::AssertionResult step = stepUntil(
            driver(), [this] { return finishScreen() != nullptr; }, limitMs);
        if (!step) return step << " (no finish screen)";
        Finish* finish = finishScreen();
        step = stepUntil(
            driver(), [finish] { return finish->getState() == 4; }, 16000);
        if (!step) return step << " (the bag never waited to be taken)";
        // The hint asks for the rope as well as the bag: both are there for a finger over every game.
        if (!finish->getRope()) return ::testing::AssertionFailure() << "the finish has no rope";
        step = driver().reaches(finish->getRope());
        if (!step) return step << " (the rope)";
        engine::Vec2 sack;
        if (!slotWorldCentre(finish->getBag(), "sack", sack))
            return ::testing::AssertionFailure() << "the bag has no \"sack\" slot";
        if (!hold(driver(), finish->getBag(), sack, 2200))
            return ::testing::AssertionFailure() << "the bag could not be held";
        step = stepUntil(
            driver(), [] { return Loading::s_isLoading; }, 8000);
        if (!step) return step << " (no change after the bag)";
        step = _stage.waitForScreen(0);
        if (!step) return step << " (back to the map)";
        return waitForMapTaps();
    }

private:
    GameStage& _stage;
};

}  // namespace testsupport
