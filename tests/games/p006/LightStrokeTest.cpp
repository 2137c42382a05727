#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/p006/LightStroke.h"
#include "games/p006/P006.h"

namespace {

using Outcome = LightStroke::Outcome;

// What a stroke through these lights (light order, the first where the finger goes down) ends in:
// "done" at the step that completes the picture, "wrong" at the step that breaks it, "open" when
// the finger is still drawing after the last light.
std::string strokeResult(int picture, const std::vector<int>& lights) {
    LightStroke stroke;
    stroke.begin(picture, lights.front());
    for (size_t i = 1; i < lights.size(); ++i) {
        switch (stroke.moveTo(lights[i])) {
            case Outcome::Completed:
                return i + 1 == lights.size() ? "done" : "done early";
            case Outcome::Wrong:
                return "wrong at " + std::to_string(i);
            case Outcome::Reached:
                break;
        }
    }
    return "open";
}

struct StrokeCase {
    int picture;
    std::vector<int> lights;
    std::string result;
};

TEST(UfoLightStroke, StrokesThroughEachKindOfPicture) {
    const std::vector<StrokeCase> cases = {
        // Rings close where they began, from any light and either way round.
        {0, {0, 1, 2, 3, 0}, "done"},
        {0, {2, 1, 0, 3, 2}, "done"},
        {3, {3, 0, 1, 2, 3}, "done"},
        {4, {1, 0, 3, 2, 1}, "done"},
        {0, {0, 1, 2, 3}, "open"},
        {0, {0, 2}, "wrong at 1"},
        {0, {0, 1, 0}, "wrong at 2"},
        {3, {0, 1, 2, 1}, "wrong at 3"},
        // Paths end at the fourth light, which only a stroke from an end light reaches.
        {2, {0, 1, 2, 3}, "done"},
        {5, {3, 2, 1, 0}, "done"},
        {2, {1, 2, 3, 2}, "wrong at 3"},
        {5, {2, 1, 0, 1}, "wrong at 3"},
        {2, {0, 2}, "wrong at 1"},
        {5, {0, 3}, "wrong at 1"},
        // The triangle with a tail: from its tail, or from light 0 round and back out.
        {1, {3, 0, 1, 2, 0}, "done"},
        {1, {3, 0, 2, 1, 0}, "done"},
        {1, {0, 1, 2, 0, 3}, "done"},
        {1, {0, 2, 1, 0, 3}, "done"},
        {1, {0, 3, 0}, "wrong at 2"},
        {1, {1, 0, 3}, "open"},
        {1, {1, 2, 0, 3}, "open"},
        {1, {1, 0, 2, 1}, "wrong at 3"},
        {1, {3, 1}, "wrong at 1"},
        {1, {0, 1, 2, 0, 1}, "wrong at 4"},
    };
    for (const StrokeCase& c : cases) {
        std::string order;
        for (int l : c.lights) order += std::to_string(l) + " ";
        EXPECT_EQ(strokeResult(c.picture, c.lights), c.result) << "picture " << c.picture << ": " << order;
    }
}

TEST(UfoLightStroke, StepsFollowEachPicturesLines) {
    // Rows: from light order a; each string lists the allowed b in order 0..3.
    const char* const rings[4] = {"0101", "1010", "0101", "1010"};
    const char* const paths[4] = {"0100", "1010", "0101", "0010"};
    const char* const triangle[4] = {"0111", "1010", "1100", "1000"};
    for (int picture = 0; picture < LightStroke::kPictures; ++picture) {
        const char* const* table = (picture == 1) ? triangle : (picture == 2 || picture == 5) ? paths : rings;
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b)
                EXPECT_EQ(LightStroke::isCorrectStep(picture, a, b), table[a][b] == '1')
                    << "picture " << picture << " from " << a << " to " << b;
    }
    EXPECT_FALSE(LightStroke::isCorrectStep(0, -1, 0)) << "no step before a stroke";
}

TEST(UfoLightStroke, EveryPictureLightsFourDistinctCellsOfTheGrid) {
    for (int picture = 0; picture < LightStroke::kPictures; ++picture)
        for (int k = 0; k < LightStroke::kLights; ++k) {
            const int* cell = LightStroke::kLightCells[picture][k];
            EXPECT_TRUE(cell[0] >= 0 && cell[0] < P006::kRows && cell[1] >= 0 && cell[1] < P006::kColumns);
            for (int j = 0; j < k; ++j) {
                const int* other = LightStroke::kLightCells[picture][j];
                EXPECT_FALSE(cell[0] == other[0] && cell[1] == other[1]) << "picture " << picture;
            }
        }
}

TEST(UfoChipCode, SizeAndColourComeBackFromTheCode) {
    for (int size = 1; size <= 2; ++size)
        for (int colour = 0; colour < 5; ++colour) {
            const int code = P006::setData(size, colour);
            EXPECT_EQ(code, colour + 10 * size);
            EXPECT_EQ(P006::getTetrisNumber(code), size);
            EXPECT_EQ(P006::getColorIndex(code), colour);
        }
}

}  // namespace
