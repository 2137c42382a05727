#pragma once

#include <string>
#include <vector>

#include "framework/sprites/RZSprite.h"

// The kinds of puzzle piece: 1..9 fruit, 10..16 parts of the ice-cream machine.
using ObjectType = int;

// One draggable piece of the machine-box puzzle: its kind, how many cells it covers and, while it
// lies in the grid, the cells it occupies.
class TetrisSprite : public RZSprite {
public:
    // From the part frame picture (withNullImage, the part's skeleton stands on it) or the piece's
    // own picture; null when the picture cannot be loaded.
    static TetrisSprite* create(ObjectType type, bool withNullImage);

    static std::string getSpritePath(ObjectType type);
    static std::string getAniSpritePath(ObjectType type);
    // The cell where a machine part belongs, -1 for fruit or anything else.
    static int getTetrisCorrectPosIndex(ObjectType type);
    // How many cells the kind covers; 0 outside 1..16.
    static int tetrisNumberOf(ObjectType type);

    void setType(ObjectType type) { _type = type; }
    ObjectType getType() const { return _type; }
    // Kinds outside 1..16 leave the number as it was.
    void setTetrisNumber(ObjectType type);
    int getTetrisNumber() const { return _tetrisNumber; }
    void setArrayIndex(const std::vector<int>& cells) { _cells = cells; }
    std::vector<int> getArrayIndex() const { return _cells; }
    void clearTetris() { _cells.clear(); }

protected:
    TetrisSprite() = default;

private:
    std::vector<int> _cells;
    ObjectType _type = 0;
    int _tetrisNumber = 1;
};
