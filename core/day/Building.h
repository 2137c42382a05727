#pragma once

#include <vector>

#include "engine/base/Ref.h"

namespace engine {
class Node;
}
class Game;
class Model;
class RZSkeletonAnimation;
class ThoughtBubble;

// One of the town's twelve buildings for today: the games and customers it may get, its looks,
// whether it broke today, and the customer or bubble waiting in front of it.
//
// The building holds one reference to its customers and its bubble; the map's nodes (build,
// specials) and the game are only pointed at.
class Building : public engine::Ref {
public:
    // Zero-filled and autoreleased; the caller sets the fields.
    static Building* create();
    ~Building() override;

    virtual int getBuildingId() const { return _buildingId; }
    virtual void setBuildingId(int id) { _buildingId = id; }
    virtual bool isNeedCheck() const { return _needCheck; }
    virtual void setNeedCheck(bool needCheck) { _needCheck = needCheck; }
    virtual std::vector<int> getGameIdList() const { return _gameIdList; }
    virtual void setGameIdList(const std::vector<int>& list) { _gameIdList = list; }
    virtual std::vector<int> getModelIdList() const { return _modelIdList; }
    virtual void setModelIdList(const std::vector<int>& list) { _modelIdList = list; }
    virtual int getGoodStateId() const { return _goodStateId; }
    virtual void setGoodStateId(int id) { _goodStateId = id; }
    virtual bool isHaveBadState() const { return _haveBadState; }
    virtual void setHaveBadState(bool have) { _haveBadState = have; }
    virtual RZSkeletonAnimation* getBuild() const { return _build; }
    virtual void setBuild(RZSkeletonAnimation* build) { _build = build; }
    virtual engine::Node* getSpecial1() const { return _special1; }
    virtual void setSpecial1(engine::Node* node) { _special1 = node; }
    virtual engine::Node* getSpecial2() const { return _special2; }
    virtual void setSpecial2(engine::Node* node) { _special2 = node; }
    // The three owned pointers below take a reference to the new value and drop the old one.
    virtual ThoughtBubble* getBubble() const { return _bubble; }
    virtual void setBubble(ThoughtBubble* bubble);
    virtual bool isBad() const { return _bad; }
    virtual void setBad(bool bad) { _bad = bad; }
    virtual bool isRepaired() const { return _repaired; }
    virtual void setRepaired(bool repaired) { _repaired = repaired; }
    // Not owned: today's game list holds it, and a finished game is taken off (null from then on).
    virtual Game* getGame() const { return _game; }
    virtual void setGame(Game* game) { _game = game; }
    virtual Model* getModel() const { return _model; }
    virtual void setModel(Model* model);
    virtual Model* getModel2() const { return _model2; }
    virtual void setModel2(Model* model);
    virtual int getModelId() const { return _modelId; }
    virtual void setModelId(int id) { _modelId = id; }
    virtual int getGameId() const { return _gameId; }
    virtual void setGameId(int id) { _gameId = id; }

    // Lets go of the customers and the bubble (the end of a day).
    void releasePeople();

private:
    Building() = default;

    int _buildingId = 0;
    bool _needCheck = false;
    std::vector<int> _gameIdList;
    std::vector<int> _modelIdList;
    int _goodStateId = 0;
    bool _haveBadState = false;
    RZSkeletonAnimation* _build = nullptr;
    engine::Node* _special1 = nullptr;
    engine::Node* _special2 = nullptr;
    ThoughtBubble* _bubble = nullptr;
    bool _bad = false;
    bool _repaired = false;
    Game* _game = nullptr;
    Model* _model = nullptr;
    Model* _model2 = nullptr;
    int _modelId = 0;
    int _gameId = 0;
};
