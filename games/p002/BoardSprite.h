#pragma once

#include "framework/sprites/RZSprite.h"

// 0 is a plain board; 1 to 8 make the fitting pairs 1-2, 3-4, 5-6 and 7-8.
using BoardType = int;

// One board of the seesaw's new seat: its picture and which board fits on it.
class BoardSprite : public RZSprite {
public:
    // Null (and a log line) when the board's picture does not load.
    static BoardSprite* create(BoardType type);
    // The type that fits on a board of `type`: its pair partner, 0 for a plain board.
    static BoardType okMatchFor(BoardType type);

    void setType(BoardType type) { _type = type; }
    BoardType getType() const { return _type; }
    BoardType getOkMatchType() const { return okMatchFor(_type); }

private:
    BoardType _type = 0;
};
