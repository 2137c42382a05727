/*
 * Runs the day's state and the stored progress. The building, game and task lists each own a
 * reference to their entries, given back on removal or in releaseDay. Finishing a game passes from
 * finishGame through setGameComplete to the matching task and the smiley counters. Plain values go
 * to ProgressStore on every call, while sticker states are loaded once into a cache and written
 * back after each change.
 */
#include "core/day/GameManager.h"

#include <algorithm>
#include <climits>

#include "core/bubble/ThoughtBubble.h"
#include "core/characters/Model.h"
#include "core/day/Building.h"
#include "core/day/EEvent.h"
#include "core/day/Game.h"
#include "core/day/ProgressStore.h"
#include "engine/base/Log.h"
#include "framework/utils/RZUtils.h"

GameManager* GameManager::s_instance = nullptr;

namespace {
// These strings are the keys of saved progress, so changing one, odd spelling included, would cut
// it off from values already stored.
const char* const kSmileyCount = "smiley_count";
const char* const kSmileyCountCurr = "smiley_count_curr";
const char* const kPendantIndex = "pandant_index";
const char* const kOldPendantIndex = "pandant_old_index";
const char* const kBridgeIndex = "bridge_index";
const char* const kBackGameId = "back_game_id";
const char* const kClothTouch = "cloth_touch";
const char* const kClothSceneIn = "cloth_scene_in";
const char* const kPasterList = "paster_list";
}  // namespace

// Created on first use; the reference from new is the one destroy gives back.
GameManager* GameManager::getInstance() {
    if (!s_instance) s_instance = new GameManager();
    return s_instance;
}

void GameManager::destroy() {
    if (!s_instance) return;
    GameManager* manager = s_instance;
    // Cleared before the release so the static pointer never refers to an object being torn down.
    s_instance = nullptr;
    manager->release();
}

GameManager::~GameManager() {
    releaseDay();
    engine::releaseAndNull(_vimsy);
}

bool GameManager::init() {
    RZUtils::randomize();
    return true;
}

// Buildings let go of their people explicitly, because a building retained elsewhere would outlive
// this release and keep them. The lists end up empty, so a second call does nothing.
void GameManager::releaseDay() {
    for (Building* building : _buildingList) {
        building->releasePeople();
        building->release();
    }
    _buildingList.clear();
    for (Game* game : _gameList) game->release();
    _gameList.clear();
    for (EEvent* event : _eventList) event->release();
    _eventList.clear();
}

// ---- Look-ups

Building* GameManager::getBuildingById(int id) const {
    for (Building* building : _buildingList) {
        if (building->getBuildingId() == id) return building;
    }
    return nullptr;
}

Game* GameManager::getGameByGameNunber(int gameNumber) const {
    for (Game* game : _gameList) {
        if (game->getGameNumber() == gameNumber) return game;
    }
    return nullptr;
}

// Reaches the customer through the building of a game still listed, so finishing that game stops
// its customer from counting.
bool GameManager::haveModelInGameList(int n) const {
    for (Game* game : _gameList) {
        Building* building = game->getBuilding();
        if (building && building->getModel() && building->getModel()->getModelNo() == n) return true;
    }
    return false;
}

bool GameManager::haveNoViewEvent() const {
    for (EEvent* event : _eventList) {
        if (!event->isView()) return true;
    }
    return false;
}

// Allows sleep once at most four tasks are open: 5 tasks need 1 complete, 7 need 3.
bool GameManager::canSleep() const {
    int events = static_cast<int>(_eventList.size());
    if (events < 5) return true;
    int complete = 0;
    for (EEvent* event : _eventList) {
        if (event->isComplete()) ++complete;
    }
    return complete >= events - 4;
}

// ---- Persisted values

