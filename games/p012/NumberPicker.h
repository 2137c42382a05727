#pragma once

#include <functional>
#include <utility>
#include <vector>

// Which loose numbers leave the clock parts in the close-up. Each part is visited in turn from a
// random child on, taking its children that are numbers (not the part's own fittings) until
// enough are taken.
class NumberPicker {
public:
    // The tag that marks a part's child that is not a number.
    static constexpr int kNotANumber = 123;

    // `childTags[p]` lists part p's children's tags in order; `randomInt(n)` gives 0 to n - 1.
    // Returns (part, child) pairs in the order taken, at most `wanted` of them.
    static std::vector<std::pair<int, int>> pick(const std::vector<std::vector<int>>& childTags, int wanted,
                                                 const std::function<int(int)>& randomInt);
};
