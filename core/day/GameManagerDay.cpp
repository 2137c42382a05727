// GameManager: building the day (the twelve buildings, the day's six games, customers and tasks)
// and the cooldowns kept between days.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/ConfigDataTemplate.h"
#include "core/bubble/ThoughtBubble.h"
#include "core/characters/Model.h"
#include "core/day/Building.h"
#include "core/day/EEvent.h"
#include "core/day/Game.h"
#include "core/day/GameManager.h"
#include "core/day/ProgressStore.h"
#include "core/helpers/GameUtils.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "framework/utils/RZUtils.h"
#include "tables/BuildingTemplate.h"
#include "tables/GameTemplate.h"

namespace {

const char* const kCurrentCd = "gamemanager_current_cd";
const int kGameCount = 12;
// The buildings whose customers all come from the same three characters: at most three of them
// may break on one day, so three distinct characters always suffice.
const int kLimitedBuildings[] = {1, 2, 4, 7, 8};
const int kSecondCustomerBuilding = 8;
// Character 10 joins building 8 as a second model whenever that building breaks with a customer of
// its own.
const int kSecondCustomer = 10;

// Entry g - 1 belongs to game g. A game with no table row still adds a 0, so the list has twelve
// entries whatever the table holds, and the indexes of later games do not shift.
std::vector<int> defaultCds() {
    std::vector<int> cds;
    for (int g = 1; g <= kGameCount; ++g) {
        GameTemplate* row = ConfigDataTemplate<GameTemplate>::Tem(std::to_string(g));
        cds.push_back(row ? row->cd : 0);
    }
    return cds;
}

// The list must not be empty, since the index is drawn from its size; both callers test for that
// first.
int randomEntry(const std::vector<int>& list) {
    return list[RZUtils::randomInt(static_cast<int>(list.size()))];
}

}  // namespace

// An absent list comes back empty and is filled from the table without a warning. A stored "3,x,5"
// becomes 3, the table's value for game 2, 5, and the table's values for games 4 to 12, with one
// warning. The repair is made on the returned copy only; resetCd is what stores it.
std::vector<int> GameManager::getCurrentCds() const {
    std::vector<int> defaults = defaultCds();
    bool bad = false;
    std::vector<int> cds = ProgressStore::readList(kCurrentCd, defaults, bad);
    // Only an edited or damaged store holds a list of another length or with unreadable entries:
    // the games it leaves out start from the table's cooldown.
    const bool wrongSize = !cds.empty() && cds.size() != defaults.size();
    if (bad || wrongSize) {
        engine::logPrint(engine::LogPriority::Warn, "GameManager",
                         "stored \"%s\" has %zu entries (%s) instead of %d; completed from the game table",
                         kCurrentCd, cds.size(), bad ? "some unreadable" : "all readable", kGameCount);
    }
    // The loop lengthens a short list and the resize cuts a long one, so callers may index the
    // result with any game number minus 1.
    for (size_t k = cds.size(); k < defaults.size(); ++k) cds.push_back(defaults[k]);
    cds.resize(defaults.size());
    return cds;
}

// The flag is cleared first, so a second call on the same day leaves the lists alone. Buildings
// and games must both exist before randomGame, which links them by game number.
void GameManager::initNewDay() {
    if (!_newDay) return;
    _newDay = false;
    releaseDay();
    initBuildingList();
    initGameList();
    randomGame();

    // The manager holds its own reference to the hero, so the old one is given up before the new
    // one is retained. If none can be made, the pointer stays null.
    engine::releaseAndNull(_vimsy);
    _vimsy = Model::createVimsy(1);
    if (_vimsy) {
        _vimsy->retain();
        _vimsy->setPosition(engine::Director::getInstance()->getVisibleSize().width * 0.5f, 160.f);
    } else {
        engine::logPrint(engine::LogPriority::Warn, "GameManager",
                         "the hero could not be made for the new day");
    }
    _scenePosition = engine::Vec2(-80.f, 0.f);
}

