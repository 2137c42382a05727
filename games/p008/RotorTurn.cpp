/*
 * Turns pairs of finger positions into signed angles and adds the accepted ones up into the
 * rotor's rotation and the bar's percentage.
 */
#include "games/p008/RotorTurn.h"

#include <algorithm>
#include <cmath>

float RotorTurn::clockwiseAngle(const engine::Vec2& centre, const engine::Vec2& from,
                                const engine::Vec2& to) {
    const engine::Vec2 v = from - centre;
    const engine::Vec2 w = to - centre;
    // Positive for an anticlockwise turn with y upwards, hence the minus below: from (1,0) to
    // (0,1) gives -90.
    const float cross = v.x * w.y - v.y * w.x;
    const float dot = v.x * w.x + v.y * w.y;
    // atan2 already answers within +-180 degrees, so a move across the left side needs no fix-up.
    return -std::atan2(cross, dot) * 57.29578f;
}

bool RotorTurn::addMove(float angle) {
    // Written as a negation so that NaN is refused too.
    if (!(angle >= 0.f)) return false;
    if (_sum <= 0.f)
        _sum += std::min(angle, kFirstMoveLimit);
    else
        _sum += kStepPerMove;
    return true;
}

float RotorTurn::getPercentage() const {
    const float share = _sum / kFullSum;
    return share > 1.f ? 100.f : 100.f * share;
}
