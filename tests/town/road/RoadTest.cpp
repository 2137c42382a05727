#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RoadFixture.h"
#include "core/characters/Model.h"
#include "core/day/Building.h"
#include "core/day/Game.h"
#include "core/day/ProgressStore.h"
#include "core/finish/Finish.h"
#include "core/widgets/TQToolbar.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"

namespace {

using testsupport::stepUntil;

class Road : public RoadFixture, public ::testing::WithParamInterface<testsupport::WindowShape> {
protected:
    testsupport::WindowShape window() const override { return GetParam(); }
    // Notes when the shown screen leaves (the start of a change's phase 1) and the next one shows.
    struct ChangeTimes {
        int64_t phaseOne = -1;
        int64_t shown = -1;
        std::string overlay;
    };
    ChangeTimes followChange(GameNumber to) {
        ChangeTimes times;
        PBase* from = stage->screen();
        EXPECT_TRUE(Loading::s_isLoading);
        if (Loading* overlay = stage->overlay())
            if (overlay->getLayout()) times.overlay = overlay->getLayout()->getJsonFileName();
        from->retain();
        EXPECT_TRUE(stepUntil(
            driver(), [from] { return from->getParent() == nullptr; }, 6000));
        from->release();
        times.phaseOne = now();
        EXPECT_TRUE(stepUntil(
            driver(), [this, to] { return stage->screenNumber() == to; }, 20000));
        times.shown = now();
        EXPECT_TRUE(stage->waitForScreen(to));
        return times;
    }

    GameNumber openFirstGame() {
        std::vector<GameNumber> games = map()->getOfferedGames();
        EXPECT_FALSE(games.empty());
        if (games.empty()) return -1;
        const GameNumber g = openGame(games.front());
        // The bubble swells and bursts before the change starts.
        EXPECT_TRUE(stepUntil(
            driver(), [] { return Loading::s_isLoading; }, 3000));
        return g;
    }
};

using testsupport::finishIn;

TEST_P(Road, HomeToMapToARepairAndBack) {
    launchToHome();
    GameManager* manager = GameManager::getInstance();

    // Home page to map: the normal overlay, the map 1 s after phase 1 at the soonest.
    ASSERT_TRUE(driver().tap(playButton()));
    testsupport::stepMs(driver(), 1100);
    EXPECT_EQ(manager->getJumpType(), 1);
    EXPECT_EQ(stage->bridge().callsOf(116).size(), 1u);
    EXPECT_FALSE(TQToolbar::isBackKeyEnabled());
    ChangeTimes toMap = followChange(0);
    EXPECT_EQ(toMap.overlay, "game/json/p045_loading.json");
    EXPECT_GE(toMap.shown - toMap.phaseOne, 1000);
    // The town's layouts, skeletons and pictures take a while to load on the worker threads, and
    // the virtual clock runs on meanwhile.
    EXPECT_LT(toMap.shown - toMap.phaseOne, 3000);
    EXPECT_TRUE(TQToolbar::isBackKeyEnabled());
    EXPECT_EQ(manager->getCurrentGameNumber(), 0);
    EXPECT_EQ(map()->getOfferedGames().size(), 6u);
    waitForMapTaps();

    // Map to a repair game: the repair overlay, one more entry counted.
    auto before = stage->storeContents();
    const GameNumber g = openFirstGame();
    EXPECT_EQ(manager->getJumpType(), 8);
    ChangeTimes toGame = followChange(g);
    EXPECT_EQ(toGame.overlay, "game/json/p046_loadingfix.json");
    EXPECT_GE(toGame.shown - toGame.phaseOne, 1000);
    EXPECT_EQ(stage->storeChanges(before), "game_into_count: - -> 1\n");
    EXPECT_EQ(manager->getCurrentGameNumber(), g);

    // The game ends: the back button goes, the finish screen records the result.
    before = stage->storeContents();
    auto* game = dynamic_cast<testsupport::StandInRepairGame*>(stage->screen());
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(driver().tap(game->getFinishButton()));
    ASSERT_TRUE(game->isGameFinished());
    EXPECT_FALSE(game->getBackButton()->isEnabled());
    engine::Node* dialog = game->getChildByName("finishDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getLocalZOrder(), Finish::kZOrder);
    Finish* finish = finishIn(dialog);
    ASSERT_NE(finish, nullptr);
    const int s = finish->getSticker();
    EXPECT_TRUE(s == g - 1 || (s >= 12 && s <= 21)) << "sticker " << s << " for game " << g;
    std::vector<int> stickers(30, 0);
    stickers[static_cast<size_t>(s)] = 1;
    std::string list;
    for (int v : stickers) list += (list.empty() ? "" : ",") + std::to_string(v);
    // The map asked for the list already (whether the book icon shows), so it was stored empty.
    EXPECT_EQ(stage->storeChanges(before),
              "paster_list: 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0 -> " + list +
                  "\n"
                  "smiley_count: - -> 1\n"
                  "smiley_count_curr: - -> 1\n");
    EXPECT_EQ(manager->getGameList().size(), 5u);
    EXPECT_EQ(manager->getGameByGameNunber(g), nullptr);
    EXPECT_FALSE(TQToolbar::isBackKeyEnabled());

    // Finishing again gives nothing more: no second sticker, no second screen.
    before = stage->storeContents();
    driver().tap(testsupport::Driver::pointOf(game->getFinishButton()));
    EXPECT_EQ(game->getFinishTaps(), 1) << "the finish screen covers the game";
    game->gameFinish();
    EXPECT_EQ(Finish::create(game, g), nullptr);
    EXPECT_EQ(stage->storeChanges(before), "");
    EXPECT_EQ(finishIn(dialog), finish);

    // The show: state 4 after the thanks (1 s, the sign, 3 s of fades, 7 s), then the bag is held
    // open, the sticker shows, and 4 s later the map is back.
    ASSERT_TRUE(stepUntil(
        driver(), [finish] { return finish->getState() == 4; }, 16000,
        [finish] { return "state " + std::to_string(finish->getState()); }));
    engine::Vec2 sack;
    ASSERT_TRUE(testsupport::slotWorldCentre(finish->getBag(), "sack", sack));
    ASSERT_TRUE(testsupport::hold(driver(), sack, 2200));
    ASSERT_TRUE(stepUntil(
        driver(), [finish] { return finish->getState() == 5; }, 5000,
        [finish] { return "state " + std::to_string(finish->getState()); }));
    before = stage->storeContents();
    ASSERT_TRUE(stepUntil(
        driver(), [] { return Loading::s_isLoading; }, 2500));
    EXPECT_EQ(manager->getJumpType(), 5);
    ChangeTimes back = followChange(0);
    EXPECT_EQ(back.overlay, "game/json/p045_loading.json");
    EXPECT_EQ(stage->storeChanges(before), "") << "one entry is no reason to reset the count";
    std::vector<GameNumber> offered = map()->getOfferedGames();
    EXPECT_EQ(offered.size(), 5u);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), g), 0) << "the repaired game is gone from the map";
}