// The table is counted first and its rows are then fetched by the ids "1" up to that count, so the
// ids must run from 1 without a gap: with rows 1, 2 and 4 the count is 3 and row 4 would not be
// asked for.
void GameManager::initBuildingList() {
    int rows = 0;
    for (const auto& entry : ConfigDataTemplate<BuildingTemplate>::mapdata()) {
        if (entry.second) ++rows;
    }
    for (int i = 1; i <= rows; ++i) {
        BuildingTemplate* row = ConfigDataTemplate<BuildingTemplate>::Tem(std::to_string(i));
        Building* building = Building::create();
        if (!row || !building) continue;
        building->setBuildingId(i);
        building->setNeedCheck(row->needCheck);
        building->setGameIdList(GameUtils::getListByString(row->gameIds, true));
        building->setModelIdList(GameUtils::getListByString(row->modelIds, true));
        building->setGoodStateId(RZUtils::randomInt(row->goodStateCount) + 1);
        building->setHaveBadState(row->haveBadState);
        std::vector<int> models = building->getModelIdList();
        std::vector<int> games = building->getGameIdList();
        // These are the markers for "none": randomGame gives a building with customer -1 a thought
        // bubble, and game 0 matches none of the games numbered 1 to 12.
        building->setModelId(models.empty() ? -1 : models.front());
        building->setGameId(games.empty() ? 0 : games.front());
        building->retain();
        _buildingList.push_back(building);
    }

    // Every building gets a game no earlier building has; the table gives each game to one
    // building, so a free one always exists.
    for (size_t n = 1; n < _buildingList.size(); ++n) {
        Building* building = _buildingList[n];
        std::vector<int> games = building->getGameIdList();
        if (games.empty()) continue;
        for (size_t m = 0; m < n; ++m) {
            if (_buildingList[m]->getGameId() != building->getGameId()) continue;
            building->setGameId(randomEntry(games));
            // The loop's ++m wraps this value to 0. Going on from the current m instead would miss
            // a clash between the new draw and a building already passed.
            m = static_cast<size_t>(-1);  // compare again from the first building
        }
    }
}

// Only emptiness counts here. A damaged list is not empty, so it is kept and its readable entries
// survive.
void GameManager::setDefaultCd() {
    bool bad = false;  // an unreadable list is repaired, and said so, where it is read
    if (!ProgressStore::readList(kCurrentCd, {}, bad).empty()) return;
    ProgressStore::writeList(kCurrentCd, defaultCds());
}

void GameManager::initGameList() {
    setDefaultCd();
    std::vector<int> cds = getCurrentCds();
    int order[kGameCount];
    for (int i = 0; i < kGameCount; ++i) order[i] = i + 1;
    // Shuffles the twelve numbers by swapping each entry with one at or before it. insertGame puts
    // a game before others of equal cooldown, so without the shuffle equal games would stand in
    // the same order each day: 1, 2, 3, all at 0, would end as 3, 2, 1.
    for (int i = 1; i < kGameCount; ++i) std::swap(order[i], order[lrand48() % (i + 1)]);
    for (int g : order) {
        Game* game = Game::create();
        if (!game) continue;
        GameTemplate* row = ConfigDataTemplate<GameTemplate>::Tem(std::to_string(g));
        game->setGameNumber(g);
        game->setCd(cds[g - 1]);
        game->setResetCd(row ? row->resetCd : 1);
        insertGame(game, _gameList, true);
    }
}

// With the five limited buildings, the first three removals find 5, 4 and 3 entries and return
// true; the fourth finds 2 and returns false. The entry is erased even when the answer is false.
bool GameManager::checkMax3List(std::vector<int>& list, int id) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it != id) continue;
        bool roomLeft = list.size() >= 3;
        list.erase(it);
        return roomLeft;
    }
    return true;
}

