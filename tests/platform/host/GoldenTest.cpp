/*
 * Checks the comparison of a picture with a golden PNG, using small pictures of one colour. A
 * golden is saved once, then each case compares a picture with it and looks at two things: the
 * verdict, and whether the actual picture was left beside the golden.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "support/Golden.h"

using testsupport::Pixels;

namespace {

Pixels solid(int w, int h, uint8_t v) {
    Pixels p;
    p.width = w;
    p.height = h;
    p.rgba.assign(static_cast<size_t>(w * h) * 4, v);
    for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 200;  // alpha below 255 survives as stored
    return p;
}

bool exists(const std::string& path) {
    return std::ifstream(path).good();
}

}  // namespace

TEST(HeadlessDriver, GoldenComparisonAllowsTheToleranceAndKeepsTheActualPictureOfAFailure) {
    std::string dir = testsupport::freshTempDir("golden");
    std::string golden = dir + "picture.png";
    std::string actual = dir + "picture.actual.png";
    ASSERT_TRUE(testsupport::savePng(solid(4, 3, 100), golden));
    Pixels back = testsupport::loadPng(golden);
    EXPECT_EQ(back.rgba, solid(4, 3, 100).rgba);

    struct Case {
        const char* what;
        Pixels picture;
        int tolerance;
        bool matches;
    };
    Pixels oneOff = solid(4, 3, 100);
    // Byte 5 is the green value of the second pixel, at four bytes a pixel.
    oneOff.rgba[5] = 101;
    Pixels threeOff = solid(4, 3, 100);
    threeOff.rgba[5] = 103;
    const Case cases[] = {
        {"identical", solid(4, 3, 100), 1, true},
        {"one step off, tolerance 0 still allows 1", oneOff, 0, true},
        {"three steps off", threeOff, 1, false},
        {"three steps off within tolerance 3", threeOff, 3, true},
        {"other size", solid(3, 3, 100), 1, false},
    };
    for (const Case& c : cases) {
        // Removes what an earlier case left, so that the file's presence tells about this one.
        std::remove(actual.c_str());
        EXPECT_EQ(static_cast<bool>(testsupport::matchesGolden(c.picture, golden, c.tolerance)), c.matches)
            << c.what;
        EXPECT_EQ(exists(actual), !c.matches) << c.what;
    }
    // A missing golden counts as a mismatch too, and its picture is kept.
    EXPECT_FALSE(testsupport::matchesGolden(solid(2, 2, 0), dir + "absent.png"));
    EXPECT_TRUE(exists(dir + "absent.actual.png"));
}
