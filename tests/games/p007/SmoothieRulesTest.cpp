/*
 * Checks the smoothie game's pure rules by plain calls, with no stage or window: picture names
 * that carry a number, the cycle of cup skins, the choice of a new outline angle and the shuffle.
 * The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "games/p007/SmoothieRules.h"

namespace {

TEST(SmoothieRules, PictureNumbersFollowOnAndWrapAfterFour) {
    struct Case {
        const char* file;
        // With -1 the number comes from the file name plus one, and 4 wraps to 1; the row with 3
        // gets exactly picture 3.
        int n;
        const char* picture;
        int number;
    };
    const Case cases[] = {
        {"game/p007_smoothie/cupflower_01.png", -1, "game/p007_smoothie/cupflower_02.png", 2},
        {"game/p007_smoothie/cupflower_03.png", -1, "game/p007_smoothie/cupflower_04.png", 4},
        {"game/p007_smoothie/cupflower_04.png", -1, "game/p007_smoothie/cupflower_01.png", 1},
        {"game/p007_smoothie/suker_02.png", 3, "game/p007_smoothie/suker_03.png", 3},
        // Only the last underscore counts; the rest of the name stays.
        {"game/p007_a_b/suker_01.png", -1, "game/p007_a_b/suker_02.png", 2},
    };
    for (const Case& c : cases) {
        int number = 0;
        EXPECT_EQ(SmoothieRules::numberedPicture(c.file, c.n, number), c.picture) << c.file;
        EXPECT_EQ(number, c.number) << c.file;
    }
}

TEST(SmoothieRules, NamesWithoutANumberAreLeftAlone) {
    for (const char* file : {"game/p007/straw.png", "", "straw_", "straw_1"}) {
        // The 7 is a marker: finding it afterwards proves that a refused name leaves the output
        // argument untouched.
        int number = 7;
        EXPECT_EQ(SmoothieRules::numberedPicture(file, -1, number), "") << file;
        EXPECT_EQ(number, 7) << file;
    }
}

TEST(SmoothieRules, CupLooksGoRoundFourSkins) {
    EXPECT_EQ(SmoothieRules::nextCupLook(1), 2);
    EXPECT_EQ(SmoothieRules::nextCupLook(3), 4);
    EXPECT_EQ(SmoothieRules::nextCupLook(4), 1);
    EXPECT_STREQ(SmoothieRules::cupSkin(1), "a");
    EXPECT_STREQ(SmoothieRules::cupSkin(4), "d");
    EXPECT_EQ(SmoothieRules::cupSkin(0), nullptr);
    EXPECT_EQ(SmoothieRules::cupSkin(5), nullptr);
}

TEST(SmoothieRules, TheOutlineNeverKeepsItsAngle) {
    // Six draws meet seven angles, 0 to 180 in steps of 30, so every pairing is tried.
    for (int draw = 0; draw < 6; ++draw)
        for (int current = 0; current <= 180; current += 30) {
            const float g = SmoothieRules::outlineAngle(draw, static_cast<float>(current));
            EXPECT_NE(g, static_cast<float>(current)) << draw << " " << current;
            EXPECT_EQ(static_cast<int>(g) % 30, 0);
            EXPECT_LE(g, 180.f);
        }
    // With 150 already in use, the last draw must still reach the top angle.
    EXPECT_EQ(SmoothieRules::outlineAngle(5, 150.f), 180.f);
}

TEST(SmoothieRules, TheShuffleKeepsEveryElement) {
    srand48(3);
    std::vector<int> types{0, 1, 2, 3, 4, 5};
    bool moved = false;
    for (int run = 0; run < 20; ++run) {
        SmoothieRules::shuffle(types);
        std::vector<int> sorted = types;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5}));
        // One shuffle may happen to return the sorted order, so a change in any of the 20 runs is
        // enough.
        moved = moved || types != std::vector<int>{0, 1, 2, 3, 4, 5};
    }
    EXPECT_TRUE(moved);
}

}  // namespace
