/*
 * Checks pixel work on images in memory: reading and writing single points, matching colours
 * within a tolerance, filling lines and closed areas, and converting to and from premultiplied
 * alpha. The fill tests draw a small picture from text rows, run the fill on it and turn the
 * result back into text, so expected and actual pictures can be compared by eye. Points count from
 * the top-left, with x as the column and y as the row, and pixels take four bytes each.
 */
#include "framework/utils/RZGraphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/textures/Image.h"

using engine::Color4B;
using engine::Image;
using engine::Vec2;

namespace {

const Color4B kWhite(255, 255, 255, 255);
const Color4B kBlack(0, 0, 0, 255);
const Color4B kRed(255, 0, 0, 255);

// A picture drawn from text rows, top row first: '.' white, '#' black (border), 'r' red.
struct Picture {
    // The first row sets the width, so there must be at least one row and no later row may be
    // shorter.
    explicit Picture(const std::vector<std::string>& rows) {
        int h = static_cast<int>(rows.size());
        int w = static_cast<int>(rows[0].size());
        // No pixel data is passed, just the size; the loop then sets each pixel.
        image.initWithRawData(nullptr, 0, w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) RZGraphics::setPointColor(&image, x, y, color(rows[y][x]));
    }
    static Color4B color(char c) { return c == '#' ? kBlack : c == 'r' ? kRed : kWhite; }
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (int y = 0; y < image.getHeight(); ++y) {
            std::string row;
            for (int x = 0; x < image.getWidth(); ++x) {
                Color4B c = RZGraphics::getImagePointColor(&image, x, y);
                // The order matters: black also has zero green, so it must be caught by its low
                // red first. A near-black such as (10, 10, 5) reads as '#' too.
                row += c.r < 50 ? '#' : c.g == 0 ? 'r' : '.';
            }
            out.push_back(row);
        }
        return out;
    }
    Image image;
};

TEST(RZGraphicsTest, PixelsAreAddressedRowByRow) {
    Image image;
    image.initWithRawData(nullptr, 0, 3, 2);
    RZGraphics::setImagePointColor(&image, 2, 1, Color4B(1, 2, 3, 4));
    // Row 1 starts after 3 pixels, so the point (2, 1) is pixel 5 and its bytes start at 20.
    const unsigned char* p = image.getData() + (2 + 1 * 3) * 4;
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[3], 4);
    Color4B out;
    RZGraphics::getPointColor(&image, 2, 1, out);
    EXPECT_EQ(out.b, 3);
    RZGraphics::getImagePointColor(&image, 2, 1, out);
    EXPECT_EQ(out.g, 2);

    // Outside the picture nothing is written and reads give transparent black.
    std::vector<unsigned char> before(image.getData(), image.getData() + image.getDataLen());
    // One point just past each side of the 3 x 2 picture.
    for (Vec2 at : {Vec2(-1, 0), Vec2(3, 0), Vec2(0, 2), Vec2(0, -1)}) {
        RZGraphics::setPointColor(&image, static_cast<int>(at.x), static_cast<int>(at.y), kRed);
        Color4B c = RZGraphics::getImagePointColor(&image, static_cast<int>(at.x), static_cast<int>(at.y));
        EXPECT_EQ(c.a, 0);
    }
    // Comparing the whole buffer catches writes that land on another row: unchecked, (3, 0) would
    // be pixel 3, which is (0, 1).
    EXPECT_EQ(std::vector<unsigned char>(image.getData(), image.getData() + image.getDataLen()), before);
}

TEST(RZGraphicsTest, MatchColorSumsChannelDifferences) {
    std::vector<Color4B> list{Color4B(100, 100, 100, 255), kRed};
    EXPECT_TRUE(RZGraphics::matchColor(Color4B(100, 100, 100, 255), list, 0));
    // The differences are 2 + 1 + 1 + 1 = 5, so the limit is inclusive and alpha counts. In the
    // next line alpha is off by 2, which makes 6.
    EXPECT_TRUE(RZGraphics::matchColor(Color4B(102, 99, 101, 254), list, 5));
    EXPECT_FALSE(RZGraphics::matchColor(Color4B(102, 99, 101, 253), list, 5));
    // Far from the grey entry but 5 away from red: matching one entry of the list is enough.
    EXPECT_TRUE(RZGraphics::matchColor(Color4B(250, 0, 0, 255), list, 5));
    EXPECT_FALSE(RZGraphics::matchColor(kWhite, {}, 1000));
}

TEST(RZGraphicsTest, FillLineStopsAtBordersAndOuterColumns) {
    Picture pic({"........", "..#.....", "........"});
    std::vector<Color4B> borders{kBlack};
    // Rightward from the seed pixel up to, not including, the last column.
    EXPECT_EQ(RZGraphics::fillLine(&pic.image, Vec2(3, 1), kRed, borders, false, 0), 4);
    // Leftward from the pixel left of the seed, up to the border.
    EXPECT_EQ(RZGraphics::fillLine(&pic.image, Vec2(3, 1), kRed, borders, true, 0), 0);
    // Columns 3 to 6 are the four filled pixels and column 7, the last, stays white. The leftward
    // call met the border in column 2 at once.
    EXPECT_EQ(pic.rows()[1], "..#rrrr.");
    // The seed column 2 is not filled when going left, so column 1 is the one pixel counted.
    EXPECT_EQ(RZGraphics::fillLine(&pic.image, Vec2(2, 2), kRed, borders, true, 0), 1);  // column 0 stays
    EXPECT_EQ(RZGraphics::fillLine(&pic.image, Vec2(0, 0), kRed, borders, true, 0), 0);
    // Column 9 is outside the eight columns, so nothing is filled.
    EXPECT_EQ(RZGraphics::fillLine(&pic.image, Vec2(9, 0), kRed, borders, false, 0), 0);
    EXPECT_EQ(pic.rows()[2], ".r......");
}

