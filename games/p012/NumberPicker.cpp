/*
 * Makes a single pass over the parts, so when they hold too few numbers the result is shorter than
 * wanted.
 */
#include "games/p012/NumberPicker.h"

std::vector<std::pair<int, int>> NumberPicker::pick(const std::vector<std::vector<int>>& childTags,
                                                    int wanted, const std::function<int(int)>& randomInt) {
    std::vector<std::pair<int, int>> taken;
    for (size_t p = 0; p < childTags.size() && static_cast<int>(taken.size()) < wanted; ++p) {
        const int count = static_cast<int>(childTags[p].size());
        if (count == 0) continue;
        // With 4 children and a draw of 57 the walk starts at child 1 and never wraps, so child 0
        // stays.
        for (int c = randomInt(100) % count; c < count && static_cast<int>(taken.size()) < wanted; ++c) {
            if (childTags[p][static_cast<size_t>(c)] == kNotANumber) continue;
            taken.emplace_back(static_cast<int>(p), c);
        }
    }
    return taken;
}
