#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/day/Building.h"
#include "core/day/Game.h"
#include "core/day/GameManager.h"
#include "framework/sprites/RZSprite.h"
#include "town/road/RoadFixture.h"

namespace {

using testsupport::stepMs;
using testsupport::stepUntil;

// The hero, the customers and their bubbles outlive every map: what a map bound to them must go
// with it. Run under the address sanitizer these are the crashes random play found.
class MapLifetime : public RoadFixture {
protected:
    void SetUp() override {
        RoadFixture::SetUp();
        if (IsSkipped()) return;
        launchToHome();
        playToMap();
    }
    static float layoutX(engine::Node* node) {
        return node->getParent()->convertToWorldSpace(node->getPosition()).x;
    }
};

// A finished repair frees its game; its customer stays in front of the mended building. Taps on
// the customer and its old bubble on the next map open nothing and reach no freed map or game.
TEST_F(MapLifetime, TheRepairedCustomerAndItsBubbleTakeNoTapForAFreedMap) {
    std::vector<GameNumber> games = map()->getOfferedGames();
    ASSERT_FALSE(games.empty());
    const GameNumber g = games.front();
    Building* building = GameManager::getInstance()->getGameByGameNunber(g)->getBuilding();
    Model* customer = building->getModel();
    ASSERT_NE(customer, nullptr);
    ThoughtBubble* bubble = customer->getBubble();
    openGame(g);
    ASSERT_TRUE(stepUntil(
        driver(), [] { return Loading::s_isLoading; }, 3000));
    ASSERT_TRUE(stage->waitForScreen(g));
    auto* game = dynamic_cast<testsupport::StandInRepairGame*>(stage->screen());
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(driver().tap(game->getFinishButton()));
    ASSERT_TRUE(road->collectAndReturn());
    EXPECT_EQ(building->getGame(), nullptr) << "the freed game is not pointed at";

    ASSERT_NE(customer->getParent(), nullptr) << "the customer waits in front of the mended house";
    bringIntoView(customer);
    stepMs(driver(), 1500);
    EXPECT_FALSE(customer->getOnClick()) << "a served customer opens nothing";
    // A served customer may already be fading away, so the finger lands where it and its old
    // bubble stand rather than on them: a child taps that spot all the same.
    engine::Vec2 at;
    if (testsupport::slotWorldCentre(customer->getSkeleton(), "box", at)) driver().tap(at);
    if (bubble && bubble->getBubbleSkeleton() &&
        testsupport::slotWorldCentre(bubble->getBubbleSkeleton(), "box", at))
        driver().tap(at);
    stepMs(driver(), 3000);
    EXPECT_EQ(stage->screenNumber(), 0);
    EXPECT_FALSE(Loading::s_isLoading) << "nothing was opened";
    EXPECT_TRUE(map()->isCanClick()) << "the map still takes taps";

    // The other customers still open their repairs.
    std::vector<GameNumber> left = map()->getOfferedGames();
    ASSERT_FALSE(left.empty());
    ASSERT_TRUE(road->tapBubbleOf(left.front()));
    EXPECT_TRUE(stage->waitForScreen(left.front()));
}

// The hero stops to eat a treat for two seconds; the map leaves meanwhile (a bubble opens a game).
// Nothing of the old map may stay on the hero to resume on a later screen.
TEST_F(MapLifetime, TheHeroEatingWhenTheMapLeavesKeepsNothingOfIt) {
    P000* m = map();
    GameManager* manager = GameManager::getInstance();
    // A shop that throws treats, and a customer near it whose bubble can be tapped at once.
    Building* shop = nullptr;
    GameNumber g = -1;
    for (int id : {3, 9}) {
        Building* b = manager->getBuildingById(id);
        if (!b || b->isBad()) continue;
        for (GameNumber offered : m->getOfferedGames()) {
            Model* customer = customerOf(offered);
            if (customer && std::fabs(layoutX(customer) - layoutX(b->getBuild())) < 520.f) {
                shop = b;
                g = offered;
            }
        }
        if (shop) break;
    }
    if (!shop) GTEST_SKIP() << "no shop with a customer beside it today";
    bringIntoView(shop->getBuild());
    RZSkeletonAnimation* bubble = bubbleOf(g);
    ASSERT_TRUE(stepUntil(
        driver(),
        [bubble] { return testsupport::isShown(bubble) && testsupport::isPlaying(bubble, "aniIdle"); },
        6000));

    bool eating = false;
    for (int throws = 0; throws < 8 && !eating; ++throws) {
        stepMs(driver(), 1600);  // a shop takes one tap in 1.5 s
        tapBox(shop->getBuild());
        eating = stepUntil(
            driver(), [m] { return !m->isWalkEnabled(); }, 1500);
    }
    if (!eating) GTEST_SKIP() << "the hero never came near a treat";
    tapBox(bubble);
    m->retain();
    bool stillEating = false;
    ASSERT_TRUE(stepUntil(
        driver(),
        [m, &stillEating] {
            stillEating = !m->isWalkEnabled();
            return m->getParent() == nullptr;
        },
        4000));
    m->release();
    Model* hero = manager->getVimsy();
    EXPECT_EQ(hero->getNumberOfRunningActions(), 0) << "the hero keeps an action of the map that went";
    if (!stillEating) std::printf("[ note ] the pause ended before the map left\n");

    ASSERT_TRUE(stage->waitForScreen(g));
    driver().step(10);
    ASSERT_TRUE(driver().tap(stage->screen()->getBackButton()));
    ASSERT_TRUE(stage->waitForScreen(0));
    stepMs(driver(), 3000);
    EXPECT_TRUE(map()->isWalkEnabled()) << "the hero walks on the new map";
}

}  // namespace
