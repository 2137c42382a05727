/*
 * Converts smiley counts to levels by searching levelEnd's thresholds; a count exactly on a
 * threshold completes that level, yet levelOf still places it there, with fraction 1.
 */
#include "town/dressup/SmileyLevels.h"

int SmileyLevels::levelEnd(int level) {
    if (level < 1 || level > kLevels) return 0;
    return level * level + level - 1;
}

int SmileyLevels::reachedLevels(int count) {
    int reached = 0;
    while (reached < kLevels && levelEnd(reached + 1) <= count) ++reached;
    return reached;
}

int SmileyLevels::levelOf(int count, float& fraction) {
    int level = kLevels;
    for (int k = 1; k <= kLevels; ++k) {
        if (count <= levelEnd(k)) {
            level = k;
            break;
        }
    }
    if (level == 1) {
        fraction = static_cast<float>(count);
    } else {
        const int from = levelEnd(level - 1);
        // For 14 this is (14 - 11) / (19 - 11) = 0.375; past 89 it exceeds 1.
        fraction = static_cast<float>(count - from) / static_cast<float>(levelEnd(level) - from);
    }
    return level;
}
