/*
 * Drives the game manager through a player's progress: collecting smileys, finishing a game, going
 * to sleep, getting stickers and keeping single values. Results are read back through the
 * manager's getters and through the key-value store, in places over a second database connection
 * so that a value merely held in memory would not pass. Each test starts from the fixture's empty
 * store with no manager, and loops that destroy the manager make the next look-up start a new one
 * on whatever the store then holds.
 */
#include <algorithm>
#include <functional>

#include "DayFixture.h"
#include "core/characters/Model.h"
#include "core/day/Building.h"
#include "core/day/EEvent.h"
#include "core/day/Game.h"

class Progress : public DayFixture {};

// The total and the running count move together and stop together: from 88 and 0 they go to 89 and
// 1, but at 89 and 5 neither moves. An event goes out when the running count lands on 10, 20 or
// 30, so 9 to 10 reports and 10 to 11 stays silent.
TEST_F(Progress, SmileysStopAt89AndTheRunningCountReportsItsMilestonesOnce) {
    struct Case {
        int count, current;
        int countAfter, currentAfter;
        const char* event;  // "" for none
    } cases[] = {
        {88, 0, 89, 1, ""},           {89, 5, 89, 5, ""},        {0, 9, 1, 10, "tenTags"}, {1, 10, 2, 11, ""},
        {5, 19, 6, 20, "twentyTags"}, {5, 29, 6, 30, "allTags"}, {5, 30, 6, 31, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + "/" + std::to_string(c.current));
        manager()->setSmileyCount(c.count);
        manager()->setSmileyCountWithCurrent(c.current);
        // Calls recorded so far are dropped, so the events compared below come from this one
        // smiley.
        _bridge.clearCalls();
        manager()->addOneSmiley();
        EXPECT_EQ(manager()->getSmileyCount(), c.countAfter);
        EXPECT_EQ(manager()->getSmileyCountWithCurrent(), c.currentAfter);
        EXPECT_EQ(storedOnDisk("smiley_count"), std::to_string(c.countAfter));
        EXPECT_EQ(storedOnDisk("smiley_count_curr"), std::to_string(c.currentAfter));
        std::vector<std::string> expected;
        if (*c.event) expected.push_back(c.event);
        EXPECT_EQ(analyticsEvents(), expected);
    }
}

TEST_F(Progress, FinishingTodaysGameCompletesItsTaskRepairsItsBuildingAndCountsOnce) {
    srand48(5);
    GameManager* gm = manager();
    gm->initNewDay();
    Game* game = gm->getGameList()[2];
    const int number = game->getGameNumber();
    Building* building = game->getBuilding();
    // The customer is made from the resource pack, and the next line dereferences it, so the test
    // has to stop here when it could not be loaded.
    ASSERT_NE(building->getModel(), nullptr);
    const int customer = building->getModel()->getModelNo();
    EXPECT_TRUE(gm->haveModelInGameList(customer));
    EXPECT_EQ(gm->getBuildingById(building->getBuildingId()), building);
    EXPECT_EQ(gm->getBuildingById(13), nullptr);

    // Finishing takes the game off today's list, six down to five, while its task stays in the
    // event list, marked both complete and viewed.
    gm->setGameComplete(number);
    EXPECT_EQ(gm->getGameList().size(), 5u);
    EXPECT_EQ(gm->getGameByGameNunber(number), nullptr);
    EXPECT_FALSE(gm->haveModelInGameList(customer)) << "its customer is served";
    EXPECT_TRUE(building->isRepaired());
    EXPECT_EQ(gm->getSmileyCount(), 1);
    EXPECT_EQ(gm->getSmileyCountWithCurrent(), 1);
    int complete = 0;
    for (EEvent* e : gm->getEventList()) {
        if (e->getGameId() != number) continue;
        EXPECT_TRUE(e->isComplete());
        EXPECT_TRUE(e->isView());
        ++complete;
    }
    EXPECT_EQ(complete, 1);
    EXPECT_EQ(gm->getEventList().size(), 6u) << "the task stays until the phone erases it";

    // The same game again, and a game not on today's list: nothing changes, no smiley.
    int notToday = 1;
    while (gm->getGameByGameNunber(notToday) || notToday == number) ++notToday;
    // A repeated finish finds the game already off the list and the other number was never on it,
    // so both leave five games and one smiley.
    for (int n : {number, notToday}) {
        gm->setGameComplete(n);
        gm->setEventCompleteByGameId(notToday);
        EXPECT_EQ(gm->getGameList().size(), 5u);
        EXPECT_EQ(gm->getSmileyCount(), 1);
    }

    gm->eraseEventByGameId(number);
    EXPECT_EQ(gm->getEventList().size(), 5u);
    gm->eraseEventByGameId(notToday);
    EXPECT_EQ(gm->getEventList().size(), 5u);
}

