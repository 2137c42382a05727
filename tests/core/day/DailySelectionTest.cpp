#include <algorithm>
#include <map>
#include <set>

#include "DayFixture.h"
#include "core/characters/Model.h"
#include "core/day/Building.h"
#include "core/day/EEvent.h"
#include "core/day/Game.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"

namespace {

const std::vector<int> kStartCds = {0, 0, 0, 0, 2, 2, 0, 0, 0, 0, 0, 0};
const std::vector<int> kResetCds = {1, 1, 2, 1, 1, 2, 1, 1, 1, 1, 1, 1};
const std::set<int> kLimited = {1, 2, 4, 7, 8};

// Checks one built day against the rules and the cooldowns it started from; returns the stored
// cooldowns the day left.
// `people`: the characters' resources are there, so every customer and the hero were made.
std::vector<int> checkDay(GameManager* gm, const std::vector<int>& cdsBefore, const std::string& where,
                          bool people) {
    SCOPED_TRACE(where);
    std::vector<int> cdsAfter;
    const auto& buildings = gm->getBuildingList();
    const auto& games = gm->getGameList();
    const auto& events = gm->getEventList();
    EXPECT_FALSE(gm->isNewDay());
    EXPECT_EQ(buildings.size(), 12u);
    EXPECT_EQ(games.size(), 6u);
    EXPECT_EQ(events.size(), 6u);
    if (buildings.size() != 12u || games.size() != 6u || events.size() != 6u) return cdsAfter;

    std::set<int> gameIds;
    std::set<int> sharedGames;
    int bad = 0, limitedBad = 0;
    std::set<int> customers;
    for (size_t i = 0; i < buildings.size(); ++i) {
        Building* b = buildings[i];
        EXPECT_EQ(b->getBuildingId(), static_cast<int>(i) + 1);
        gameIds.insert(b->getGameId());
        if (b->getBuildingId() == 1 || b->getBuildingId() == 2 || b->getBuildingId() == 4)
            sharedGames.insert(b->getGameId());
        std::vector<int> choices = b->getModelIdList();
        EXPECT_NE(std::find(choices.begin(), choices.end(), b->getModelId()), choices.end());
        EXPECT_GE(b->getGoodStateId(), 1);
        if (!b->isBad()) {
            EXPECT_EQ(b->getModel(), nullptr);
            EXPECT_EQ(b->getModel2(), nullptr);
            EXPECT_EQ(b->getBubble(), nullptr);
            continue;
        }
        ++bad;
        if (kLimited.count(b->getBuildingId())) ++limitedBad;
        EXPECT_TRUE(customers.insert(b->getModelId()).second) << "character " << b->getModelId() << " twice";
        EXPECT_EQ(b->getModel() != nullptr, people);
        EXPECT_EQ(b->getBubble(), nullptr) << "every building's customer is a character";
        if (b->getModel()) {
            EXPECT_EQ(b->getModel()->getModelNo(), b->getModelId());
        }
        if (b->getBuildingId() == 7) {
            EXPECT_EQ(b->getModelId(), 3);
        }
        if (b->getBuildingId() == 8) {
            EXPECT_EQ(b->getModelId(), 5);
            EXPECT_TRUE(!people || (b->getModel2() && b->getModel2()->getModelNo() == 10));
        } else {
            EXPECT_EQ(b->getModel2(), nullptr);
        }
    }
    EXPECT_EQ(gameIds.size(), 12u) << "every building has its own game";
    EXPECT_EQ(sharedGames, (std::set<int>{9, 10, 11}));
    EXPECT_EQ(bad, 6);
    EXPECT_LE(limitedBad, 3);

    // Games: today's picks in pick order, each with its broken building; the tasks in reverse.
    std::set<int> picked;
    size_t previousChoices = 0;
    for (size_t i = 0; i < games.size(); ++i) {
        Game* g = games[i];
        EXPECT_TRUE(g->isSelected());
        if (!g->getBuilding()) {
            ADD_FAILURE() << "game " << g->getGameNumber() << " without building";
            return cdsAfter;
        }
        EXPECT_TRUE(g->getBuilding()->isBad());
        EXPECT_EQ(g->getBuilding()->getGame(), g);
        EXPECT_EQ(g->getBuilding()->getGameId(), g->getGameNumber());
        EXPECT_EQ(g->getCd(), cdsBefore[g->getGameNumber() - 1]);
        size_t choices = g->getBuilding()->getModelIdList().size();
        EXPECT_GE(choices, previousChoices) << "picks are ordered by the number of customer choices";
        previousChoices = choices;
        picked.insert(g->getGameNumber());
        EEvent* e = events[events.size() - 1 - i];
        EXPECT_EQ(e->getGameId(), g->getGameNumber());
        EXPECT_EQ(e->getBuildingId(), g->getBuilding()->getBuildingId());
        EXPECT_EQ(e->getModelId(), g->getBuilding()->getModelId());
        EXPECT_FALSE(e->isView());
        EXPECT_FALSE(e->isComplete());
    }
    // Nothing of lower cooldown was passed over for a picked game unless the limit on the five
    // shared-customer buildings refused it.
    int highestPicked = 0;
    for (int g : picked) highestPicked = std::max(highestPicked, cdsBefore[g - 1]);
    for (int g = 1; g <= 12; ++g) {
        if (picked.count(g) || cdsBefore[g - 1] >= highestPicked) continue;
        Building* b = nullptr;
        for (Building* each : buildings)
            if (each->getGameId() == g) b = each;
        EXPECT_TRUE(b && kLimited.count(b->getBuildingId())) << "game " << g << " skipped";
    }

    cdsAfter = ProgressStore::readList("gamemanager_current_cd");
    EXPECT_EQ(cdsAfter.size(), 12u);
    for (int g = 1; g <= 12 && cdsAfter.size() == 12u; ++g) {
        int expected = picked.count(g) ? kResetCds[g - 1] : std::max(cdsBefore[g - 1] - 1, 0);
        EXPECT_EQ(cdsAfter[g - 1], expected) << "game " << g;
    }

    Model* hero = gm->getVimsy();
    EXPECT_EQ(hero != nullptr, people);
    if (hero) {
        EXPECT_EQ(hero->getModelNo(), 0);
        EXPECT_EQ(hero->getModelType(), 1);
        EXPECT_FLOAT_EQ(hero->getPositionX(), engine::Director::getInstance()->getVisibleSize().width * 0.5f);
        EXPECT_FLOAT_EQ(hero->getPositionY(), 160.f);
    }
    EXPECT_EQ(gm->getScenePosition(), engine::Vec2(-80.f, 0.f));
    return cdsAfter;
}

}  // namespace

