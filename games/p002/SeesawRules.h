#pragma once

#include <vector>

#include "engine/math/Vec2.h"

// The seesaw game's arithmetic, apart from the nodes it moves: how far a wrench step turns a
// screw, how the screw-in slows down, where a hammer knock lands, how far a board that does not
// fit stops short, and which boards a stage offers.
class SeesawRules {
public:
    // The signed turn in whole degrees between two finger directions about the screw head,
    // corrected across +-180 and, when `clamp`, limited to 50 degrees a step.
    static float convertedAngle(const engine::Vec2& previous, const engine::Vec2& current, bool clamp);
    // Phase 3: the turning slows as the screw goes in (turn total from 1800 down to 0).
    static float screwInFactor(float turnTotal);
    // 2 exact, +1 / -1 near (hammer right / left of the nail), 0 a miss.
    static int knockKind(float nailX, float hammerX);
    // How much less a candidate that does not fit the top board stops short; -1 for none.
    static int matchMoveOffset(int candidateType, int topType);
    // The candidates of a stage: four of the types that do not fit and the one that does, in
    // shuffled order; `draw` gives the fresh draws of the shuffle.
    template <class Draw>
    static std::vector<int> candidates(int ok, Draw&& draw);
    // The upper boards: five different types of 1 to 8.
    template <class Draw>
    static std::vector<int> upperBoards(Draw&& draw);
    // For i = 1..n-1: j = draw() mod (i + 1), swap i and j.
    template <class Draw>
    static void shuffle(std::vector<int>& list, Draw&& draw);
};

template <class Draw>
void SeesawRules::shuffle(std::vector<int>& list, Draw&& draw) {
    for (size_t i = 1; i < list.size(); ++i) {
        const size_t j = static_cast<size_t>(static_cast<unsigned long>(draw()) % (i + 1));
        if (j != i) std::swap(list[i], list[j]);
    }
}

template <class Draw>
std::vector<int> SeesawRules::candidates(int ok, Draw&& draw) {
    std::vector<int> list;
    for (int t = 1; t <= 8; ++t)
        if (t != ok) list.push_back(t);
    shuffle(list, draw);
    list.resize(4);
    list.push_back(ok);
    shuffle(list, draw);
    return list;
}

template <class Draw>
std::vector<int> SeesawRules::upperBoards(Draw&& draw) {
    std::vector<int> list{1, 2, 3, 4, 5, 6, 7, 8};
    shuffle(list, draw);
    list.resize(5);
    return list;
}
