#pragma once

#include <array>
#include <cstdint>

#include "engine/math/Vec2.h"

// The hole to fill, seen as 8 x 6 cells (row 0 at the bottom). A cell the hole's picture does not
// cover needs no cement (-1); the others count the blobs dropped in them. A blob needs a short
// pause and a little travel since the last one.
class CementGrid {
public:
    static constexpr int kColumns = 8;
    static constexpr int kRows = 6;
    static constexpr int kCells = kColumns * kRows;
    static constexpr int64_t kMinIntervalMs = 30;
    static constexpr float kMinMoveSquared = 10.f;

    void reset(float width, float height);
    // The centre of a cell, in hole space.
    engine::Vec2 cellCentre(int cell) const;
    void setNeedless(int cell) { _cells[static_cast<size_t>(cell)] = -1; }

    // The cell under a point of hole space, or -1 outside the hole. A point on the right or top
    // edge belongs to the last column or row.
    int cellAt(const engine::Vec2& point) const;

    // A blob at `point` (hole space) at time `nowMs`: false when it comes too soon, too close to the
    // last one, outside the hole or over a cell that needs none. Otherwise the cell counts it.
    bool tryAdd(const engine::Vec2& point, int64_t nowMs);

    int emptyCells() const;
    bool isFull() const { return emptyCells() == 0; }
    int value(int cell) const { return _cells[static_cast<size_t>(cell)]; }
    int blobCount() const { return _blobs; }

private:
    std::array<int, kCells> _cells{};
    float _width = 0.f;
    float _height = 0.f;
    int64_t _lastMs = 0;
    engine::Vec2 _last{-100.f, -100.f};
    int _blobs = 0;
};