int GameManager::getSmileyCount() const {
    return ProgressStore::readInt(kSmileyCount, 0, 0, kMaxSmileys);
}
void GameManager::setSmileyCount(int count) {
    ProgressStore::writeInt(kSmileyCount, count);
}
int GameManager::getSmileyCountWithCurrent() const {
    return ProgressStore::readInt(kSmileyCountCurr, 0, 0, kMaxSmileys);
}
void GameManager::setSmileyCountWithCurrent(int count) {
    ProgressStore::writeInt(kSmileyCountCurr, count);
}
int GameManager::getPendantIndex() const {
    return ProgressStore::readInt(kPendantIndex, 0, 0, INT_MAX);
}
void GameManager::setPendantIndex(int index) {
    ProgressStore::writeInt(kPendantIndex, index);
}
int GameManager::getOldPendantIndex() const {
    return ProgressStore::readInt(kOldPendantIndex, 0, 0, INT_MAX);
}
void GameManager::setOldPendantIndex(int index) {
    ProgressStore::writeInt(kOldPendantIndex, index);
}
int GameManager::getBridgeIndex() const {
    // Falls back on -1 instead of 0, so a missing value stays distinct from index 0.
    return ProgressStore::readInt(kBridgeIndex, -1);
}
void GameManager::setBridgeIndex(int index) {
    ProgressStore::writeInt(kBridgeIndex, index);
}
int GameManager::getBackGameId() const {
    return ProgressStore::readInt(kBackGameId, 0);
}
void GameManager::setBackGameId(int id) {
    ProgressStore::writeInt(kBackGameId, id);
}
bool GameManager::getClothSceneTouch() const {
    return ProgressStore::readBool(kClothTouch, false);
}
void GameManager::setClothSceneTouch(bool touched) {
    ProgressStore::writeBool(kClothTouch, touched);
}
bool GameManager::getClothScene() const {
    return ProgressStore::readBool(kClothSceneIn, false);
}
void GameManager::setClothScene(bool in) {
    ProgressStore::writeBool(kClothSceneIn, in);
}

// ---- Progress

void GameManager::addOneSmiley() {
    // The total gates both counters: once it reaches kMaxSmileys, the current count stops too and
    // no event is sent.
    int count = getSmileyCount();
    if (count >= kMaxSmileys) return;
    setSmileyCount(count + 1);
    int current = getSmileyCountWithCurrent() + 1;
    setSmileyCountWithCurrent(current);
    // Tests for equality so that an event goes out on the step reaching the mark, such as 9 to 10,
    // and not on later ones.
    if (current == 10) RZUtils::umengEvent0("tenTags");
    if (current == 20) RZUtils::umengEvent0("twentyTags");
    if (current == 30) RZUtils::umengEvent0("allTags");
}

// Completes only the first task with this game and pays one smiley for it. Marking it viewed as
// well keeps haveNoViewEvent from reporting a finished task.
void GameManager::setEventCompleteByGameId(int gameId) {
    for (EEvent* event : _eventList) {
        if (event->getGameId() != gameId) continue;
        addOneSmiley();
        event->setComplete(true);
        event->setView(true);
        return;
    }
}

// A game not in the list changes nothing, so repeating the call after the game has been removed
// pays no second smiley.
void GameManager::setGameComplete(int gameNumber) {
    auto it = std::find_if(_gameList.begin(), _gameList.end(),
                           [gameNumber](Game* game) { return game->getGameNumber() == gameNumber; });
    if (it == _gameList.end()) return;
    Game* game = *it;
    setEventCompleteByGameId(gameNumber);
    if (Building* building = game->getBuilding()) {
        building->setRepaired(true);
        // The game is freed below; the building must not point at it on the next map.
        if (building->getGame() == game) building->setGame(nullptr);
    }
    // The list gives up its pointer before the reference is dropped. The release comes last
    // because the steps above still read the game.
    _gameList.erase(it);
    game->release();
}

// Groups the sticker and smiley writes in one transaction. The two halves are independent: an
// invalid sticker still completes the game, and an unlisted game still grants the sticker.
void GameManager::finishGame(int gameNumber, int sticker) {
    ProgressStore::beginTransaction();
    getOnePaster(sticker);
    setGameComplete(gameNumber);
    ProgressStore::commitTransaction();
}