TEST_P(Road, LeavingAGameByItsBackButtonGivesNothing) {
    launchToHome();
    playToMap();
    GameManager* manager = GameManager::getInstance();
    const GameNumber g = openFirstGame();
    followChange(g);
    auto before = stage->storeContents();
    driver().step(10);
    ASSERT_TRUE(driver().tap(stage->screen()->getBackButton()));
    EXPECT_EQ(manager->getJumpType(), 4);
    ChangeTimes back = followChange(0);
    EXPECT_EQ(back.overlay, "game/json/p045_loading.json");
    EXPECT_EQ(stage->storeChanges(before), "back_game_id: - -> " + std::to_string(g) + "\n");
    EXPECT_NE(manager->getGameByGameNunber(g), nullptr) << "the game stays today's";
    EXPECT_EQ(map()->getOfferedGames().size(), 6u);
}

TEST_P(Road, ThreeEntriesAreForgottenWhenAGameIsLeft) {
    launchToHome();
    playToMap();
    for (int entry = 1; entry <= 3; ++entry) {
        SCOPED_TRACE("entry " + std::to_string(entry));
        const GameNumber g = openFirstGame();
        followChange(g);
        EXPECT_EQ(ProgressStore::readInt("game_into_count", -1), entry);
        driver().step(10);
        ASSERT_TRUE(driver().tap(stage->screen()->getBackButton()));
        followChange(0);
        EXPECT_EQ(ProgressStore::readInt("game_into_count", -1), entry < 3 ? entry : 0);
    }
}