class DailySelection : public DayFixture {};

namespace {

// Builds `days` consecutive days for each seed, starting from an empty store, and checks each.
void runSeeds(DayFixture* fixture, long seeds, int days, bool people) {
    for (long seed = 1; seed <= seeds; ++seed) {
        GameManager::destroy();
        engine::KeyValueStore::getInstance()->setStringForKey("gamemanager_current_cd", "");
        srand48(seed);
        GameManager* gm = GameManager::getInstance();
        gm->initNewDay();
        std::vector<int> cds = checkDay(gm, kStartCds, "seed " + std::to_string(seed) + " day 1", people);
        for (int g : {5, 6}) EXPECT_EQ(gm->getGameByGameNunber(g), nullptr) << "seed " << seed;
        for (int day = 2; day <= days && cds.size() == 12u; ++day) {
            gm->setNewDay(true);
            gm->setScenePosition(engine::Vec2(300.f, 20.f));
            gm->initNewDay();
            cds = checkDay(gm, cds, "seed " + std::to_string(seed) + " day " + std::to_string(day), people);
        }
        if (::testing::Test::HasFailure()) break;         // one seed's story is enough to read
        engine::AutoreleasePool::getInstance()->clear();  // what a frame's end does
        engine::LogSink::takeRecords();
    }
    (void)fixture;
}

}  // namespace

// The selection itself over many seeds, without the characters' resources: making a character
// reads the whole character layout, which would make this run slow without testing more of it.
TEST_F(DailySelection, EveryDayOfAThousandSeedsKeepsTheRules) {
    usePack(false);
    runSeeds(this, 1000, 3, false);
}