// Removes the first matching task without completing it, so no smiley is added.
void GameManager::eraseEventByGameId(int gameId) {
    auto it = std::find_if(_eventList.begin(), _eventList.end(),
                           [gameId](EEvent* event) { return event->getGameId() == gameId; });
    if (it == _eventList.end()) return;
    EEvent* event = *it;
    _eventList.erase(it);
    event->release();
}

// ---- Stickers

std::vector<int>& GameManager::pasterCache() {
    // An empty cache means not loaded yet. Every path below leaves kStickerCount entries, which
    // lets callers index it after checking only the id.
    if (_pasterCache.empty()) {
        bool bad = false;
        _pasterCache = ProgressStore::readList(kPasterList, {}, bad);
        // The game always writes all thirty; anything else comes from an edited or damaged store.
        // Stickers it does not name, or names unreadably, count as not got, and the repaired list
        // is stored so every later update indexes a full list.
        const bool wrongSize =
            !_pasterCache.empty() && _pasterCache.size() != static_cast<size_t>(kStickerCount);
        // A state is 0 (not got), 1 (new) or 2 (seen).
        if (ProgressStore::clampEach(_pasterCache, 0, 2)) {
            engine::logPrint(engine::LogPriority::Warn, "GameManager",
                             "stored \"paster_list\" has states outside 0 to 2; clamped");
            // Skipped when the length or readability repair below is due, since that one stores
            // the clamped list anyway.
            if (!bad && !wrongSize) ProgressStore::writeList(kPasterList, _pasterCache);
        }
        if (bad || wrongSize) {
            engine::logPrint(engine::LogPriority::Warn, "GameManager",
                             "stored \"paster_list\" has %zu entries (%s) instead of %d states; repaired",
                             _pasterCache.size(), bad ? "some unreadable" : "all readable", kStickerCount);
            // A list of 12 gains 18 zeros, and one of 35 loses its last five.
            _pasterCache.resize(kStickerCount, 0);
            ProgressStore::writeList(kPasterList, _pasterCache);
        }
    }
    // Reached with nothing stored, as on a first run; the blank list is saved at once.
    if (_pasterCache.empty()) {
        _pasterCache.assign(kStickerCount, 0);
        ProgressStore::writeList(kPasterList, _pasterCache);
    }
    return _pasterCache;
}

// Hands out a copy, so changing it affects neither the cache nor the store.
std::vector<int> GameManager::getPasterList() {
    return pasterCache();
}

// Moves a sticker from 0 to 1 only. One already got keeps its state, and _newPasterId keeps its
// earlier value.
void GameManager::getOnePaster(int id) {
    if (id < 0 || id >= kStickerCount) return;
    // A reference into the cache, so the assignment below updates memory and the write then brings
    // the store level.
    std::vector<int>& states = pasterCache();
    if (states[id] != 0) return;
    states[id] = 1;
    ProgressStore::writeList(kPasterList, states);
    _newPasterId = id;
}

// Moves only 1 to 2; a sticker not yet got can't become seen.
void GameManager::setPasterNotNew(int id) {
    if (id < 0 || id >= kStickerCount) return;
    std::vector<int>& states = pasterCache();
    if (states[id] != 1) return;
    states[id] = 2;
    ProgressStore::writeList(kPasterList, states);
}

// Not the exact opposite of pasterIsGeted: for an id out of range both return false.
bool GameManager::pasterIsNotGeted(int id) {
    if (id < 0 || id >= kStickerCount) return false;
    return pasterCache()[id] == 0;
}

// The id -1 asks whether at least one sticker has been got; other ids ask about that sticker
// alone.
bool GameManager::pasterIsGeted(int id) {
    if (id == -1) {
        for (int state : pasterCache()) {
            if (state == 1 || state == 2) return true;
        }
        return false;
    }
    if (id < 0 || id >= kStickerCount) return false;
    int state = pasterCache()[id];
    return state == 1 || state == 2;
}

// True from getOnePaster until setPasterNotNew marks the sticker as seen.
bool GameManager::pasterIsNew(int id) {
    if (id < 0 || id >= kStickerCount) return false;
    return pasterCache()[id] == 1;
}
