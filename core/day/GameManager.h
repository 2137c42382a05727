#pragma once

#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/Vec2.h"

class Building;
class EEvent;
class Game;
class Model;

// The game's state for the whole process: today's buildings, games and phone tasks, the hero, how
// the next screen is reached and which one runs, where the town map was scrolled, and the
// persisted progress (smileys, pendants, stickers, cooldowns, a few screen choices).
//
// Made by the first getInstance and kept for the process. Every persisted value is written and
// flushed the moment it changes; nothing is saved at exit. Engine thread only.
//
// Screen numbers (`GameNumber`) and jump types are plain ints here: 0 town map, 1 to 12 the repair
// games, 13 sticker book, 14 dress-up room, 15 home page; jump types 1 home to map, 2 new day, 3
// back from dress-up, 4 game left by its back button, 5 game finished, 7 to dress-up, 8 map to
// game, 9 reload.
class GameManager : public engine::Ref {
public:
    static constexpr int kStickerCount = 30;
    static constexpr int kMaxSmileys = 89;
    static constexpr int kGamesPerDay = 6;

    static GameManager* getInstance();
    static void destroy();
    ~GameManager() override;

    // Seeds the random source; getInstance does not call it.
    virtual bool init();
    virtual bool isNewDay() const { return _newDay; }
    virtual void setNewDay(bool newDay) { _newDay = newDay; }
    virtual int getAdsPlace() const { return _adsPlace; }
    virtual void setAdsPlace(int place) { _adsPlace = place; }
    virtual int getJumpType() const { return _jumpType; }
    virtual void setJumpType(int type) { _jumpType = type; }
    virtual int getCurrentGameNumber() const { return _currentGameNumber; }
    virtual void setCurrentGameNumber(int n) { _currentGameNumber = n; }
    // The day's hero, side view; null until the first day is built.
    virtual Model* getVimsy() const { return _vimsy; }
    virtual engine::Vec2 getScenePosition() const { return _scenePosition; }
    virtual void setScenePosition(const engine::Vec2& position) { _scenePosition = position; }
    // The day's lists; each entry holds one reference owned by the manager.
    virtual std::vector<Building*>& getBuildingList() { return _buildingList; }
    virtual std::vector<Game*>& getGameList() { return _gameList; }
    virtual std::vector<EEvent*>& getEventList() { return _eventList; }
    virtual int getNewPasterId() const { return _newPasterId; }
    virtual void setNewPasterId(int id) { _newPasterId = id; }
    virtual bool isNewPendant() const { return _newPendant; }
    virtual void setNewPendant(bool newPendant) { _newPendant = newPendant; }

    // ---- Look-ups over today's lists: the first match, null when none.
    Building* getBuildingById(int id) const;
    Game* getGameByGameNunber(int gameNumber) const;
    Game* getGameById(int id) const { return getGameByGameNunber(id); }
    // Whether a game of today's list has a customer of character number n.
    bool haveModelInGameList(int n) const;
    bool haveNoViewEvent() const;
    // The hero may go to bed: fewer than five tasks, or all but four of them done.
    bool canSleep() const;

    // ---- Persisted values (each setter writes and flushes).
    int getSmileyCount() const;
    void setSmileyCount(int count);
    int getSmileyCountWithCurrent() const;
    void setSmileyCountWithCurrent(int count);
    int getPendantIndex() const;
    void setPendantIndex(int index);
    int getOldPendantIndex() const;
    void setOldPendantIndex(int index);
    int getBridgeIndex() const;
    void setBridgeIndex(int index);
    int getBackGameId() const;
    void setBackGameId(int id);
    bool getClothSceneTouch() const;
    void setClothSceneTouch(bool touched);
    bool getClothScene() const;
    void setClothScene(bool in);

    // ---- Progress.
    // One smiley more, up to 89; the running count of new smileys reports 10, 20 and 30.
    void addOneSmiley();
    // The first task of that game: a smiley, then done and seen. Nothing when no task has it.
    void setEventCompleteByGameId(int gameId);
    // Finishes today's game n: its task is done, its building repaired, and it leaves the list.
    void setGameComplete(int gameNumber);
    // The end of a repair: the sticker got and the game complete (its smiley counted), written in
    // one store transaction, so a game killed meanwhile keeps all of it or none.
    void finishGame(int gameNumber, int sticker);
    void eraseEventByGameId(int gameId);

    // ---- Stickers 0 to 29: 0 not got, 1 got and new, 2 got and seen.
    std::vector<int> getPasterList();
    void getOnePaster(int id);
    void setPasterNotNew(int id);
    bool pasterIsNotGeted(int id);
    // For -1: whether any sticker was got.
    bool pasterIsGeted(int id);
    bool pasterIsNew(int id);

    // ---- The day (building it is the daily selection).
    // Builds a new day when the new-day flag is set; otherwise nothing.
    void initNewDay();
    void initBuildingList();
    void initGameList();
    // Writes the games' starting cooldowns when none are stored.
    void setDefaultCd();
    void randomGame();
    // Picked games get their reset cooldown, the others one less (not below 0); saved.
    void resetCd();
    // Removes id's first occurrence from list: true when the list held at least three entries
    // before; true also when id is not in list.
    static bool checkMax3List(std::vector<int>& list, int id);
    // Inserts and retains game, before the first game that is not lower: by cooldown, or by the
    // number of customers its building may have.
    static void insertGame(Game* game, std::vector<Game*>& list, bool byCd);

    // The stored cooldowns, always twelve: a short list is completed from the game table.
    std::vector<int> getCurrentCds() const;

private:
    GameManager() = default;
    void releaseDay();
    std::vector<int>& pasterCache();

    static GameManager* s_instance;

    bool _newDay = true;
    int _adsPlace = -2;
    int _jumpType = 0;
    int _currentGameNumber = 1;
    Model* _vimsy = nullptr;
    engine::Vec2 _scenePosition{-80.f, 0.f};
    std::vector<Building*> _buildingList;
    std::vector<Game*> _gameList;
    std::vector<EEvent*> _eventList;
    int _newPasterId = -1;
    std::vector<int> _pasterCache;
    bool _newPendant = false;
};
