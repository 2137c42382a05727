/*
 * Checks a sprite that takes its hue from a set colour and multiplies saturation and lightness of
 * that colour with those of the picture. The first test draws one row of patches per case and
 * works out each expected colour in HSL on the CPU, with a golden picture for the whole area. The
 * second test covers the values a new sprite starts with and how a byte colour is scaled for the
 * program.
 */
#include "framework/sprites/RZSpriteShaderColorHSL.h"

#include <gtest/gtest.h>

#include "ShaderSpriteStage.h"
#include "engine/textures/TextureCache.h"

using engine::Color3B;
using engine::Color4B;
using testsupport::describe;
using testsupport::near;

namespace {

constexpr int kPatch = 12;
const Color4B kPatches[] = {
    {200, 40, 40, 255}, {60, 180, 90, 255}, {90, 90, 90, 255}, {240, 220, 200, 255}, {30, 60, 200, 255},
};
constexpr int kPatchCount = static_cast<int>(sizeof(kPatches) / sizeof(kPatches[0]));

class RZSpriteShaderColorHSLTest : public ShaderSpriteStage {
protected:
    void SetUp() override {
        ShaderSpriteStage::SetUp();
        if (!director) return;
        writePicture("hsl/sprite.png", kPatch * kPatchCount, kPatch,
                     [](int x, int) { return kPatches[x / kPatch]; });
        // Plain green of the same size as the sprite, so a mask that did take part would be easy
        // to see.
        writeImage({"hsl/mask.png", kPatch * kPatchCount, kPatch, {0, 255, 0, 255}});
    }
};

TEST_F(RZSpriteShaderColorHSLTest, RecoloursWithTheHueOfItsColourAndScaledProducts) {
    struct Case {
        Color3B color;
        float saturationScale, luminosityScale;
        bool withMask;  // a mask texture set on the sprite must change nothing
    };
    // The last entry must stay last and must hold the defaults of the class, because the loop
    // below leaves that row's sprite untouched.
    const Case cases[] = {
        {{255, 0, 0}, 1.f, 1.f, false},      {{40, 160, 220}, 1.f, 1.f, true},
        {{40, 160, 220}, 0.5f, 1.5f, false}, {{230, 200, 30}, 2.f, 0.8f, false},
        {{0, 0, 0}, 1.f, 1.f, false},  // the default colour: no lightness at all
    };
    constexpr int kCases = static_cast<int>(sizeof(cases) / sizeof(cases[0]));
    const Color4B background = drawnAt(600, 600);
    // Rows start at 4, 20, 36, 52 and 68; rowY(kCases) is 84, which serves as the height of the
    // golden area.
    auto rowY = [](int row) { return 4 + row * (kPatch + 4); };
    for (int row = 0; row < kCases; ++row) {
        RZSpriteShaderColorHSL* sprite =
            place(RZSpriteShaderColorHSL::create("hsl/sprite.png"), 4.f, rowY(row));
        ASSERT_NE(sprite, nullptr);
        if (row == kCases - 1) continue;  // keeps the defaults
        sprite->setMaskColor(cases[row].color);
        sprite->setSaturationScale(cases[row].saturationScale);
        sprite->setLuminosityScale(cases[row].luminosityScale);
        if (cases[row].withMask)
            sprite->setMaskTexture(director->getTextureCache()->addImage("hsl/mask.png"));
    }
    stepFrames(1);
    for (int row = 0; row < kCases; ++row) {
        const Case& c = cases[row];
        const colourmath::HSL hc = colourmath::toHSL(colourmath::rgba(Color4B(c.color, 255)));
        for (int i = 0; i < kPatchCount; ++i) {
            const colourmath::HSL ht = colourmath::toHSL(colourmath::rgba(kPatches[i]));
            // For colour (255, 0, 0) and patch (200, 40, 40), saturation is 1 * 0.667 and
            // lightness 0.471 * 0.5 = 0.235, which gives (100, 20, 20). With a scale of 2 the
            // saturation product can pass 1, as 0.8 * 0.667 * 2 = 1.07 does, and it goes to
            // fromHSL unclamped.
            const colourmath::RGBA want = colourmath::fromHSL(
                {hc.h, hc.s * ht.s * c.saturationScale, ht.l * hc.l * c.luminosityScale}, 1.0);
            const Color4B expected = colourmath::over(want, background);
            const Color4B got =
                testsupport::screenPixelAt(4 + i * kPatch + kPatch / 2, rowY(row) + kPatch / 2);
            EXPECT_TRUE(near(got, expected, 2))
                << "colour " << describe(Color4B(c.color, 255)) << " x" << c.saturationScale << " x"
                << c.luminosityScale << ", patch " << i << " gave " << describe(got) << ", expected "
                << describe(expected);
        }
    }
    EXPECT_TRUE(
        testsupport::matchesGolden(bottomLeft(8 + kPatch * kPatchCount, rowY(kCases)), golden("colorhsl")));
}

TEST_F(RZSpriteShaderColorHSLTest, DefaultsAndMaskColourScale) {
    RZSpriteShaderColorHSL* sprite = RZSpriteShaderColorHSL::create("hsl/sprite.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getSaturationScale(), 1.f);
    EXPECT_EQ(sprite->getLuminosityScale(), 1.f);
    EXPECT_EQ(sprite->getMaskColor(), engine::Vec3(0, 0, 0));
    EXPECT_EQ(sprite->getMaskLocation(), -1) << "the program has no mask";
    sprite->setMaskColor(Color3B(255, 51, 0));
    // Bytes become fractions of 255, so 51 turns into 0.2.
    EXPECT_EQ(sprite->getMaskColor(), engine::Vec3(1.f, 0.2f, 0.f));
}

}  // namespace
