/*
 * Checks that the grey sprite starts in grey mode, shows the luminance of each patch and returns
 * to its own colours when the mode is switched off. One strip of five patches serves both states,
 * so the grey pixels and the golden picture have to be checked before the switch.
 */
#include "framework/sprites/RZSpriteShaderGray.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ShaderSpriteStage.h"

using engine::Color4B;
using testsupport::describe;
using testsupport::near;

namespace {

constexpr int kPatch = 12;
const Color4B kPatches[] = {
    {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {200, 150, 40, 255}, {255, 255, 255, 255},
};
constexpr int kPatchCount = static_cast<int>(sizeof(kPatches) / sizeof(kPatches[0]));

class RZSpriteShaderGrayTest : public ShaderSpriteStage {
protected:
    void SetUp() override {
        ShaderSpriteStage::SetUp();
        if (!director) return;
        writePicture("gray/sprite.png", kPatch * kPatchCount, kPatch,
                     [](int x, int) { return kPatches[x / kPatch]; });
    }
};

TEST_F(RZSpriteShaderGrayTest, StartsInGreyModeAndShowsLuminance) {
    RZSpriteShaderGray* sprite = place(RZSpriteShaderGray::create("gray/sprite.png"), 4, 4);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isGrayEnabled());
    EXPECT_EQ(sprite->getProgram(), RZSpriteShaderGray::getShader());
    stepFrames(1);
    for (int i = 0; i < kPatchCount; ++i) {
        const Color4B& c = kPatches[i];
        // Weighted sum rounded to the nearest byte: red gives 0.299 * 255 = 76.2, so 76, green
        // gives 150, blue 29, and (200, 150, 40) gives 152.
        const auto g = static_cast<uint8_t>(std::lround(0.299 * c.r + 0.587 * c.g + 0.114 * c.b));
        const Color4B got = testsupport::screenPixelAt(4 + i * kPatch + kPatch / 2, 4 + kPatch / 2);
        EXPECT_TRUE(near(got, Color4B(g, g, g, 255))) << describe(c) << " gave " << describe(got);
    }
    EXPECT_TRUE(testsupport::matchesGolden(bottomLeft(8 + kPatch * kPatchCount, 8 + kPatch), golden("gray")));

    sprite->setGrayEnabled(false, true);
    const Color4B red = drawnAt(4 + kPatch / 2, 4 + kPatch / 2);
    EXPECT_TRUE(near(red, kPatches[0])) << "grey mode goes off like any framework node's: " << describe(red);
}

TEST_F(RZSpriteShaderGrayTest, AMissingFileStillGivesASprite) {
    RZSpriteShaderGray* sprite = RZSpriteShaderGray::create("gray/absent.png");
    // A sprite that is not null does not prove that its picture was loaded; the texture has to be
    // checked for that.
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTexture(), nullptr);
}

}  // namespace
