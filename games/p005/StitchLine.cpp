/*
 * Keeps the sewing order of one hole as a list that grows and shrinks at its end. setLine picks
 * the pattern and must come first, since an empty list allows no stitch. Both stitch and the two
 * hint searches rely on the same test, allowed.
 */
#include "games/p005/StitchLine.h"

#include <algorithm>
#include <cstdlib>

namespace {
const int kLines[StitchLine::kLineCount][StitchLine::kPointCount] = {
    {0, 1, 3, 2, 4, 5, 7, 6}, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 3, 4, 7, 6, 5, 2, 1},
    {0, 3, 1, 2, 4, 7, 5, 6}, {0, 3, 5, 6, 7, 4, 2, 1},
};
}  // namespace

const int* StitchLine::pointsOf(int line) {
    if (line < 1 || line > kLineCount) return nullptr;
    return kLines[line - 1];
}

void StitchLine::setLine(int line) {
    const int* points = pointsOf(line);
    if (!points) {
        line = 1;
        points = pointsOf(1);
    }
    _line = line;
    _pattern.assign(points, points + kPointCount);
    reset();
}

bool StitchLine::isSewn(int point) const {
    return std::find(_sewn.begin(), _sewn.end(), point) != _sewn.end();
}

void StitchLine::reset() {
    _sewn.clear();
    if (!_pattern.empty()) _sewn.push_back(_pattern.front());
}

// From point 1 (column 0) point 3 (column 1) is allowed, but point 4 (column 2) is not.
bool StitchLine::allowed(int point) const {
    if (point < 0 || point >= kPointCount || _sewn.empty() || isSewn(point)) return false;
    return std::abs(columnOf(point) - columnOf(current())) <= 1;
}

int StitchLine::nextStitch(const std::function<bool(int)>& near) const {
    for (int point : _pattern)
        if (allowed(point) && (!near || near(point))) return point;
    return -1;
}

bool StitchLine::stitch(int point) {
    if (!allowed(point)) return false;
    _sewn.push_back(point);
    return true;
}

bool StitchLine::undo() {
    if (_sewn.size() < 2) return false;
    _sewn.pop_back();
    return true;
}

// A stroke can get stuck: after 0, 2, 3, 4, 6, 7, 5 only point 1 is left, two columns away, so
// this returns false.
bool StitchLine::haveContactHint() const {
    if (_sewn.size() >= static_cast<size_t>(kPointCount)) return true;
    for (int point : _pattern)
        if (allowed(point)) return true;
    return false;
}

int StitchLine::result() const {
    if (_sewn.size() < static_cast<size_t>(kPointCount)) return -1;
    return _sewn == _pattern ? 1 : 0;
}
