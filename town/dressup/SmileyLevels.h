#pragma once

// The smiley level table: level k (1 to 9) is complete at k * k + k - 1 smileys (1, 5, 11, 19, 29,
// 41, 55, 71, 89).
class SmileyLevels {
public:
    static constexpr int kLevels = 9;

    // Smileys at which level k (1 to 9) ends; 0 outside.
    static int levelEnd(int level);
    // How many levels the count has completed (0 to 9): the pendants it has earned.
    static int reachedLevels(int count);
    // The level the count lies in (the first whose end is at least the count, else 9) and the
    // share of it filled: the count itself for level 1, else the part between the levels' ends.
    static int levelOf(int count, float& fraction);
};