// What counts is the number of tasks still open, which may be four at most: five with one done
// leaves four and allows sleep, six with one done leaves five and does not.
TEST_F(Progress, TheHeroMaySleepWhenAllButFourTasksAreDone) {
    struct Case {
        int events, complete;
        bool canSleep;
    } cases[] = {{0, 0, true},  {4, 0, true},  {5, 0, false}, {5, 1, true},
                 {6, 0, false}, {6, 1, false}, {6, 2, true},  {6, 6, true}};
    for (const Case& c : cases) {
        GameManager::destroy();
        auto& events = manager()->getEventList();
        for (int i = 0; i < c.events; ++i) {
            EEvent* e = EEvent::create();
            e->setGameId(i + 1);
            e->setComplete(i < c.complete);
            // Pushing a raw pointer takes no reference, so the retain keeps the task alive after
            // the autorelease pool drops its own.
            e->retain();
            events.push_back(e);
        }
        EXPECT_EQ(manager()->canSleep(), c.canSleep) << c.events << " tasks, " << c.complete << " done";
        // Completing a task directly does not mark it viewed, so even six done out of six still
        // leave unviewed tasks.
        EXPECT_EQ(manager()->haveNoViewEvent(), c.events > 0);
    }
}

// A sticker's stored state goes from 0, not got, to 1, new, to 2, seen. Getting it again never
// moves it back, and marking it seen has no effect while it is at 0.
TEST_F(Progress, StickersAreGotOnceAndOnlyANewOneTurnsSeen) {
    GameManager* gm = manager();
    // The id -1 asks whether any sticker at all has been got: false here, true once sticker 5 is
    // in.
    EXPECT_FALSE(gm->pasterIsGeted(-1));
    std::string zeros = "0";
    for (int i = 1; i < 30; ++i) zeros += ",0";
    EXPECT_EQ(stored("paster_list"), zeros) << "the first read writes thirty zeros";

    gm->setPasterNotNew(5);
    EXPECT_TRUE(gm->pasterIsNotGeted(5)) << "a sticker not got stays not got";

    gm->getOnePaster(5);
    EXPECT_TRUE(gm->pasterIsNew(5));
    EXPECT_EQ(gm->getNewPasterId(), 5);
    EXPECT_TRUE(gm->pasterIsGeted(-1));
    EXPECT_EQ(ProgressStore::readList("paster_list")[5], 1);

    // Clearing the announced id first makes a second announcement of sticker 5 visible.
    gm->setNewPasterId(-1);
    gm->getOnePaster(5);
    EXPECT_EQ(gm->getNewPasterId(), -1) << "got before: the new sticker is not announced again";

    gm->setPasterNotNew(5);
    EXPECT_TRUE(gm->pasterIsGeted(5));
    EXPECT_FALSE(gm->pasterIsNew(5));
    gm->getOnePaster(5);
    EXPECT_EQ(ProgressStore::readList("paster_list")[5], 2);

    // Valid ids run from 0 to 29, so 30 is the first one past the end. For these ids both state
    // questions answer false, and -1 is left out of the last check because sticker 5 makes it
    // true.
    for (int id : {-2, -1, 30, 99}) {
        gm->getOnePaster(id);
        gm->setPasterNotNew(id);
        EXPECT_FALSE(gm->pasterIsNew(id)) << id;
        EXPECT_FALSE(gm->pasterIsNotGeted(id)) << id;
        if (id != -1) {
            EXPECT_FALSE(gm->pasterIsGeted(id)) << id;
        }
    }
    EXPECT_EQ(gm->getNewPasterId(), -1);
    std::vector<int> states = gm->getPasterList();
    ASSERT_EQ(states.size(), 30u);
    // Sticker 5 is the one entry that is not 0, so the calls with ids out of range wrote nothing
    // into the list.
    EXPECT_EQ(std::count(states.begin(), states.end(), 0), 29);

    // A new process reads the same states from the disk.
    EXPECT_EQ(storedOnDisk("paster_list"), stored("paster_list"));
}

