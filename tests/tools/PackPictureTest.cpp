/*
 * Checks the picture drawing of PackPicture by painting small pictures in memory and reading their
 * RGBA bytes back. Each test builds its own picture, fills a shape first, then draws a label or
 * blits if it needs to, and compares pixels through the two helpers below. A pixel counts as drawn
 * when its alpha is not zero, so a refused fill shows up as a count of zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tools/PackPicture.h"

namespace {

// The label tests need this font on the machine: a font that cannot be opened leaves the picture
// unchanged, so without it the count of changed pixels below stays at zero and that test fails.
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

const uint8_t* at(const PackPicture& p, int x, int y) {
    // Rows are stored top to bottom with four bytes a pixel, so (60, 30) in a picture 120 wide
    // starts at byte (30 * 120 + 60) * 4 = 14640. Nothing checks the range; callers must pass
    // coordinates inside the picture.
    return &p.rgba()[(static_cast<size_t>(y) * p.width() + x) * 4];
}

size_t drawnPixels(const PackPicture& p) {
    size_t n = 0;
    // Starts at 3 to step over alpha bytes only; a partly transparent edge pixel counts as a whole
    // one.
    for (size_t i = 3; i < p.rgba().size(); i += 4) n += p.rgba()[i] != 0;
    return n;
}

TEST(PackPicture, ShapesCoverTheirAreaInsideTheBox) {
    const struct {
        const char* name;
        double area;  // share of the box
        bool cornerDrawn;
    } cases[] = {{"rect", 1.0, true},
                 {"ellipse", M_PI / 4, false},
                 {"diamond", 0.5, false},
                 {"roundrect", 1.0 - (4.0 - M_PI) / 16.0 * (60.0 / 120.0), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PackPicture::Shape shape;
        ASSERT_TRUE(PackPicture::shapeFromName(c.name, &shape));
        PackPicture p(120, 60);
        p.fillShape(0, 0, 120, 60, shape, {200, 100, 50});
        // The roundrect share is about 0.973, from corners with a radius of 15, a quarter of the
        // shorter side. The tolerance of 0.02 is narrow enough to tell it from a full rectangle.
        EXPECT_NEAR(static_cast<double>(drawnPixels(p)) / (120 * 60), c.area, 0.02);
        EXPECT_EQ(at(p, 0, 0)[3] != 0, c.cornerDrawn);
        EXPECT_EQ(at(p, 119, 59)[3] != 0, c.cornerDrawn);
        const uint8_t* centre = at(p, 60, 30);
        EXPECT_EQ(centre[0], 200);
        EXPECT_EQ(centre[1], 100);
        EXPECT_EQ(centre[2], 50);
        EXPECT_EQ(centre[3], 255);
    }
    PackPicture::Shape shape;
    EXPECT_FALSE(PackPicture::shapeFromName("star", &shape));
}

TEST(PackPicture, ColoursWithAZeroChannelAreNotDrawn) {
    const struct {
        PackPicture::Color color;
        bool ok;
    } cases[] = {{{1, 1, 1}, true},    {{255, 255, 255}, true}, {{0, 10, 10}, false}, {{10, 0, 10}, false},
                 {{10, 10, 0}, false}, {{256, 10, 10}, false},  {{-5, 10, 10}, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(PackPicture::isDrawableColor(c.color), c.ok);
        PackPicture p(4, 4);
        p.fillShape(0, 0, 4, 4, PackPicture::Shape::Rect, c.color);
        EXPECT_EQ(drawnPixels(p), c.ok ? 16u : 0u);
    }
    // Names give stable colours without a zero channel.
    for (const char* name : {"", "a", "head", "btn_play_down"}) {
        EXPECT_TRUE(PackPicture::isDrawableColor(PackPicture::colorForName(name))) << name;
        EXPECT_EQ(PackPicture::colorForName(name).r, PackPicture::colorForName(name).r);
    }
}

TEST(PackPicture, LabelsStayInsideTheShapeAndKeepEveryChannelAboveZero) {
    // Channels at both ends of the range: the ink must still have none at zero.
    for (PackPicture::Color color : {PackPicture::Color{1, 128, 255}, PackPicture::Color{255, 255, 255}}) {
        PackPicture p(120, 60);
        p.fillShape(0, 0, 120, 60, PackPicture::Shape::Ellipse, color);
        // A copy from before the label, since the alpha of the bare ellipse decides below which
        // pixels the label may touch.
        const std::vector<uint8_t> before = p.rgba();
        p.drawLabel(0, 0, 120, 60, "Hg", kFont);
        size_t changed = 0;
        for (size_t i = 0; i < before.size(); i += 4) {
            if (before[i + 3] == 0) {
                EXPECT_EQ(p.rgba()[i + 3], 0) << "label drawn outside the shape";
                continue;
            }
            changed += p.rgba()[i] != before[i] || p.rgba()[i + 1] != before[i + 1] ||
                       p.rgba()[i + 2] != before[i + 2];
            ASSERT_TRUE(p.rgba()[i] && p.rgba()[i + 1] && p.rgba()[i + 2]) << "pixel " << i / 4;
        }
        // Without this, a label that was left out altogether would pass the checks above.
        EXPECT_GT(changed, 50u);
    }
}

TEST(PackPicture, LabelsThatCannotFitAreLeftOut) {
    const struct {
        const char* text;
        int w, h;
        const char* font;
    } cases[] = {{"a very long label for a tiny box", 40, 20, kFont},
                 {"A", 6, 6, kFont},
                 {"A", 40, 40, "/nonexistent/font.ttf"},
                 {"", 40, 40, kFont}};
    for (const auto& c : cases) {
        PackPicture p(c.w, c.h);
        p.fillShape(0, 0, c.w, c.h, PackPicture::Shape::Rect, {90, 90, 90});
        const std::vector<uint8_t> before = p.rgba();
        p.drawLabel(0, 0, c.w, c.h, c.text, c.font);
        // Compares the whole buffer, so a label that is given up must not leave even a few pixels
        // behind.
        EXPECT_EQ(p.rgba(), before) << c.text;
    }
}

TEST(PackPicture, BlitTurnsRegionsTheWayTheirReadersExpect) {
    // A 3 x 2 region whose top-left pixel is red and top-right pixel is green.
    PackPicture region(3, 2);
    region.fillShape(0, 0, 3, 2, PackPicture::Shape::Rect, {50, 50, 50});
    // Painted over the grey, so the order matters. The low channels are 1 because a colour with a
    // zero channel is not drawn.
    region.fillShape(0, 0, 1, 1, PackPicture::Shape::Rect, {255, 1, 1});
    region.fillShape(2, 0, 1, 1, PackPicture::Shape::Rect, {1, 255, 1});
    const struct {
        PackPicture::Turn turn;
        int redX, redY, greenX, greenY;
    } cases[] = {
        {PackPicture::Turn::None, 1, 1, 3, 1},
        // Sheets: the sprite's left edge is the stored top edge.
        {PackPicture::Turn::Clockwise, 2, 1, 2, 3},
        // Skeleton atlases: the picture's top edge lies along the page's left.
        {PackPicture::Turn::CounterClockwise, 1, 3, 1, 1},
    };
    for (const auto& c : cases) {
        PackPicture page(6, 6);
        page.blit(region, 1, 1, c.turn);
        // The 3 x 2 region covers six pixels whichever way it lies. Turned clockwise it fills
        // columns 1 to 2 and rows 1 to 3, which takes red to (2, 1) and green to (2, 3).
        EXPECT_EQ(drawnPixels(page), 6u);
        EXPECT_EQ(at(page, c.redX, c.redY)[0], 255) << static_cast<int>(c.turn);
        EXPECT_EQ(at(page, c.greenX, c.greenY)[1], 255) << static_cast<int>(c.turn);
    }
}

}  // namespace
