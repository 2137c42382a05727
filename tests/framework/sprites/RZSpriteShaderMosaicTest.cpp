/*
 * Checks a mosaic sprite by its pixels and its uniforms. A gradient picture gives neighbouring
 * texels different colours, so both a cell that is not flat and a cell averaged from the wrong
 * block can be told apart. The first test draws the sprite upright, flipped, mirrored and tinted,
 * and compares pixels within each cell; for the unturned cases it also works out the mean of one
 * block. The others cover the accepted cell sizes, the values in the program and a golden picture
 * of three sizes.
 */
#include "framework/sprites/RZSpriteShaderMosaic.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ShaderSpriteStage.h"
#include "engine/renderer/GLProgram.h"

using engine::Color4B;
using testsupport::describe;
using testsupport::near;

namespace {

// A multiple of 4, 8 and 12, the cell sizes that get drawn for comparison.
constexpr int kSize = 48;

// Red grows to the right, green upwards, so every texel block has a mean of its own.
Color4B gradientAt(int x, int yFromTop) {
    // The largest value is 47 * 5 = 235; a side above 52 would overflow the byte and break the
    // gradient.
    return {static_cast<uint8_t>(x * 5), static_cast<uint8_t>((kSize - 1 - yFromTop) * 5), 128, 255};
}

class RZSpriteShaderMosaicTest : public ShaderSpriteStage {
protected:
    void SetUp() override {
        ShaderSpriteStage::SetUp();
        if (!director) return;
        writePicture("mosaic/gradient.png", kSize, kSize, gradientAt);
    }
};

TEST_F(RZSpriteShaderMosaicTest, CellsAreFlatAlignedToTheTargetAndAverageTheirBlock) {
    // Picture rows run the other way from target rows; a flipped sprite, a sprite mirrored by its
    // scale and a tinted one (the tint is not applied) must all come out in flat cells.
    struct Case {
        const char* what;
        std::function<void(RZSpriteShaderMosaic*)> setUp;
    };
    // With a Y scale of -1 the picture extends to the other side of its anchor, so the anchor
    // moves to the top edge to keep the sprite on the same pixels.
    const Case cases[] = {
        {"upright", [](RZSpriteShaderMosaic*) {}},
        {"flipped", [](RZSpriteShaderMosaic* s) { s->setFlippedY(true), s->setFlippedX(true); }},
        {"mirrored by scale",
         [](RZSpriteShaderMosaic* s) { s->setScaleY(-1.f), s->setAnchorPoint(engine::Vec2(0, 1)); }},
        {"tinted", [](RZSpriteShaderMosaic* s) { s->setColor(engine::Color3B(255, 0, 0)); }},
    };
    // Both offsets are multiples of n, so the cell grid of the target begins exactly at the corner
    // of the sprite and the loops below step from cell to cell.
    const int n = 8, left = 16, bottom = 16;
    for (const Case& c : cases) {
        scene->removeAllChildren();
        RZSpriteShaderMosaic* sprite =
            place(RZSpriteShaderMosaic::create("mosaic/gradient.png"), left, bottom);
        ASSERT_NE(sprite, nullptr);
        sprite->setMosaic(static_cast<float>(n));
        c.setUp(sprite);
        stepFrames(1);
        for (int cy = bottom; cy < bottom + kSize; cy += n)
            for (int cx = left; cx < left + kSize; cx += n) {
                const Color4B corner = testsupport::screenPixelAt(cx, cy);
                // Offsets 0, 3 and 6 give nine samples in each 8 x 8 cell.
                for (int oy = 0; oy < n; oy += 3)
                    for (int ox = 0; ox < n; ox += 3)
                        ASSERT_TRUE(near(testsupport::screenPixelAt(cx + ox, cy + oy), corner, 1))
                            << c.what << ": cell (" << cx << ", " << cy << ") is not flat at +" << ox << ", +"
                            << oy << ": " << describe(testsupport::screenPixelAt(cx + ox, cy + oy))
                            << " against " << describe(corner);
            }
        // Compares pointers, which works because c refers to an element of cases itself. The
        // turned cases are left out, as other texels lie under the cell there.
        if (c.what == cases[0].what || c.what == cases[3].what) {
            // A cell well inside: the mean of the n x n texels ending at its own lower left pixel.
            const int cx = left + 3 * n, cy = bottom + 3 * n;
            const int tx = cx - left, ty = cy - bottom;  // texel column, and row counted from the bottom
            // With n = 8, tx is 24 and the block covers columns 17 to 24, whose mean is 20.5; red
            // is 5 * 20.5 = 102.5, rounded to 103. Green comes out the same.
            const double red = 5.0 * (tx - (n - 1) / 2.0), green = 5.0 * (ty - (n - 1) / 2.0);
            const Color4B expected(static_cast<uint8_t>(std::lround(red)),
                                   static_cast<uint8_t>(std::lround(green)), 128, 255);
            EXPECT_TRUE(near(testsupport::screenPixelAt(cx + 2, cy + 2), expected, 2))
                << c.what << ": " << describe(testsupport::screenPixelAt(cx + 2, cy + 2)) << " against "
                << describe(expected);
        }
    }
}

TEST_F(RZSpriteShaderMosaicTest, CellSizeReachesTheProgramAndNonPositiveSizesAreIgnored) {
    RZSpriteShaderMosaic* sprite = place(RZSpriteShaderMosaic::create("mosaic/gradient.png"), 0, 0);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getMosaic(), 12.f);
    sprite->setMosaic(0.f);
    sprite->setMosaic(-3.f);
    EXPECT_EQ(sprite->getMosaic(), 12.f);
    sprite->setMosaic(6.f);
    EXPECT_EQ(sprite->getMosaic(), 6.f);
    // The uniforms below are read from the program, so the sprite must have been drawn with its
    // new size first.
    stepFrames(1);
    engine::GLProgram* program = sprite->getProgram();
    ASSERT_EQ(program, RZSpriteShaderMosaic::getShader());
    float values[2] = {0, 0};
    glGetUniformfv(program->getGLName(), program->getUniformLocation("mosaic"), values);
    EXPECT_EQ(values[0], 6.f);
    glGetUniformfv(program->getGLName(), program->getUniformLocation("resolution"), values);
    // Only the magnitude is checked, which leaves the sign of either component open.
    EXPECT_EQ(std::fabs(values[0]), static_cast<float>(kSize)) << "the texture size in texels, not inverted";
    EXPECT_EQ(std::fabs(values[1]), static_cast<float>(kSize));
}

TEST_F(RZSpriteShaderMosaicTest, Golden) {
    for (int i = 0; i < 3; ++i) {
        RZSpriteShaderMosaic* sprite = place(RZSpriteShaderMosaic::create("mosaic/gradient.png"),
                                             4.f + static_cast<float>(i) * (kSize + 4), 4.f);
        ASSERT_NE(sprite, nullptr);
        // Cell sizes 4, 8 and 12 from left to right. The bottom edge at 4 is a multiple of the
        // first size only, so the larger cells are cut there.
        sprite->setMosaic(static_cast<float>(4 + 4 * i));
    }
    stepFrames(1);
    EXPECT_TRUE(testsupport::matchesGolden(bottomLeft(4 + 3 * (kSize + 4), kSize + 8), golden("mosaic")));
}

}  // namespace
