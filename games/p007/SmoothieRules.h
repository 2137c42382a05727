#pragma once

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

// The small rules of the smoothie machine that need no scene: the shuffle every list of the game
// uses, the outline's next angle, and the numbering of cup looks and straw colours.
class SmoothieRules {
public:
    SmoothieRules() = delete;

    // For i = 1 .. n-1 swap element i with element lrand48() % (i + 1).
    template <typename T>
    static void shuffle(std::vector<T>& items) {
        for (size_t i = 1; i < items.size(); ++i) {
            const size_t j = static_cast<size_t>(lrand48()) % (i + 1);
            std::swap(items[i], items[j]);
        }
    }

    // The outline's new turn from a draw of 0..5: a multiple of 30, one step further when it
    // would repeat the current turn.
    static float outlineAngle(int draw, float current);

    // The cup look after `tag` (1..4, wrapping to 1).
    static int nextCupLook(int tag);
    // The skin of a cup look, or null for a number that is no look.
    static const char* cupSkin(int look);

    // The picture named like `file` with the two digits after its last '_' replaced by `n`
    // (two digits). With n == -1 the number after the current one is taken (1..4, wrapping). The
    // number used is put in `number`. An empty text when the name has no '_' followed by two
    // characters.
    static std::string numberedPicture(const std::string& file, int n, int& number);
};