TEST_F(DailySelection, EveryDayHasItsCustomersAndItsHero) {
    if (!havePack()) GTEST_SKIP() << "no resource pack";
    runSeeds(this, 40, 2, true);
}

TEST_F(DailySelection, AFreshInstallsFirstDayStartsFromTheTableCooldowns) {
    srand48(7);
    manager()->initNewDay();
    // Picked games carry their reset cooldown, the others went down by one, 5 and 6 from 2 to 1.
    std::vector<int> cds = list("gamemanager_current_cd");
    ASSERT_EQ(cds.size(), 12u);
    EXPECT_EQ(cds[4], 1);
    EXPECT_EQ(cds[5], 1);
    // The store holds the cooldowns and nothing else.
    std::map<std::string, std::string> all = storedKeys();
    EXPECT_EQ(all.size(), 1u);
    EXPECT_EQ(all["gamemanager_current_cd"], stored("gamemanager_current_cd"));
}

TEST_F(DailySelection, WithoutTheNewDayFlagNothingIsRebuilt) {
    srand48(3);
    GameManager* gm = manager();
    gm->initNewDay();
    std::vector<Game*> games = gm->getGameList();
    std::string cds = stored("gamemanager_current_cd");
    Model* hero = gm->getVimsy();
    gm->initNewDay();
    EXPECT_EQ(gm->getGameList(), games);
    EXPECT_EQ(gm->getVimsy(), hero);
    EXPECT_EQ(stored("gamemanager_current_cd"), cds);
}

TEST_F(DailySelection, AStoredCooldownListThatIsShortOrDamagedIsRepairedOnRead) {
    struct Case {
        const char* stored;
        std::vector<int> read;
        bool logged;
    } cases[] = {
        {"3,3", {3, 3, 0, 0, 2, 2, 0, 0, 0, 0, 0, 0}, true},  // the rest from the game table
        {"1,x,1,1,1,1,1,1,1,1,1,", {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}, true},
        {"4,4,4,4,4,4,4,4,4,4,4,4,4,4", {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, true},
        {"5,5,5,5,5,5,5,5,5,5,5,5", {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        store()->setStringForKey("gamemanager_current_cd", c.stored);
        engine::LogSink::takeRecords();
        EXPECT_EQ(manager()->getCurrentCds(), c.read);
        EXPECT_EQ(logLinesAbout("gamemanager_current_cd"), c.logged ? 1u : 0u);
        // A day built on it saves a whole list again.
        GameManager::destroy();
        srand48(11);
        manager()->initNewDay();
        EXPECT_EQ(list("gamemanager_current_cd").size(), 12u);
    }
}

TEST_F(DailySelection, TheLimitAndOrderHelpers) {
    struct Limit {
        std::vector<int> list;
        int id;
        bool answer;
        std::vector<int> after;
    } limits[] = {
        {{1, 2, 4, 7, 8}, 4, true, {1, 2, 7, 8}},
        {{7, 8, 4}, 8, true, {7, 4}},  // three left: still room
        {{7, 4}, 7, false, {4}},       // two left: the fourth is refused, and used up all the same
        {{4}, 3, true, {4}},           // not a limited building
        {{2, 2, 2}, 2, true, {2, 2}},
    };
    for (Limit& c : limits) {
        EXPECT_EQ(GameManager::checkMax3List(c.list, c.id), c.answer) << c.id;
        EXPECT_EQ(c.list, c.after) << c.id;
    }

    // By cooldown, a newcomer goes before equals.
    std::vector<Game*> list;
    auto make = [](int number, int cd) {
        Game* g = Game::create();
        g->setGameNumber(number);
        g->setCd(cd);
        return g;
    };
    for (auto [n, cd] : std::vector<std::pair<int, int>>{{1, 1}, {2, 0}, {3, 1}, {4, 2}, {5, 0}})
        GameManager::insertGame(make(n, cd), list, true);
    std::vector<int> order;
    for (Game* g : list) order.push_back(g->getGameNumber());
    EXPECT_EQ(order, (std::vector<int>{5, 2, 3, 1, 4}));
    for (Game* g : list) EXPECT_EQ(g->getReferenceCount(), 2u) << "one reference taken by the list";
    for (Game* g : list) g->release();
}