TEST(RZGraphicsTest, FloodFillStaysInsideTheBorder) {
    struct Case {
        const char* what;
        std::vector<std::string> picture;
        Vec2 seed;
        std::vector<std::string> filled;
    };
    // In the second picture the two chambers join through column 5 of row 3 alone, so the fill
    // must turn the corner to reach the upper one. In the fourth, (-5, 50) becomes (0, 2), which
    // is on the bottom row. In the last, (-5, 1) becomes (0, 1); the rightward fill includes its
    // seed, so column 0 turns red there although it is an outer column.
    const Case cases[] = {
        {"a closed ring",
         {"..........", ".######...", ".#....#...", ".#.##.#...", ".#....#...", ".######...", ".........."},
         Vec2(2, 2),
         {"..........", ".######...", ".#rrrr#...", ".#r##r#...", ".#rrrr#...", ".######...", ".........."}},
        {"a concave shape reached around its arm",
         {"........", ".######.", ".#....#.", ".####.#.", ".#....#.", ".######.", "........"},
         Vec2(2, 4),
         {"........", ".######.", ".#rrrr#.", ".####r#.", ".#rrrr#.", ".######.", "........"}},
        {"no border: everything but the outermost rows and columns",
         {"......", "......", "......", "......"},
         Vec2(2, 1),
         {"......", ".rrrr.", ".rrrr.", "......"}},
        {"a seed outside the picture is moved to its edge, on an outer row: nothing",
         {"......", "......", "......"},
         Vec2(-5, 50),
         {"......", "......", "......"}},
        {"a seed left of the picture moves to column 0 and fills rightward",
         {"......", "......", "......"},
         Vec2(-5, 1),
         {"......", "rrrrr.", "......"}},
    };
    for (const Case& c : cases) {
        Picture pic(c.picture);
        // With tolerance 0 just exact black stops the fill.
        RZGraphics::fillColor(&pic.image, c.seed, kRed, kBlack, 0);
        EXPECT_EQ(pic.rows(), c.filled) << c.what;
    }
}

TEST(RZGraphicsTest, FloodFillBordersWithinTolerance) {
    Picture pic({".......", ".#####.", ".#...#.", ".#####.", "......."});
    // A near-black border pixel still stops the fill at tolerance 30, not at 0.
    RZGraphics::setPointColor(&pic.image, 5, 2, Color4B(10, 10, 5, 255));
    Image& image = pic.image;
    RZGraphics::fillColor(&image, Vec2(2, 2), kRed, std::vector<Color4B>{kBlack}, 30);
    // The changed pixel is 10 + 10 + 5 = 25 away from black, within 30. It keeps its colour and
    // still reads as '#'.
    EXPECT_EQ(pic.rows()[2], ".#rrr#.");
    Picture leaky({".......", ".#####.", ".#...#.", ".#####.", "......."});
    RZGraphics::setPointColor(&leaky.image, 5, 2, Color4B(10, 10, 5, 255));
    RZGraphics::fillColor(&leaky.image, Vec2(2, 2), kRed, std::vector<Color4B>{kBlack}, 0);
    // Here 25 exceeds 0, so column 5 is filled like any other pixel, while column 6 stays white as
    // the last column.
    EXPECT_EQ(leaky.rows()[2], ".#rrrr.") << "the gap lets the fill through to the last column";
}

TEST(RZGraphicsTest, PremultiplyAndBack) {
    struct Case {
        Color4B in;
        Color4B blended;    // after blendAlpha
        Color4B unblended;  // after unblendAlpha of `in`
    };
    // Results are cut down, not rounded: 64 * 255 / 128 = 127.5 gives 127. With alpha 1, a green
    // of 2 would become 510 and is held at 255. With alpha 0 there is nothing to divide by, and
    // the pixel stays zero.
    const Case cases[] = {
        {{64, 32, 0, 128}, {32, 16, 0, 128}, {127, 63, 0, 128}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {{200, 100, 50, 255}, {200, 100, 50, 255}, {200, 100, 50, 255}},
        {{1, 2, 3, 1}, {0, 0, 0, 1}, {255, 255, 255, 1}},  // never premultiplied: clamped, not wrapped
        {{128, 128, 128, 128}, {64, 64, 64, 128}, {255, 255, 255, 128}},
    };
    for (const Case& c : cases) {
        // Both calls change their image in place, so each gets its own copy of the input; the
        // second is not run on the result of the first.
        Image a, b;
        a.initWithRawData(nullptr, 0, 1, 1);
        b.initWithRawData(nullptr, 0, 1, 1);
        RZGraphics::setPointColor(&a, 0, 0, c.in);
        RZGraphics::setPointColor(&b, 0, 0, c.in);
        RZGraphics::blendAlpha(&a);
        RZGraphics::unblendAlpha(&b);
        Color4B ga = RZGraphics::getImagePointColor(&a, 0, 0);
        Color4B gb = RZGraphics::getImagePointColor(&b, 0, 0);
        // The messages below cast the channels to int, because a stream would print an unsigned
        // char as a character.
        EXPECT_TRUE(ga.r == c.blended.r && ga.g == c.blended.g && ga.b == c.blended.b && ga.a == c.blended.a)
            << int(c.in.r) << "," << int(c.in.a) << " blended " << int(ga.r) << "," << int(ga.g);
        EXPECT_TRUE(gb.r == c.unblended.r && gb.g == c.unblended.g && gb.b == c.unblended.b &&
                    gb.a == c.unblended.a)
            << int(c.in.r) << "," << int(c.in.a) << " unblended " << int(gb.r) << "," << int(gb.g);
    }
}

}  // namespace
