/*
 * Turns directions, totals, positions and board types into plain numbers and keeps no state
 * between calls, so the running values stay with the caller.
 */
#include "games/p002/SeesawRules.h"

#include <cmath>
#include <cstdlib>

float SeesawRules::convertedAngle(const engine::Vec2& previous, const engine::Vec2& current, bool clamp) {
    // Each angle is cut to whole degrees before the difference, as the turn has always been felt.
    const int a = static_cast<int>(std::atan2(current.y, current.x) * 57.29578f) -
                  static_cast<int>(std::atan2(previous.y, previous.x) * 57.29578f);
    // From 170 to -170 degrees a is -340; a + 360 = 20 makes the sign positive, and m folds 340 to
    // 20, giving +20.
    const int sign = (static_cast<unsigned>(a) <= 180u || static_cast<unsigned>(a + 360) <= 180u) ? 1 : -1;
    int m = std::abs(a) % 360;
    if (m > 180) m = 360 - m;
    if (clamp && m > 50) m = 50;
    return static_cast<float>(sign * m);
}

float SeesawRules::screwInFactor(float turnTotal) {
    if (turnTotal < 1200.f) return 0.7f;
    if (turnTotal < 1400.f) return 0.8f;
    if (turnTotal < 1600.f) return 0.9f;
    return 1.f;
}

int SeesawRules::knockKind(float nailX, float hammerX) {
    const float d = std::fabs(nailX - hammerX);
    // Both limits are inclusive: 20 is still exact and 75 still near.
    if (d <= 20.f) return 2;
    if (d <= 75.f) return hammerX > nailX ? 1 : -1;
    return 0;
}

int SeesawRules::matchMoveOffset(int candidateType, int topType) {
    struct Row {
        int candidate, top, offset;
    };
    // Each pair stands in both directions with the same offset, so change both rows together.
    static const Row kRows[] = {{1, 6, 50}, {2, 5, 40}, {3, 5, 40}, {3, 7, 50}, {4, 5, 40}, {4, 8, 50},
                                {5, 2, 40}, {5, 3, 40}, {5, 4, 40}, {6, 1, 50}, {7, 3, 50}, {8, 4, 50}};
    for (const Row& row : kRows)
        if (row.candidate == candidateType && row.top == topType) return row.offset;
    return -1;
}
