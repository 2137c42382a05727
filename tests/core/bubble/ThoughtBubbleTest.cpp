/*
 * Drives a ThoughtBubble through a headless engine: frames are stepped by hand, touches are
 * injected, and the tests read back the playing animation, the visibility and the number of
 * clicks. The fixture builds driver, search path, language, scene and map in that order, and each
 * test then hangs its bubbles on the map, which is both their parent layer and their owner. The
 * map's canClick flag is the state the bubbles share, since a press on one turns it off for the
 * others. The tests are built only when MIREL_PACK_DIR is defined, because it is the search path
 * for the art.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/ConfigLanguageSetting.h"
#include "core/bubble/BubbleOwner.h"
#include "core/bubble/ThoughtBubble.h"
#include "core/sound/Common.h"
#include "engine/files/FileUtils.h"
#include "engine/node/Layer.h"
#include "engine/node/Scene.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "skeleton/Skeleton.h"
#include "skeleton/Skin.h"
#include "support/Driver.h"

#ifdef MIREL_PACK_DIR

namespace {

// Stands in for the town map: one switch for every bubble it shows.
class MapStandIn : public engine::Layer, public BubbleOwner {
public:
    // The new map is handed to autorelease, so it must be added to a parent soon; SetUp puts it in
    // the scene at once.
    static MapStandIn* create() {
        auto* map = new MapStandIn();
        map->init();
        map->autorelease();
        return map;
    }
    bool isCanClick() const override { return canClick; }
    void setCanClick(bool on) override { canClick = on; }
    bool canClick = true;
};

class Bubble : public ::testing::Test {
protected:
    // GTEST_SKIP returns from SetUp and the test body is then not run, so without GL map stays
    // null and no test sees it.
    void SetUp() override {
        driver = std::make_unique<testsupport::Driver>();
        if (!driver->ready()) GTEST_SKIP() << "no headless GL";
        engine::FileUtils::getInstance()->addSearchPath(std::string(MIREL_PACK_DIR) + "/", true);
        // Language 1 gives bubbles the skin "zw". A test that wants another language must set it
        // before it creates its bubble.
        ConfigLanguageSetting::instance()->setCurLanguage(1);
        engine::Scene* scene = engine::Scene::create();
        map = MapStandIn::create();
        scene->addChild(map);
        driver->run(scene);
    }
    // Also runs after a skipped SetUp, so nothing here may use map.
    void TearDown() override {
        Common::sound.stopAll();
        driver.reset();
    }

    // A bubble on the map at (600, 300), its press area 140 x 110 above that point.
    ThoughtBubble* addBubble(engine::Vec2 at = engine::Vec2(600.f, 300.f)) {
        ThoughtBubble* bubble = ThoughtBubble::create();
        EXPECT_NE(bubble, nullptr);
        if (!bubble) return nullptr;
        bubble->setPosition(at);
        bubble->setOwner(map);
        // The callback captures the fixture, so no bubble may call it after the fixture is gone;
        // TearDown drops the driver while the fixture still lives.
        bubble->setOnBubbleClick([this](engine::Node* node, void* data) {
            ++clicks;
            clickedNode = node;
            EXPECT_EQ(data, nullptr);
        });
        map->addChild(bubble);
        return bubble;
    }
    // Made, its first idle loop played (now it takes touches) and shown.
    ThoughtBubble* shownBubble(engine::Vec2 at = engine::Vec2(600.f, 300.f)) {
        ThoughtBubble* bubble = addBubble(at);
        if (!bubble) return nullptr;
        driver->step(70);
        bubble->show();
        // Long enough for aniApp to end and aniIdle to take over, which the two checks below rely
        // on.
        driver->step(40);
        EXPECT_TRUE(bubble->isShow());
        EXPECT_EQ(bubble->getBubbleSkeleton()->getAnimationName(0), "aniIdle");
        return bubble;
    }
    static std::string playing(ThoughtBubble* bubble) {
        return bubble->getBubbleSkeleton()->getAnimationName(0);
    }
    // A point 65 above the bubble's position, within the 110 high press area: for a bubble at
    // (600, 300) it is (600, 365).
    static engine::Vec2 inside(ThoughtBubble* b) { return b->getPosition() + engine::Vec2(0.f, 65.f); }

    std::unique_ptr<testsupport::Driver> driver;
    MapStandIn* map = nullptr;
    // One counter for all bubbles of a test; with two bubbles, clickedNode tells which of them
    // called.
    int clicks = 0;
    engine::Node* clickedNode = nullptr;
};

}  // namespace

TEST_F(Bubble, AFreshBubbleIsHiddenAndShowWaitsUntilItTakesTouches) {
    ThoughtBubble* bubble = addBubble();
    ASSERT_NE(bubble, nullptr);
    EXPECT_FALSE(bubble->isVisible());
    EXPECT_EQ(std::string(bubble->getBubbleSkeleton()->getSkeleton()->skin->name), "zw");
    bubble->show();  // the skeleton is still disabled
    EXPECT_FALSE(bubble->isVisible());
    EXPECT_EQ(playing(bubble), "aniIdle");

    driver->step(70);  // the first idle loop completes and enables it
    bubble->show();
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_EQ(playing(bubble), "aniApp");
    driver->step(40);
    EXPECT_EQ(playing(bubble), "aniIdle");

    // isShow() turns false at once, but the node stays visible until aniDisapp has played, so the
    // two are checked at different times.
    bubble->hide();
    EXPECT_FALSE(bubble->isShow());
    EXPECT_EQ(playing(bubble), "aniDisapp");
    driver->step(30);
    EXPECT_FALSE(bubble->isVisible());
}

TEST_F(Bubble, TheEnglishSkinShowsOutsideChinese) {
    // Overrides the language from SetUp. It comes before addBubble() because the skin is read
    // right after creation, with no frame stepped.
    ConfigLanguageSetting::instance()->setCurLanguage(0);
    ThoughtBubble* bubble = addBubble();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(std::string(bubble->getBubbleSkeleton()->getSkeleton()->skin->name), "yw");
}

TEST_F(Bubble, APressAndReleaseInsidePopsItAndTheCallbackRunsOnce) {
    ThoughtBubble* bubble = shownBubble();
    ASSERT_NE(bubble, nullptr);
    driver->touch(testsupport::Driver::TouchCode::BEGAN, 0, inside(bubble));
    driver->step(2);
    EXPECT_EQ(playing(bubble), "aniBig");
    EXPECT_FALSE(map->canClick) << "the press holds every other bubble off";
    // By now aniBig has run out, and the bubble keeps playing aniBigidle for as long as the finger
    // stays down.
    driver->step(20);
    EXPECT_EQ(playing(bubble), "aniBigidle");

    driver->touch(testsupport::Driver::TouchCode::ENDED, 0, inside(bubble));
    driver->step(2);
    EXPECT_EQ(playing(bubble), "aniExplode");
    bubble->show();  // still popping: taking no touches, so it does not appear again
    EXPECT_EQ(playing(bubble), "aniExplode");
    EXPECT_EQ(clicks, 0) << "the game opens when the pop has played";
    // Two routes lead to the callback, so the wait must outlast both: a second call would make the
    // count 2.
    driver->step(120);
    EXPECT_EQ(clicks, 1) << "the pop's timer and its animation's end open the game once between them";
    // The callback receives the bubble's skeleton node, not the bubble itself.
    EXPECT_EQ(clickedNode, bubble->getBubbleSkeleton());
}

TEST_F(Bubble, PressesAreRefusedWhileTheMapSaysNoOrAnotherBubbleIsHeld) {
    // The bubbles stand 600 apart and a press area is only 140 wide, so a touch meant for one
    // can't land on the other.
    ThoughtBubble* first = shownBubble(engine::Vec2(300.f, 300.f));
    ThoughtBubble* second = shownBubble(engine::Vec2(900.f, 300.f));
    ASSERT_TRUE(first && second);

    map->canClick = false;
    driver->tap(inside(first));
    driver->step(60);
    EXPECT_EQ(playing(first), "aniIdle");
    EXPECT_EQ(clicks, 0);

    // A press outside the box is refused as well.
    map->canClick = true;
    // 40 below the bubble's position, while the press area lies above it. The map allows presses
    // again here, so only the place can be the reason for the refusal.
    driver->tap(first->getPosition() + engine::Vec2(0.f, -40.f));
    driver->step(60);
    EXPECT_EQ(playing(first), "aniIdle");
    EXPECT_TRUE(map->canClick);

    // One finger holds the first bubble; a second finger on the other bubble is refused.
    driver->touch(testsupport::Driver::TouchCode::BEGAN, 0, inside(first));
    driver->step(2);
    driver->touch(testsupport::Driver::TouchCode::BEGAN, 1, inside(second));
    driver->step(2);
    EXPECT_EQ(playing(first), "aniBig");
    EXPECT_EQ(playing(second), "aniIdle");
    // The refused finger lifts first. Its release must neither pop the second bubble nor end the
    // first finger's hold.
    driver->touch(testsupport::Driver::TouchCode::ENDED, 1, inside(second));
    driver->touch(testsupport::Driver::TouchCode::ENDED, 0, inside(first));
    driver->step(120);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(clickedNode, first->getBubbleSkeleton());
}

TEST_F(Bubble, SlidingOutOfTheBoxShrinksItBackAndFreesTheMap) {
    ThoughtBubble* bubble = shownBubble();
    ASSERT_NE(bubble, nullptr);
    // Starts at (600, 365) and ends at (900, 365), far outside a box 140 wide, so the finger
    // leaves the box while still down.
    driver->drag(inside(bubble), inside(bubble) + engine::Vec2(300.f, 0.f), 10, 10);
    driver->step(2);
    EXPECT_EQ(playing(bubble), "aniSmall");
    EXPECT_TRUE(map->canClick);
    EXPECT_EQ(bubble->getPosition(), engine::Vec2(600.f, 300.f)) << "the bubble never moves";
    // As long as the wait after a real pop, so a callback that was merely late would be counted
    // too.
    driver->step(120);
    EXPECT_EQ(clicks, 0);
}

TEST_F(Bubble, APopOrderedByTheMapSwellsFirstAndCallsBackOnce) {
    ThoughtBubble* bubble = shownBubble();
    ASSERT_NE(bubble, nullptr);
    // No touch is involved here. isShow() turns false as soon as the pop is ordered, although the
    // swelling is still to be seen.
    bubble->toExplode();
    EXPECT_EQ(playing(bubble), "aniBig");
    EXPECT_FALSE(bubble->isShow());
    driver->step(24);  // aniExplode follows aniBig, mixed in over its last 0.2 s
    EXPECT_EQ(playing(bubble), "aniExplode");
    EXPECT_EQ(clicks, 0);
    driver->step(120);
    EXPECT_EQ(clicks, 1);
}

#endif
