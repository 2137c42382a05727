#pragma once

#include "engine/base/Ref.h"

class Building;

// One repair game in the day's selection: its cooldowns, whether today picked it, and the building
// it repairs.
class Game : public engine::Ref {
public:
    // Zero-filled and autoreleased; the caller sets the fields.
    static Game* create();

    virtual int getGameNumber() const { return _gameNumber; }
    virtual void setGameNumber(int n) { _gameNumber = n; }
    virtual int getCd() const { return _cd; }
    virtual void setCd(int cd) { _cd = cd; }
    virtual int getResetCd() const { return _resetCd; }
    virtual void setResetCd(int cd) { _resetCd = cd; }
    virtual bool isSelected() const { return _selected; }
    virtual void setSelected(bool selected) { _selected = selected; }
    // Not owned: the day's building list holds the building.
    virtual Building* getBuilding() const { return _building; }
    virtual void setBuilding(Building* building) { _building = building; }

private:
    Game() = default;

    int _gameNumber = 0;
    int _cd = 0;
    int _resetCd = 0;
    bool _selected = false;
    Building* _building = nullptr;
};