// Keeps list in ascending order, provided it was so before. A game of cooldown 2 put into 0, 2, 3
// lands at index 1, ahead of the equal one. When ordering by customers, a game without a building
// counts as 0.
void GameManager::insertGame(Game* game, std::vector<Game*>& list, bool byCd) {
    auto it = list.begin();
    for (; it != list.end(); ++it) {
        if (byCd) {
            if ((*it)->getCd() >= game->getCd()) break;
        } else {
            size_t mine = game->getBuilding() ? game->getBuilding()->getModelIdList().size() : 0;
            size_t theirs = (*it)->getBuilding() ? (*it)->getBuilding()->getModelIdList().size() : 0;
            if (theirs >= mine) break;
        }
    }
    game->retain();
    list.insert(it, game);
}

// Links buildings to games, picks up to six games from the lowest cooldown up, settles their
// customers, breaks their buildings and makes one task for each. It needs _gameList to hold the
// full list sorted by cooldown, and leaves it holding just the picks.
void GameManager::randomGame() {
    for (Building* building : _buildingList) {
        Game* game = getGameByGameNunber(building->getGameId());
        if (!game) continue;
        game->setBuilding(building);
        building->setGame(game);
    }

    std::vector<int> limited(std::begin(kLimitedBuildings), std::end(kLimitedBuildings));
    std::vector<Game*> picked;
    for (Game* game : _gameList) {
        if (static_cast<int>(picked.size()) >= kGamesPerDay) break;
        Building* building = game->getBuilding();
        if (!building) continue;
        if (!checkMax3List(limited, building->getBuildingId())) continue;
        // resetCd reads this mark to tell picked games from the rest.
        game->setSelected(true);
        // Picks are ordered by fewest possible customers, so buildings with little choice settle
        // first and those with more choice redraw around them.
        insertGame(game, picked, false);
    }

    // Customers of the checked buildings are distinct characters.
    for (size_t l = 1; l < picked.size(); ++l) {
        Building* building = picked[l]->getBuilding();
        if (!building->isNeedCheck()) continue;
        std::vector<int> models = building->getModelIdList();
        // Buildings without customers share the marker -1, which must not count as a clash, and
        // randomEntry could not draw from an empty list.
        if (models.empty()) continue;
        for (size_t m = 0; m < l; ++m) {
            Building* earlier = picked[m]->getBuilding();
            if (!earlier->isNeedCheck() || earlier->getModelId() != building->getModelId()) continue;
            building->setModelId(randomEntry(models));
            m = static_cast<size_t>(-1);  // compare again from the first pick
        }
    }

    for (Game* game : picked) {
        Building* building = game->getBuilding();
        building->setBad(true);
        if (building->getModelId() == -1) {
            building->setBubble(ThoughtBubble::create());
        } else {
            building->setModel(Model::createModel(building->getModelId(), 0));
            if (building->getBuildingId() == kSecondCustomerBuilding) {
                building->setModel2(Model::createModel(kSecondCustomer, 0));
            }
        }
        EEvent* event = EEvent::create();
        if (!event) continue;
        event->setGameId(game->getGameNumber());
        // The building's number rather than the made customer's, so a task still names its customer
        // when the character's resources could not be loaded.
        event->setModelId(building->getModelId());
        event->setBuildingId(building->getBuildingId());
        event->retain();
        // Inserting at the front reverses the picks: A, B, C give the tasks C, B, A.
        _eventList.insert(_eventList.begin(), event);
    }

    // This must come before the list is cut down to the picks, because the games not picked have
    // to count down too.
    resetCd();

    for (Game* game : _gameList) game->release();
    _gameList = picked;  // picked holds its own reference to each
}

// A picked game whose reset value is 4 is stored as 4; one not picked goes from 3 to 2, or stays
// at 0. Counting starts from the stored values, not from the games' own copies.
void GameManager::resetCd() {
    std::vector<int> cds = getCurrentCds();
    for (Game* game : _gameList) {
        int k = game->getGameNumber() - 1;
        if (k < 0 || k >= static_cast<int>(cds.size())) continue;
        cds[k] = game->isSelected() ? game->getResetCd() : std::max(cds[k] - 1, 0);
    }
    ProgressStore::writeList(kCurrentCd, cds);
}