TEST_P(Road, SixRepairsEndTheDayAndTheNightBringsTheNext) {
    launchToHome();
    playToMap();
    GameManager* manager = GameManager::getInstance();
    std::vector<GameNumber> firstDay = map()->getOfferedGames();
    ASSERT_EQ(firstDay.size(), 6u);
    for (size_t n = 0; n < firstDay.size(); ++n) {
        const GameNumber g = firstDay[n];
        SCOPED_TRACE("repair " + std::to_string(n + 1) + " of game " + std::to_string(g));
        Building* building = manager->getGameByGameNunber(g)->getBuilding();
        Model* customer = building->getModel();
        openGame(g);
        ASSERT_TRUE(stepUntil(
            driver(), [] { return Loading::s_isLoading; }, 3000));
        EXPECT_EQ(manager->getJumpType(), 8);
        ASSERT_TRUE(stage->waitForScreen(g));
        auto* game = dynamic_cast<testsupport::StandInRepairGame*>(stage->screen());
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(driver().tap(game->getFinishButton()));
        Finish* finish = finishIn(game->getChildByName("finishDialog"));
        ASSERT_NE(finish, nullptr);
        ASSERT_TRUE(stepUntil(
            driver(), [finish] { return finish->getState() == 4; }, 16000));
        engine::Vec2 sack;
        ASSERT_TRUE(testsupport::slotWorldCentre(finish->getBag(), "sack", sack));
        ASSERT_TRUE(testsupport::hold(driver(), sack, 2200));
        ASSERT_TRUE(stepUntil(
            driver(), [] { return Loading::s_isLoading; }, 8000));
        EXPECT_EQ(manager->getJumpType(), 5);
        const bool newSticker = manager->getNewPasterId() != -1;
        if (n + 1 < firstDay.size()) {
            ASSERT_TRUE(stage->waitForScreen(0));
            // The arrival turns the building good and the customer fades away; the sticker flies
            // into the book, which now shows.
            ASSERT_TRUE(stepUntil(
                driver(), [building] { return !building->isBad(); }, 2000));
            ASSERT_TRUE(stepUntil(
                driver(), [customer] { return testsupport::opacityOf(customer) == 0; }, 2000));
            if (newSticker) {
                ASSERT_TRUE(stepUntil(
                    driver(), [this] { return testsupport::isPlaying(map()->getBookIcon(), "aniNew"); },
                    6000));
            }
            EXPECT_TRUE(testsupport::isShown(map()->getBookIcon()));
            EXPECT_EQ(manager->getNewPasterId(), -1);
        }
    }

    // The last return finds nothing left: taps stop and a second later the night comes.
    ASSERT_TRUE(stage->waitForScreen(0));
    ASSERT_TRUE(stepUntil(
        driver(), [] { return Loading::s_isLoading; }, 3000));
    EXPECT_EQ(manager->getJumpType(), 2);
    EXPECT_EQ(Loading::s_min_wait_time, 2000);
    ChangeTimes night = followChange(0);
    EXPECT_EQ(night.overlay, "game/json/p042_past.json");
    EXPECT_GE(night.shown - night.phaseOne, 2000);
    EXPECT_EQ(manager->getGameList().size(), 6u);
    EXPECT_FALSE(manager->isNewDay());
    EXPECT_EQ(ProgressStore::readInt("smiley_count", -1), 6);
    EXPECT_EQ(ProgressStore::readInt("smiley_count_curr", -1), 6);

    // The morning: the reward after 5 s drops yesterday's six coins and closes by itself; then the
    // counter of today's smileys starts again and the camera flies to the first house.
    ASSERT_TRUE(stepUntil(
        driver(), [this] { return map()->getRewardShows() == 1; }, 7000));
    ASSERT_TRUE(stepUntil(
        driver(), [] { return ProgressStore::readInt("smiley_count_curr", -1) == 0; }, 30000));
    EXPECT_EQ(ProgressStore::readInt("smiley_count", -1), 6);
    waitForMapTaps();
    // The flight ends in the map's elastic edge, which may still be settling by a few pixels.
    EXPECT_NEAR(map()->getLayoutX(), map()->getSoftRightLimit(), 8.f) << "the camera is at house 1";
    EXPECT_EQ(map()->getRewardShows(), 1);
}

}  // namespace

INSTANTIATE_AT_WINDOW_SHAPES(Road);
