/*
 * Maps points of the picture to cells numbered row by row and counts the blobs in each. reset
 * comes first, because a grid without a size finds no cell, and markOutside follows it, because
 * reset also clears those marks.
 */
#include "games/p011/HoleGrid.h"

void HoleGrid::reset(float width, float height) {
    _width = width;
    _height = height;
    _cells.fill(0);
}

// On a 700 by 600 picture, cell 9 is column 2, row 1, with its centre at (250, 150).
engine::Vec2 HoleGrid::cellCentre(int cell) const {
    return engine::Vec2((static_cast<float>(cell % kColumns) + 0.5f) * _width / kColumns,
                        (static_cast<float>(cell / kColumns) + 0.5f) * _height / kRows);
}

void HoleGrid::markOutside(int cell) {
    if (cell >= 0 && cell < kCells) _cells[static_cast<size_t>(cell)] = kOutside;
}

int HoleGrid::cellAt(const engine::Vec2& point) const {
    if (_width <= 0.f || _height <= 0.f) return -1;
    if (point.x < 0.f || point.y < 0.f || point.x > _width || point.y > _height) return -1;
    // A point on the far edge belongs to the last column or row.
    int column = static_cast<int>(point.x / (_width / kColumns));
    int row = static_cast<int>(point.y / (_height / kRows));
    // On a picture 700 wide, x = 700 gives column 7, which is brought back to 6.
    if (column >= kColumns) column = kColumns - 1;
    if (row >= kRows) row = kRows - 1;
    return column + row * kColumns;
}

bool HoleGrid::addBlob(const engine::Vec2& point) {
    const int cell = cellAt(point);
    // Refusing outside cells also protects their mark: adding one to -1 would give 0, an empty
    // cell.
    if (cell < 0 || _cells[static_cast<size_t>(cell)] == kOutside) return false;
    ++_cells[static_cast<size_t>(cell)];
    return true;
}

int HoleGrid::emptyCells() const {
    int empty = 0;
    for (int value : _cells)
        if (value == 0) ++empty;
    return empty;
}
