/*
 * Checks the start of the game and its return from the background, both on the virtual clock. The
 * first test launches from a prepared store, looks at the splash, waits for the home page and
 * counts the platform calls and log lines made on the way. The second sends the running game away
 * for different times and checks whether a session timer gets scheduled. Log records add up over a
 * test, so counts hold only from the last point where they were taken out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RoadFixture.h"
#include "core/ConfigLanguageSetting.h"
#include "core/app/Splash.h"
#include "core/common/UIScale.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/files/FileUtils.h"
#include "engine/store/KeyValueStore.h"
#include "host/HeadlessHost.h"

namespace {

using StartUp = RoadFixture;

TEST_F(StartUp, TheHomePageComesThreeSecondsAfterTheSplashAndIsAnnouncedOnce) {
    // Stored before the launch so that the launch has something to replace: the value goes in as 0
    // and is read back as 1, with zh-cn/ as the first search path.
    engine::KeyValueStore::getInstance()->setIntegerForKey("LanguageType", 0);
    // Taken before launch() so that the splash time measured below includes the launch itself.
    const int64_t launched = now();
    ASSERT_NE(stage->launch(), nullptr);
    EXPECT_EQ(engine::KeyValueStore::getInstance()->getIntegerForKey("LanguageType", -1), 1);
    EXPECT_EQ(engine::FileUtils::getInstance()->getSearchPaths().front(), "zh-cn/");
    EXPECT_FLOAT_EQ(TO_SCALE_WIDTH, 1.f);
    EXPECT_FLOAT_EQ(TO_SCALE_HEIGHT, 1.f);
    EXPECT_EQ(stage->screen(), nullptr) << "the splash first";
    // The splash picture covers the window from the first frame, corner to corner.
    driver().step(1);
    const engine::Vec2 origin = engine::Director::getInstance()->getVisibleOrigin();
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // Two opposite corners, each 2 units inside the edge, and the centre: a picture that is too
    // small or off centre would miss at least one corner.
    for (engine::Vec2 at :
         {origin + engine::Vec2(2.f, 2.f), origin + engine::Vec2(visible.width / 2.f, visible.height / 2.f),
          origin + engine::Vec2(visible.width - 2.f, visible.height - 2.f)})
        EXPECT_TRUE(testsupport::near(driver().pixelAt(at), engine::Color4B(250, 205, 110, 255), 2))
            << at.x << ", " << at.y << ": " << testsupport::describe(driver().pixelAt(at));

    int64_t shownAfter = 0;
    ASSERT_TRUE(testsupport::stepUntil(
        driver(), [this] { return stage->screenNumber() == 15; }, 5000, {}, &shownAfter));
    // Together the two bounds allow a window of 50 ms: the home page may not come before the
    // minimum, nor wait noticeably longer once it is reached.
    EXPECT_GE(now() - launched, Splash::kMinimumMs);
    EXPECT_LT(now() - launched, Splash::kMinimumMs + 50);
    ASSERT_EQ(stage->bridge().callsOf(Splash::kFirstSceneUpAction).size(), 1u);
    EXPECT_EQ(engine::LogSink::countContaining("onGotoNextScene---->1"), 1u);
    driver().step(5);
    EXPECT_EQ(GameManager::getInstance()->getCurrentGameNumber(), 15);
    EXPECT_EQ(stage->bridge().callsOf(115).size(), 1u) << "the home page shows the sign-in button";
    EXPECT_EQ(GameManager::getInstance()->getGameList().size(), 6u) << "the splash built the day";

    // 2 s after launch the session is counted with the platform, once.
    testsupport::stepMs(driver(), 3000);
    // Still one call after 3 more seconds, so the later session count does not announce the first
    // scene again.
    EXPECT_EQ(stage->bridge().callsOf(Splash::kFirstSceneUpAction).size(), 1u);
    EXPECT_EQ(engine::LogSink::countContaining("onGotoNextScene---->7"), 1u);
}

TEST_F(StartUp, AResumeCountsASessionOnlyAfterThirtySecondsAway) {
    launchToHome();
    AppDelegate* game = stage->delegate();
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    struct Case {
        int64_t awayMs;
        bool counts;
    };
    // The first two cases sit on either side of the limit: 29999 ms does not count and 30000 ms
    // does. The 0 ms case follows a counted one, so a timer left over from that would show up as a
    // failure.
    for (const Case& c : {Case{29999, false}, Case{30000, true}, Case{0, false}, Case{120000, true}}) {
        SCOPED_TRACE("away " + std::to_string(c.awayMs) + " ms");
        testsupport::stepMs(driver(), 2500);  // any earlier session timer has run
        // Empties the log, so the count at the end of the loop belongs to this case alone.
        engine::LogSink::takeRecords();
        game->applicationDidEnterBackground();
        EXPECT_EQ(game->getBackgroundTime(), now());
        // Moves the clock without stepping frames, as the game does not run while away; the clock
        // takes microseconds, so 30000 ms becomes 30000000.
        driver().host()->virtualClock().advanceMicros(c.awayMs * 1000);
        game->applicationWillEnterForeground();
        EXPECT_EQ(scheduler->isScheduled("sessionResume", &game->getSessionTimer()), c.counts);
        EXPECT_EQ(engine::LogSink::countContaining("session resume less than: 30000"), c.counts ? 0u : 1u);
    }
}

}  // namespace
