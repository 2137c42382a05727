/*
 * Runs whole scene changes through Loading and checks the overlay, the waiting times, the lock on
 * taps and the back key, and how a change ends when no usable screen comes out of it. Static
 * PLoader entries tie four numbers to the maker functions below, so a change to one of them calls
 * back into this code. The makers leave their results in file-level variables, which SetUp resets
 * and the tests read. Waiting is measured from the moment the old screen leaves to the moment the
 * new one enters, as noted by NotedScreen.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "SceneChangeFixture.h"
#include "core/day/ProgressStore.h"
#include "core/scene/PBase.h"
#include "core/sound/Common.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/node/Camera.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/layout/RZLayerJsonPreload.h"
#include "support/Golden.h"

namespace {

using testsupport::Driver;
using testsupport::stepUntil;

// The screens these tests change to, under numbers no screen of the game uses.
constexpr GameNumber kPlain = 101;       // nothing to preload
constexpr GameNumber kLoaded = 102;      // one real layout preload, plus starts the test announces itself
constexpr GameNumber kFailing = 103;     // made as null
constexpr GameNumber kUnreadable = 104;  // made, but its own layout is cut short

// The test has to fill this in before it starts the change, because the screen reads it when it is
// made.
std::string s_unreadableLayout;

// A screen built as every screen is, on a layout file that stops halfway.
class UnreadableScreen : public PBase {
public:
    // The base sets itself up for number 14, while the change knows this screen as kUnreadable.
    GameNumber getGameNumber() const override { return 14; }
    // Returns true whatever becomes of the layout, so the change cannot learn from this result
    // that the file was unreadable.
    bool init() override {
        if (!PBase::init()) return false;
        initSceneJson(s_unreadableLayout);
        return true;
    }
};
// Gives back a screen even with a broken layout. This is what sets the case apart from makeNull,
// where there is no node at all.
engine::Node* makeUnreadable(void*) {
    auto* screen = new UnreadableScreen();
    screen->init();
    screen->autorelease();
    return screen;
}

// PLoader takes plain functions, which cannot capture a fixture, so makers and tests share these
// variables.
int s_made = 0;
void* s_lastData = nullptr;
// How many starts preloadLayout announces beyond the real one. Nothing completes them until a test
// calls completeOne.
int s_extraStarts = 0;
NotedScreen* s_next = nullptr;
// Points at the fixture's kept list while a test runs and is null otherwise.
std::vector<engine::Node*>* s_keep = nullptr;

// Runs once for each screen a change makes. The extra reference taken here keeps the screen
// readable after a later change has removed it, and the fixture's TearDown gives it back through
// the same list.
engine::Node* makeScreen(void* data) {
    ++s_made;
    s_lastData = data;
    s_next = NotedScreen::create("next");
    if (s_keep) {
        s_next->retain();
        s_keep->push_back(s_next);
    }
    return s_next;
}
engine::Node* makeNull(void*) {
    return nullptr;
}
// One real layout is loaded and reports its own completion. With s_extraStarts at 1 the change
// counts two starts and gets one completion, so it stays one short.
void preloadLayout() {
    RZLayerJsonPreload::getInstance()->asyncPreload(std::string(MIREL_FIXTURES_DIR) + "/preload/empty2x.json",
                                                    nullptr, nullptr);
    for (int i = 0; i < s_extraStarts; ++i)
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
            RZLayerJsonPreload::START_NOTIFICATION);
}
// Reports one completion by hand, in the place of a preload that has finished.
void completeOne() {
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
        RZLayerJsonPreload::COMPLETE_NOTIFICATION);
}

// Constructing an entry registers it under its number, so these statics are in place before a test
// asks for a change.
PLoader s_plain(kPlain, makeScreen, nullptr);
PLoader s_loaded(kLoaded, makeScreen, preloadLayout);
PLoader s_failing(kFailing, makeNull, nullptr);
PLoader s_unreadable(kUnreadable, makeUnreadable, nullptr);

class SceneChange : public SceneChangeFixture {
protected:
    // If the fixture skips, it returns only from its own SetUp and the lines below still run. They
    // therefore touch nothing but plain variables and the address of kept.
    void SetUp() override {
        SceneChangeFixture::SetUp();
        s_made = 0;
        s_lastData = nullptr;
        s_extraStarts = 0;
        s_next = nullptr;
        s_keep = &kept;
    }
    // The pointer is cleared first, so no maker can add to the list while the fixture releases it.
    // The preloader is shut down while the driver still exists, since the fixture's TearDown
    // destroys the driver.
    void TearDown() override {
        s_keep = nullptr;
        RZLayerJsonPreload::shutdown();
        SceneChangeFixture::TearDown();
    }
};

TEST_F(SceneChange, TheOverlayCoversTheChangeAndTheMinimumWaitFollowsTheJumpType) {
    struct Case {
        int jump;
        int64_t minWait;
        const char* layout;
    };
    const char* normal = "game/json/p045_loading.json";
    for (const Case& c :
         {Case{1, 1000, normal}, Case{3, 1000, normal}, Case{4, 1000, normal}, Case{5, 1000, normal},
          Case{8, 1000, "game/json/p046_loadingfix.json"}, Case{2, 2000, "game/json/p042_past.json"}}) {
        SCOPED_TRACE("jump type " + std::to_string(c.jump));
        GameManager::getInstance()->setJumpType(c.jump);
        // The first round leaves the fixture's screen, and each later round leaves the screen made
        // by the round before.
        NotedScreen* before = s_next ? s_next : old;
        int data = 7;
        // Only the pointer is compared later. The variable lives until the end of the round, after
        // the change has finished.
        Loading* loading = Loading::gotoScene(kPlain, &data);
        ASSERT_NE(loading, nullptr);
        EXPECT_EQ(overlay(), loading);
        EXPECT_EQ(loading->getLocalZOrder(), Loading::kZOrder);
        // The locks are in force as soon as gotoScene returns, before a single frame has been
        // stepped.
        EXPECT_TRUE(Loading::s_isLoading);
        EXPECT_FALSE(TQToolbar::isBackKeyEnabled());
        EXPECT_EQ(Loading::s_min_wait_time, c.minWait);
#ifdef MIREL_PACK_DIR
        ASSERT_NE(loading->getLayout(), nullptr);
        EXPECT_EQ(loading->getLayout()->getJsonFileName(), c.layout);
#endif
        ASSERT_TRUE(finish());
        ASSERT_NE(s_next, nullptr);
        EXPECT_NE(s_next, before);
        EXPECT_EQ(s_lastData, &data);
        EXPECT_EQ(s_next->getParent(), scene);
        EXPECT_EQ(s_next->getLocalZOrder(), 0);
        EXPECT_GE(before->exitedAt, 0) << "the old screen left";
        // For jump type 2 this has to lie from 2000 up to but not including 2150 ms, for the other
        // types from 1000 up to 1150.
        const int64_t shownAfter = s_next->enteredAt - before->exitedAt;
        EXPECT_GE(shownAfter, c.minWait);
        EXPECT_LT(shownAfter, c.minWait + 150) << "a screen with nothing to load waits the minimum only";
        EXPECT_EQ(overlay(), nullptr);
        EXPECT_TRUE(TQToolbar::isBackKeyEnabled());
    }
    // Six cases with one screen each: no change made its screen twice.
    EXPECT_EQ(s_made, 6);
}

TEST_F(SceneChange, ASecondRequestDuringAChangeChangesNothing) {
    GameManager::getInstance()->setJumpType(8);
    ASSERT_NE(Loading::gotoScene(kPlain, nullptr), nullptr);
    // The overlay's sound is given ten frames to start, so that there is something the refused
    // request could cut off.
    driver->step(10);
    ASSERT_TRUE(Common::sound.isPlaying("Common:loding"));
    // The map's bubble reports its pop twice, and the second one comes with another jump type.
    GameManager::getInstance()->setJumpType(2);
    EXPECT_EQ(Loading::gotoScene(kPlain, nullptr), nullptr);
    EXPECT_TRUE(Common::sound.isPlaying("Common:loding")) << "the running change keeps its sound";
    EXPECT_EQ(Loading::gotoPhase(kPlain, nullptr, Loading::kPhaseClose), nullptr);
    // Jump type 2 would have brought a wait of 2000 ms, so 1000 shows that the refused request did
    // not touch it.
    EXPECT_EQ(Loading::s_min_wait_time, 1000) << "the running change keeps its wait";
    GameManager::getInstance()->setJumpType(8);
    ASSERT_TRUE(finish());
    EXPECT_EQ(s_made, 1);
    int overlays = 0, screens = 0;
    for (engine::Node* child : scene->getChildren()) {
        // Each comparison adds 0 or 1, which counts the overlays and the new screens in one pass.
        overlays += child->getTag() == Loading::kTag;
        screens += child->getName() == "next";
    }
    EXPECT_EQ(overlays, 0);
    EXPECT_EQ(screens, 1);
}

TEST_F(SceneChange, ANumberWithoutAScreenLeavesTheCurrentOneInPlace) {
    // None of these numbers has a loader entry.
    for (GameNumber number : {13, 16, -1}) {
        EXPECT_EQ(Loading::gotoScene(number, nullptr), nullptr) << number;
        // Ninety frames give a change that had started by mistake time to show itself.
        driver->step(90);
        EXPECT_EQ(old->getParent(), scene) << number;
        EXPECT_EQ(overlay(), nullptr) << number;
        EXPECT_FALSE(Loading::s_isLoading) << number;
    }
}

TEST_F(SceneChange, TapsAndTheBackKeyAreSwallowedWhileAChangeRuns) {
    // The tap and the key are first shown to arrive without a change, otherwise the unchanged
    // counts further down would prove nothing.
    driver->tap(engine::Vec2(600, 400));
    ASSERT_EQ(old->taps, 1);
    int backs = 0;
    TQToolbar* bar = TQToolbar::createBackKey([&backs] { ++backs; });
    old->addChild(bar);
    driver->step();
    driver->pressKey(Driver::KeyCode::KEY_BACK);
    ASSERT_EQ(backs, 1) << "the bar hears the key before the change";

    GameManager::getInstance()->setJumpType(1);
    ASSERT_NE(Loading::gotoScene(kPlain, nullptr), nullptr);
    driver->step(60);  // past the key spacing, still closing
    driver->tap(engine::Vec2(600, 400));
    driver->pressKey(Driver::KeyCode::KEY_BACK);
    EXPECT_EQ(old->taps, 1);
    EXPECT_EQ(backs, 1);
    ASSERT_TRUE(finish());
}

TEST_F(SceneChange, TheScreenWaitsForEveryPreloadStarted) {
    GameManager::getInstance()->setJumpType(1);
    s_extraStarts = 1;  // two starts: the layout's and one more
    ASSERT_NE(Loading::gotoScene(kLoaded, nullptr), nullptr);
    // The old screen's exit is the zero point for the times below.
    ASSERT_TRUE(stepUntil(
        *driver, [this] { return old->exitedAt >= 0; }, 2000));
    const int64_t phaseOne = old->exitedAt;
    // The layout's own completion arrives; the second start has none yet.
    driver->step(150);
    EXPECT_EQ(s_made, 0) << "two starts and one completion";
    // Two starts less one completion leave one preload open, and that alone holds the screen back
    // although the minimum wait may be over.
    EXPECT_EQ(overlay()->getPreloadCount(), 1);
    // A slow last preload: the screen comes as soon as it reports back.
    testsupport::stepMs(*driver, static_cast<int>(phaseOne + 3000 - now()));
    completeOne();
    // The screen is made inside the completion event itself, without waiting for the next frame.
    EXPECT_EQ(s_made, 1);
    driver->step();
    EXPECT_LE(s_next->enteredAt - phaseOne, 3000 + 20);
    ASSERT_TRUE(finish());
}

TEST_F(SceneChange, AFastPreloadStillWaitsTheMinimum) {
    GameManager::getInstance()->setJumpType(1);
    ASSERT_NE(Loading::gotoScene(kLoaded, nullptr), nullptr);
    ASSERT_TRUE(finish());
    ASSERT_EQ(s_made, 1);
    // The layout's completion comes early, so the lower bound is set by the minimum wait and not
    // by the loading.
    EXPECT_GE(s_next->enteredAt - old->exitedAt, 1000);
    EXPECT_LT(s_next->enteredAt - old->exitedAt, 1150);
}

TEST_F(SceneChange, APreloadThatNeverReportsBackIsGivenUpTenSecondsAfterTheWait) {
    GameManager::getInstance()->setJumpType(1);
    s_extraStarts = 1;
    ASSERT_NE(Loading::gotoScene(kLoaded, nullptr), nullptr);
    ASSERT_TRUE(stepUntil(
        *driver, [this] { return old->exitedAt >= 0; }, 2000));
    const int64_t phaseOne = old->exitedAt;
    // The limit is the 1000 ms wait plus 10000 ms, so 11000 ms after the exit. This stops 100 ms
    // short of it, at 10900, where the change must still be waiting.
    testsupport::stepMs(*driver, static_cast<int>(phaseOne + 1000 + 10000 - 100 - now()));
    EXPECT_EQ(s_made, 0);
    EXPECT_TRUE(Loading::s_isLoading);
    // The remaining 100 ms fit well into the 500 allowed here.
    ASSERT_TRUE(stepUntil(
        *driver, [] { return s_made == 1; }, 500));
    EXPECT_GE(now() - phaseOne, 11000);
    EXPECT_EQ(engine::LogSink::countContaining("never reported back"), 1u);
    // The missing completion arriving late makes no second screen.
    completeOne();
    ASSERT_TRUE(finish());
    EXPECT_EQ(s_made, 1);
    EXPECT_EQ(engine::LogSink::countContaining("never reported back"), 1u);
}

TEST_F(SceneChange, AScreenThatIsNotMadeEndsTheChange) {
    GameManager::getInstance()->setJumpType(1);
    ASSERT_NE(Loading::gotoScene(kFailing, nullptr), nullptr);
    ASSERT_TRUE(finish());
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_TRUE(TQToolbar::isBackKeyEnabled());
    // The failure is logged once, and the locks are released as after a successful change.
    EXPECT_EQ(engine::LogSink::countContaining("was not made"), 1u);
    EXPECT_EQ(old->getParent(), scene) << "the screen before stays";
}

// A screen whose own layout does not read would show nothing: the change ends with one line naming
// the layout, and the screen before comes back, running and tappable.
TEST_F(SceneChange, AScreenWhoseLayoutCannotBeReadLeavesTheScreenBefore) {
#ifndef MIREL_PACK_DIR
    GTEST_SKIP() << "needs the built pack";
#else
    // The game's own home page layout is the source, so the file is a real one up to the point
    // where it is cut.
    const std::string whole = RZLayerJson::readJsonFileData("game/json/p043_homepage.json");
    ASSERT_GT(whole.size(), 100u);
    s_unreadableLayout = testsupport::freshTempDir("unreadable_layout") + "/p043_homepage.json";
    {
        // The inner block closes the stream, so the half file is completely written before the
        // change opens it.
        std::ofstream out(s_unreadableLayout, std::ios::binary);
        out << whole.substr(0, whole.size() / 2);
    }
    GameManager::getInstance()->setJumpType(1);
    ASSERT_NE(Loading::gotoScene(kUnreadable, nullptr), nullptr);
    ASSERT_TRUE(finish());
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_TRUE(TQToolbar::isBackKeyEnabled());
    EXPECT_EQ(engine::LogSink::countContaining("the screen before stays"), 1u);
    EXPECT_EQ(engine::LogSink::countContaining(s_unreadableLayout + " cannot be read"), 1u);
    ASSERT_EQ(old->getParent(), scene);
    EXPECT_TRUE(old->isRunning());
    // The scene may hold cameras beside its screens, so those are left out of the check.
    bool onlyOld = true;
    for (engine::Node* child : scene->getChildren())
        if (child != old && !dynamic_cast<engine::Camera*>(child)) onlyOld = false;
    EXPECT_TRUE(onlyOld) << "the unreadable screen is not shown";
    driver->step(5);
    // The count is taken right before the tap, so the check depends on this tap alone.
    const int taps = old->taps;
    driver->tap(engine::Vec2(600.f, 400.f));
    EXPECT_EQ(old->taps, taps + 1);

    // The next change goes on as usual, and takes the screen before off for good.
    ASSERT_NE(Loading::gotoScene(kPlain, nullptr), nullptr);
    ASSERT_TRUE(finish());
    // The fixture holds a reference to the old screen, so it can still be read after it has left
    // the scene.
    EXPECT_EQ(old->getParent(), nullptr);
    EXPECT_FALSE(old->isRunning());
    EXPECT_EQ(s_next->getParent(), scene);
#endif
}

TEST_F(SceneChange, GameIntoCountIsResetWhenAGameIsLeftAfterThreeEntries) {
    struct Case {
        int jump;
        int before;
        int after;
    };
    // The count goes back to 0 only with jump type 4 or 5 and at least three entries: 3 becomes 0
    // with type 4, while 2 stays 2 with type 5. Types 1 and 8 leave even higher counts alone.
    for (const Case& c : {Case{5, 5, 0}, Case{4, 3, 0}, Case{5, 2, 2}, Case{8, 5, 5}, Case{1, 4, 4}}) {
        SCOPED_TRACE("jump " + std::to_string(c.jump) + " from " + std::to_string(c.before));
        ProgressStore::writeInt("game_into_count", c.before);
        GameManager::getInstance()->setJumpType(c.jump);
        ASSERT_NE(Loading::gotoScene(kPlain, nullptr), nullptr);
        // Read before the change has run, so the reset belongs to the request and not to its end.
        EXPECT_EQ(ProgressStore::readInt("game_into_count", -1), c.after);
        ASSERT_TRUE(finish());
    }
}

}  // namespace
