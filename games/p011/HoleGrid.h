#pragma once

#include <array>

#include "engine/math/Vec2.h"

// The hole in the wall as a 7 x 6 grid over the wall picture: cells over the picture's transparent
// surroundings never count; the others count the cement blobs put into them.
class HoleGrid {
public:
    static constexpr int kColumns = 7;
    static constexpr int kRows = 6;
    static constexpr int kCells = kColumns * kRows;
    static constexpr int kOutside = -1;

    // Every cell counted empty, over a picture of that size.
    void reset(float width, float height);
    float width() const { return _width; }
    float height() const { return _height; }
    // The centre of a cell in the picture's space.
    engine::Vec2 cellCentre(int cell) const;
    void markOutside(int cell);
    // The cell under a point of the picture's space, or -1 outside the picture.
    int cellAt(const engine::Vec2& point) const;
    // One more blob into the cell under the point; false (nothing changed) when that is no cell or
    // an outside cell.
    bool addBlob(const engine::Vec2& point);
    int count(int cell) const { return _cells[static_cast<size_t>(cell)]; }
    // Cells of the hole without a blob yet.
    int emptyCells() const;
    bool isFull() const { return emptyCells() == 0; }

private:
    std::array<int, kCells> _cells{};
    float _width = 0.f;
    float _height = 0.f;
};
