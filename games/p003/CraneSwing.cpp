/*
 * Moves the hook along one parabola per half swing and changes sides when it crosses the centre.
 * start() solves for the phase at the wanted offset, and step() turns the phase into a position.
 * start() leaves the recompute flag set, so without keepPhase() in between the first step() begins
 * at the centre instead.
 */
#include "games/p003/CraneSwing.h"

#include <algorithm>
#include <cmath>

const CraneSwing::Column CraneSwing::kColumns[4] = {
    {325.f, 225.f, 425.f},
    {555.f, 455.f, 655.f},
    {800.f, 700.f, 900.f},
    {1035.f, 935.f, 1135.f},
};

float CraneSwing::start(int letter, int side, float inset) {
    _column = kColumns[std::clamp(letter, 0, 3)];
    float g = 0.f;
    if (side == 1) {
        g = _column.maximum - inset - _column.centre;
        _a = -9.f;
        _u = 45.f;
        _dir = -1;
        const float s = std::sqrt(std::max(0.f, 2025.f - 18.f * g));
        // With inset 0, g is 100 and s is 15; the smaller root, 30 / 9, is the one moving right.
        _t = std::min((45.f - s) / 9.f, (45.f + s) / 9.f);
    } else {
        g = _column.minimum + inset - _column.centre;
        _a = 9.f;
        _u = -45.f;
        _dir = 1;
        const float s = std::sqrt(std::max(0.f, 2025.f + 18.f * g));
        _t = std::max((45.f + s) / 9.f, (45.f - s) / 9.f);
    }
    _offset = g;
    _recompute = true;
    return g;
}

bool CraneSwing::step(float& x) {
    if (_recompute) {
        _recompute = false;
        _a = 9.f * static_cast<float>(_dir);
        _u = -45.f * static_cast<float>(_dir);
        _t = 0.f;
    }
    const float ut = _u * _t;
    const float off = static_cast<float>(static_cast<double>(ut) + static_cast<double>(_a) * _t * _t / 2.0);
    if ((off < 0.f && _dir < 0) || (off > 0.f && _dir > 0)) {
        _recompute = true;
        _dir = -_dir;
        return false;
    }
    _offset = off;
    x = _column.centre + off;
    _t += kPhaseStep;
    return true;
}
