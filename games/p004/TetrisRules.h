#pragma once

#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "engine/math/Vec2.h"

// The ten fruit sets of the machine-box puzzle, four piece kinds a set as decimal digits (drawn
// lowest digit first). A drawn set is set to 0 until every set has been drawn.
extern int g_TetrisArray[10];
// For each fruit set four (kind, anchor cell) pairs of its solution, then the anchor cell of each
// machine part (kind - 9). The anchor is the lowest cell the piece covers.
extern const std::pair<int, int> TypePos[47];

// The grid rules of the puzzle: a 3 x 3 grid of 126-px cells, numbered row by row from the top
// left, laid out in the space of the grid picture (y up, the top row highest).
class TetrisRules {
public:
    static constexpr float kCell = 126.f;
    static constexpr int kSets = 10;

    TetrisRules() = delete;

    // Draws an unused fruit set with `randomInt(10)` and marks it used; once all ten are used the
    // table is filled again first, so a long run of plays never runs out. Returns the set's index
    // and appends its kinds (lowest digit first) to `types` after emptying it.
    static int drawFruitSet(const std::function<int(int)>& randomInt, std::vector<int>* types);
    // Puts every set back (what the table held when the program started).
    static void refillFruitSets();

    // The anchor cell of a fruit kind in a set's solution, or of a machine part (its number 1..7);
    // -1 when there is none.
    static int getShadowPos(int type, int set);
    static int getShadowPos(int part);

    // The cell holding a point of the grid space, -1 outside.
    static int cellAt(const engine::Vec2& point);
    // The cells a piece of `type` dragged with its centre at `centre` would cover, sorted, without
    // the squares that fall outside the grid. A one-cell piece takes the touched cell.
    static std::vector<int> tipCells(int type, const engine::Vec2& centre, int touchedCell);
    // Where a piece lands when its lowest cell is `anchor`: the centre of the box of its cells.
    static engine::Vec2 putDownPos(int type, int anchor);
    // The kinds read row by row, for the machine stage: the one arrangement that completes it.
    static bool isMachineLayout(const std::array<int, 9>& types);
};
