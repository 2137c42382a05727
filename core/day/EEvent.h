#pragma once

#include "engine/base/Ref.h"

namespace engine {
class Node;
}

// One task on the phone for today: which game to play for which customer at which building, and
// whether the player has seen and finished it.
class EEvent : public engine::Ref {
public:
    // Zero-filled and autoreleased; the caller sets the fields.
    static EEvent* create();

    virtual int getGameId() const { return _gameId; }
    virtual void setGameId(int id) { _gameId = id; }
    virtual int getModelId() const { return _modelId; }
    virtual void setModelId(int id) { _modelId = id; }
    virtual int getBuildingId() const { return _buildingId; }
    virtual void setBuildingId(int id) { _buildingId = id; }
    virtual bool isView() const { return _view; }
    virtual void setView(bool view) { _view = view; }
    virtual bool isComplete() const { return _complete; }
    virtual void setComplete(bool complete) { _complete = complete; }
    // Not owned: the phone's task list attaches its row here.
    virtual engine::Node* getUserNode() const { return _userNode; }
    virtual void setUserNode(engine::Node* node) { _userNode = node; }

private:
    EEvent() = default;

    int _gameId = 0;
    int _modelId = 0;
    int _buildingId = 0;
    bool _view = false;
    bool _complete = false;
    engine::Node* _userNode = nullptr;
};
