/*
 * Draws one sprite strip through seven blend programs and compares the screen with the same blends
 * worked out on the CPU. The table in modes() pairs a factory for a shader sprite with a function
 * giving its expected premultiplied colour, and the index of an entry picks its screen row. SetUp
 * writes a sprite strip and a mask strip whose patches line up, so a column shows one colour pair.
 * The test places all rows, draws one frame, lays each expected colour over the background and
 * checks the patch centres, then matches the whole area with a golden picture.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ShaderSpriteStage.h"
#include "engine/director/Director.h"
#include "engine/textures/TextureCache.h"
#include "framework/sprites/RZSpriteShaderColor.h"
#include "framework/sprites/RZSpriteShaderHue.h"
#include "framework/sprites/RZSpriteShaderLuminosity.h"
#include "framework/sprites/RZSpriteShaderMultiply.h"
#include "framework/sprites/RZSpriteShaderOverlay.h"
#include "framework/sprites/RZSpriteShaderSaturation.h"
#include "framework/sprites/RZSpriteShaderScreen.h"

using engine::Color4B;
using testsupport::describe;
using testsupport::near;

namespace {

constexpr int kPatch = 12;

// Sprite and mask colours side by side, one 12 x 12 patch each: saturated, dark and light colours,
// a grey with no hue of its own, a fully transparent mask over an opaque sprite and the other way
// round, and a half-transparent mask.
struct Patch {
    Color4B sprite;
    Color4B mask;
};
// The index of a pair is also its column on the screen, and both strips are painted from this
// table, so a new pair widens the strips and the golden picture.
const Patch kPatches[] = {
    {{200, 40, 40, 255}, {40, 160, 220, 255}},    {{60, 180, 90, 255}, {230, 200, 30, 255}},
    {{90, 90, 90, 255}, {200, 60, 160, 255}},     {{240, 220, 200, 255}, {20, 40, 120, 255}},
    {{30, 60, 200, 255}, {120, 120, 120, 0}},     {{0, 0, 0, 0}, {250, 120, 10, 255}},
    {{150, 100, 220, 255}, {255, 255, 255, 128}},
};
constexpr int kPatchCount = static_cast<int>(sizeof(kPatches) / sizeof(kPatches[0]));

namespace Stage = colourmath;
using Make = std::function<RZSpriteShader*(const char*)>;

struct Mode {
    const char* name;
    Make make;
    // The premultiplied colour the program gives for a sprite sample t and mask sample m.
    std::function<Stage::RGBA(const Stage::RGBA& t, const Stage::RGBA& m)> result;
};

// The four HSL recombinations keep the sprite as it is where either picture is transparent.
Stage::RGBA recombine(const Stage::RGBA& t, const Stage::RGBA& m, bool hueOfMask, bool satOfMask,
                      bool lightOfMask) {
    // Patch 4 has a mask of alpha 0 and must come out as the plain sprite colour; patch 5 has an
    // empty sprite and must stay empty.
    if (m.a == 0 || t.a == 0) return t;
    const Stage::HSL ht = Stage::toHSL(t), hm = Stage::toHSL(m);
    return Stage::fromHSL({hueOfMask ? hm.h : ht.h, satOfMask ? hm.s : ht.s, lightOfMask ? hm.l : ht.l}, t.a);
}

// Here b is the sprite channel and s the mask channel; the sprite alone chooses the branch. Sprite
// 200 with mask 40 is 0.784 and 0.157, so the upper branch gives 1 - 2 * 0.216 * 0.843 = 0.636,
// about 162.
double overlay(double b, double s) {
    return b < 0.5 ? 2 * b * s : 1 - 2 * (1 - b) * (1 - s);
}

const std::vector<Mode>& modes() {
    // The order fixes which row a mode is drawn in, so moving an entry changes the golden picture
    // as well.
    static const std::vector<Mode> all = {
        {"hue", [](const char* f) -> RZSpriteShader* { return RZSpriteShaderHue::create(f); },
         [](const Stage::RGBA& t, const Stage::RGBA& m) { return recombine(t, m, true, false, false); }},
        {"saturation", [](const char* f) -> RZSpriteShader* { return RZSpriteShaderSaturation::create(f); },
         [](const Stage::RGBA& t, const Stage::RGBA& m) { return recombine(t, m, false, true, false); }},
        {"luminosity", [](const char* f) -> RZSpriteShader* { return RZSpriteShaderLuminosity::create(f); },
         [](const Stage::RGBA& t, const Stage::RGBA& m) { return recombine(t, m, false, false, true); }},
        {"color", [](const char* f) -> RZSpriteShader* { return RZSpriteShaderColor::create(f); },
         [](const Stage::RGBA& t, const Stage::RGBA& m) { return recombine(t, m, true, true, false); }},
        {"overlay", [](const char* f) -> RZSpriteShader* { return RZSpriteShaderOverlay::create(f); },
         [](const Stage::RGBA& t, const Stage::RGBA& m) {
             return Stage::RGBA{overlay(t.r, m.r), overlay(t.g, m.g), overlay(t.b, m.b), t.a};
         }},
        {"multiply", [](const char* f) -> RZSpriteShader* { return RZSpriteShaderMultiply::create(f); },
         [](const Stage::RGBA& t, const Stage::RGBA& m) {
             // Multiply is the one mode whose alpha also depends on the mask: patch 4 vanishes and
             // the background shows through.
             return Stage::RGBA{t.r * m.r, t.g * m.g, t.b * m.b, t.a * m.a};
         }},
        {"screen", [](const char* f) -> RZSpriteShader* { return RZSpriteShaderScreen::create(f); },
         [](const Stage::RGBA& t, const Stage::RGBA& m) {
             // Alpha stays that of the sprite, so patch 5 gives the mask colour with alpha 0.
             return Stage::RGBA{1 - (1 - t.r) * (1 - m.r), 1 - (1 - t.g) * (1 - m.g),
                                1 - (1 - t.b) * (1 - m.b), t.a};
         }},
    };
    return all;
}

class RZSpriteShaderBlendModesTest : public ShaderSpriteStage {
protected:
    void SetUp() override {
        ShaderSpriteStage::SetUp();
        if (!director) return;
        // The width must stay kPatch * kPatchCount: x then runs from 0 to 83 and x / kPatch from 0
        // to 6, inside the table.
        writePicture("blend/sprite.png", kPatch * kPatchCount, kPatch,
                     [](int x, int) { return kPatches[x / kPatch].sprite; });
        writePicture("blend/mask.png", kPatch * kPatchCount, kPatch,
                     [](int x, int) { return kPatches[x / kPatch].mask; });
    }
    // One row per mode, from the bottom of the screen up, 4 pixels apart.
    static float rowY(size_t row) { return 4.f + static_cast<float>(row) * (kPatch + 4); }
};

TEST_F(RZSpriteShaderBlendModesTest, EachModeMixesSpriteAndMaskAsImageEditorsDo) {
    // Read before any sprite is placed, because the expected colours are composited over it.
    const Color4B background = drawnAt(600, 600);
    engine::Texture2D* mask = director->getTextureCache()->addImage("blend/mask.png");
    ASSERT_NE(mask, nullptr);
    for (size_t row = 0; row < modes().size(); ++row) {
        RZSpriteShader* sprite = place(modes()[row].make("blend/sprite.png"), 4.f, rowY(row));
        ASSERT_NE(sprite, nullptr);
        ASSERT_NE(sprite->getMaskLocation(), -1) << modes()[row].name;
        sprite->setMaskTexture(mask);
    }
    // All masks are set by now, so a single frame shows every row.
    stepFrames(1);
    for (size_t row = 0; row < modes().size(); ++row) {
        const Mode& mode = modes()[row];
        for (int i = 0; i < kPatchCount; ++i) {
            const Stage::RGBA want =
                mode.result(Stage::premultiplied(kPatches[i].sprite), Stage::premultiplied(kPatches[i].mask));
            const Color4B expected = Stage::over(want, background);
            // Samples the middle of the patch, away from its neighbours: patch 0 of row 0 is read
            // at (10, 10), patch 6 at (82, 10).
            const Color4B got = testsupport::screenPixelAt(4 + i * kPatch + kPatch / 2,
                                                           static_cast<int>(rowY(row)) + kPatch / 2);
            EXPECT_TRUE(near(got, expected, 2))
                << mode.name << " patch " << i << ": sprite " << describe(kPatches[i].sprite) << ", mask "
                << describe(kPatches[i].mask) << " gave " << describe(got) << ", expected "
                << describe(expected);
        }
    }
    EXPECT_TRUE(testsupport::matchesGolden(
        bottomLeft(8 + kPatch * kPatchCount, static_cast<int>(rowY(modes().size()))), golden("blend_modes")));
}

}  // namespace