TEST_F(Progress, AStickerListThatIsShortLongOrDamagedIsRepairedOnRead) {
    struct Case {
        const char* stored;
        std::vector<int> head;  // the first entries after the read; the rest are 0
        size_t logLines;
    } cases[] = {
        {"1,2", {1, 2}, 1},
        {"2,x,1", {2, 0, 1}, 1},
        {"1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1",
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
         1},
        {"", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The manager keeps the list once read, so it has to go before new text is stored, or the
        // old list would be returned.
        GameManager::destroy();
        store()->setStringForKey("paster_list", c.stored);
        engine::LogSink::takeRecords();
        std::vector<int> states = manager()->getPasterList();
        ASSERT_EQ(states.size(), 30u);
        std::vector<int> expected(30, 0);
        // The head is laid over thirty zeros: "2,x,1" becomes 2, 0, 1 and then 27 zeros. That text
        // is both short and damaged, yet gives one log line.
        std::copy(c.head.begin(), c.head.end(), expected.begin());
        EXPECT_EQ(states, expected);
        EXPECT_EQ(logLinesAbout("paster_list"), c.logLines);
        // Every sticker index is safe after the repair, and the whole list is stored again on a change.
        manager()->getOnePaster(29);
        EXPECT_EQ(list("paster_list").size(), 30u);
        EXPECT_TRUE(manager()->pasterIsGeted(29));
    }
}

TEST_F(Progress, EveryPersistedValueReachesTheDiskWhenSetAndBadTextReadsAsTheDefault) {
    GameManager* gm = manager();
    struct Value {
        const char* key;
        int defaultValue;
        std::function<int()> get;
        std::function<void(int)> set;
    } values[] = {
        {"smiley_count", 0, [&] { return gm->getSmileyCount(); }, [&](int v) { gm->setSmileyCount(v); }},
        {"smiley_count_curr", 0, [&] { return gm->getSmileyCountWithCurrent(); },
         [&](int v) { gm->setSmileyCountWithCurrent(v); }},
        {"pandant_index", 0, [&] { return gm->getPendantIndex(); }, [&](int v) { gm->setPendantIndex(v); }},
        {"pandant_old_index", 0, [&] { return gm->getOldPendantIndex(); },
         [&](int v) { gm->setOldPendantIndex(v); }},
        {"bridge_index", -1, [&] { return gm->getBridgeIndex(); }, [&](int v) { gm->setBridgeIndex(v); }},
        {"back_game_id", 0, [&] { return gm->getBackGameId(); }, [&](int v) { gm->setBackGameId(v); }},
        {"cloth_touch", 0, [&] { return gm->getClothSceneTouch() ? 1 : 0; },
         [&](int v) { gm->setClothSceneTouch(v != 0); }},
        {"cloth_scene_in", 0, [&] { return gm->getClothScene() ? 1 : 0; },
         [&](int v) { gm->setClothScene(v != 0); }},
    };
    for (const Value& v : values) {
        SCOPED_TRACE(v.key);
        EXPECT_EQ(v.get(), v.defaultValue) << "absent";
        v.set(1);
        EXPECT_EQ(v.get(), 1);
        engine::KeyValueStore other(store()->getDatabasePath());
        // The two keys starting with "cloth" hold flags, which are stored as the word "true" and
        // not as a number.
        const bool isFlag = std::string(v.key).find("cloth") == 0;
        EXPECT_EQ(other.getStringForKey(v.key), isFlag ? "true" : "1");

        // The texts fail in different ways: no digits, digits followed by a letter, a number
        // beyond a 32-bit int, and a word that is not an accepted flag.
        for (const char* bad : {"seven", "3x", "99999999999", "yes"}) {
            store()->setStringForKey(v.key, bad);
            engine::LogSink::takeRecords();
            // The value was 1 before the bad text went straight into the store, so getting the
            // default shows that the getter reads the store again.
            EXPECT_EQ(v.get(), v.defaultValue) << bad;
            EXPECT_EQ(logLinesAbout(v.key), 1u) << bad;
        }
    }
}
