/*
 * Turns two finger directions into a capped signed angle and a lift, keeping no state between
 * calls; signedTurn takes its sign from turnSign.
 */
#include "games/p001/WrenchTurn.h"

#include <cmath>
#include <cstdlib>

namespace {
int wholeDegreesBetween(const engine::Vec2& before, const engine::Vec2& now) {
    return static_cast<int>(std::atan2(now.y, now.x) * 57.29578f) -
           static_cast<int>(std::atan2(before.y, before.x) * 57.29578f);
}
}  // namespace

int WrenchTurn::turnSign(const engine::Vec2& before, const engine::Vec2& now) {
    const int a = wholeDegreesBetween(before, now);
    // Read as unsigned, a negative a is huge, so only 0..180 and -360..-180 turn forward.
    return (static_cast<unsigned>(a) <= 180u || static_cast<unsigned>(a + 360) <= 180u) ? 1 : -1;
}

int WrenchTurn::signedTurn(const engine::Vec2& before, const engine::Vec2& now) {
    const int a = wholeDegreesBetween(before, now);
    const int sign = turnSign(before, now);
    int m = std::abs(a) % 360;
    // Cut angles of 170 and then -170 give a = -340, so m goes from 340 to 20 and, with turnSign
    // +1, the result is +20.
    if (m > 180) m = 360 - m;
    if (m > 50) m = 50;
    return sign * m;
}

float WrenchTurn::screwInFactor(float turnTotal) {
    if (turnTotal < 1200.f) return 0.7f;
    if (turnTotal < 1400.f) return 0.8f;
    if (turnTotal < 1600.f) return 0.9f;
    return 1.f;
}

float WrenchTurn::rise(const engine::Vec2& before, const engine::Vec2& now) {
    // For unit vectors the cross product is the sine of the angle between them; fabs drops the
    // direction.
    return std::fabs((before.x * now.y - before.y * now.x) * 2.6f);
}
