/*
 * Holds the grid geometry and the set tables as static functions over one shared table of sets not
 * yet drawn. A draw yields a set index and its kinds, and that index later finds each kind's
 * anchor cell in the solution table. For a dragged piece a centre becomes the cells it covers, and
 * the way back turns the lowest covered cell into a resting centre. The shapes are written down
 * twice, in squaresOf and in putDownPos, and the two must agree.
 */
#include "games/p004/TetrisRules.h"

#include <algorithm>

namespace {
// Constant copy used for refilling. Entry i must name the same four kinds as pairs 4i to 4i + 3 of
// TypePos; their cells add up to nine, as 1269 covers 1 + 1 + 3 + 4.
const int kFruitSets[10] = {1269, 2349, 3457, 3456, 1458, 1278, 1268, 2358, 1467, 2467};

// The squares of each kind, as offsets of their centres from the piece's centre, in cells.
std::vector<engine::Vec2> squaresOf(int type) {
    switch (type) {
        case 3:
        case 4:
        case 13:
        case 15:
            return {{0.f, 0.5f}, {0.f, -0.5f}};
        case 5:
            return {{-0.5f, 0.f}, {0.5f, 0.f}};
        case 6:  // the box less its top-left square
            return {{0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};
        case 7:  // the box less its bottom-right square
            return {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}};
        case 8:
            return {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};
        case 9:  // three across and one under the middle
            return {{-1.f, 0.5f}, {0.f, 0.5f}, {1.f, 0.5f}, {0.f, -0.5f}};
        default:
            return {{0.f, 0.f}};
    }
}
}  // namespace

int g_TetrisArray[10] = {1269, 2349, 3457, 3456, 1458, 1278, 1268, 2358, 1467, 2467};

const std::pair<int, int> TypePos[47] = {
    {1, 3}, {2, 6}, {6, 5}, {9, 0},                          // set 0
    {2, 7}, {3, 3}, {4, 5}, {9, 0},                          // set 1
    {3, 0}, {4, 5}, {5, 6}, {7, 1},                          // set 2
    {3, 0}, {4, 5}, {5, 1}, {6, 4},                          // set 3
    {1, 2}, {4, 5}, {5, 6}, {8, 0},                          // set 4
    {1, 2}, {2, 6}, {7, 0}, {8, 4},                          // set 5
    {1, 2}, {2, 6}, {6, 5}, {8, 0},                          // set 6
    {2, 2}, {3, 5}, {5, 6}, {8, 0},                          // set 7
    {1, 0}, {4, 3}, {6, 5}, {7, 1},                          // set 8
    {2, 2}, {4, 5}, {6, 4}, {7, 0},                          // set 9
    {1, 2}, {2, 1}, {3, 0}, {4, 3}, {5, 7}, {6, 5}, {7, 4},  // the machine parts
};

void TetrisRules::refillFruitSets() {
    std::copy(std::begin(kFruitSets), std::end(kFruitSets), std::begin(g_TetrisArray));
}

int TetrisRules::drawFruitSet(const std::function<int(int)>& randomInt, std::vector<int>* types) {
    types->clear();
    // At least one entry must be non-zero from here on, or the search below would never end.
    if (std::all_of(std::begin(g_TetrisArray), std::end(g_TetrisArray), [](int v) { return v == 0; }))
        refillFruitSets();
    // Up to 1000 redraws are made, then the index steps forward and wraps: a used 3 moves on to 4,
    // a 9 to 0.
    int index = randomInt(kSets);
    // A bad draw (outside the table) walks on instead of asking forever.
    for (int tries = 0; index < 0 || index >= kSets || g_TetrisArray[index] == 0; ++tries)
        index = tries < 1000 ? randomInt(kSets) : (index + 1 + kSets) % kSets;
    for (int digits = g_TetrisArray[index]; digits > 0; digits /= 10) types->push_back(digits % 10);
    g_TetrisArray[index] = 0;
    return index;
}

int TetrisRules::getShadowPos(int type, int set) {
    if (set < 0 || set >= kSets) return -1;
    for (int i = set * 4; i < set * 4 + 4; ++i)
        if (TypePos[i].first == type) return TypePos[i].second;
    return -1;
}

int TetrisRules::getShadowPos(int part) {
    for (int i = kSets * 4; i < kSets * 4 + 7; ++i)
        if (TypePos[i].first == part) return TypePos[i].second;
    return -1;
}

int TetrisRules::cellAt(const engine::Vec2& point) {
    // Tested before the casts, which cut toward zero and would put x = -50 in column 0. The upper
    // edge is excluded because 378 / 126 would give column 3.
    if (point.x < 0.f || point.y < 0.f || point.x >= 3.f * kCell || point.y >= 3.f * kCell) return -1;
    const int column = static_cast<int>(point.x / kCell);
    // Rows count from the top but y grows upward, so y = 300 lies in band 2 from the bottom, which
    // is row 0.
    const int row = 2 - static_cast<int>(point.y / kCell);
    return 3 * row + column;
}

std::vector<int> TetrisRules::tipCells(int type, const engine::Vec2& centre, int touchedCell) {
    std::vector<int> cells;
    const std::vector<engine::Vec2> squares = squaresOf(type);
    if (squares.size() == 1) {
        if (touchedCell >= 0) cells.push_back(touchedCell);
        return cells;
    }
    for (const engine::Vec2& square : squares) {
        const int cell = cellAt(centre + square * kCell);
        if (cell >= 0) cells.push_back(cell);
    }
    // Sorting puts the lowest cell first, which is the anchor putDownPos expects when the whole
    // piece lies inside the grid.
    std::sort(cells.begin(), cells.end());
    return cells;
}

// Finds the rows and columns the piece spans and returns the middle of that box. Kind 6 at anchor
// 1 spans columns 0 to 1 and rows 0 to 1, giving (126, 252). The anchor must be 0 to 8 with room
// for the piece, as neither is checked here.
engine::Vec2 TetrisRules::putDownPos(int type, int anchor) {
    const int row = anchor / 3;
    const int column = anchor % 3;
    int firstColumn = column, lastColumn = column, lastRow = row;
    switch (type) {
        case 3:
        case 4:
        case 13:
        case 15:
            lastRow = row + 1;
            break;
        case 5:
            lastColumn = column + 1;
            break;
        case 6:  // its lowest cell is the top right of its box
            firstColumn = column - 1;
            lastRow = row + 1;
            break;
        case 7:
        case 8:
            lastColumn = column + 1;
            lastRow = row + 1;
            break;
        case 9:
            lastColumn = column + 2;
            lastRow = row + 1;
            break;
        default:
            break;
    }
    const float x = kCell * static_cast<float>(firstColumn + lastColumn + 1) / 2.f;
    const float y = 3.f * kCell - kCell * static_cast<float>(row + lastRow + 1) / 2.f;
    return engine::Vec2(x, y);
}

bool TetrisRules::isMachineLayout(const std::array<int, 9>& types) {
    // Kinds 13 and 15 cover two cells each, so they appear twice, one above the other.
    static const std::array<int, 9> kWanted = {12, 11, 10, 13, 16, 15, 13, 14, 15};
    return types == kWanted;
}
