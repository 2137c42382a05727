/*
 * Divides the hole into cells and counts the cement blobs dropped in each, until no cell is left
 * at zero. Each drop goes through tryAdd(), which finds its cell with cellAt() and changes the
 * shared time, place and counts only when it accepts the blob. reset() has to come before
 * setNeedless(), since it sets every cell back to zero.
 */
#include "games/p003/CementGrid.h"

#include <algorithm>

void CementGrid::reset(float width, float height) {
    _cells.fill(0);
    _width = width;
    _height = height;
    _lastMs = 0;
    // Far enough outside the hole that the first blob is never too close to the last one.
    _last = engine::Vec2(-100.f, -100.f);
    _blobs = 0;
}

engine::Vec2 CementGrid::cellCentre(int cell) const {
    return engine::Vec2((static_cast<float>(cell % kColumns) + 0.5f) * _width / kColumns,
                        (static_cast<float>(cell / kColumns) + 0.5f) * _height / kRows);
}

int CementGrid::cellAt(const engine::Vec2& point) const {
    if (_width <= 0.f || _height <= 0.f) return -1;
    if (point.x < 0.f || point.x > _width || point.y < 0.f || point.y > _height) return -1;
    // The far edges would otherwise count as a ninth column (the next row's first cell) or a
    // seventh row.
    const int column = std::min(static_cast<int>(point.x / (_width * 0.125f)), kColumns - 1);
    const int row = std::min(static_cast<int>(point.y / (_height / kRows)), kRows - 1);
    return column + kColumns * row;
}

bool CementGrid::tryAdd(const engine::Vec2& point, int64_t nowMs) {
    if (nowMs - _lastMs < kMinIntervalMs) return false;
    const int cell = cellAt(point);
    if (cell < 0) return false;
    const float dx = _last.x - point.x;
    const float dy = _last.y - point.y;
    // Both sides are squared, so 10 means about 3.2 units of travel.
    if (dx * dx + dy * dy < kMinMoveSquared) return false;
    if (_cells[static_cast<size_t>(cell)] == -1) return false;
    ++_cells[static_cast<size_t>(cell)];
    _lastMs = nowMs;
    _last = point;
    ++_blobs;
    return true;
}

int CementGrid::emptyCells() const {
    return static_cast<int>(std::count(_cells.begin(), _cells.end(), 0));
}
