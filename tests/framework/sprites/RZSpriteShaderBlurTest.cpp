/*
 * Checks two blur sprites: that the settings of one reach its GL program, and that both spread
 * colour as a blur should. The first test changes radius and sample count through the setters,
 * draws a frame and reads the uniforms back from the program. The second test looks only at
 * pixels, with a flat picture that must not change and a small white square that must soften
 * evenly on all four sides. Both tests rely on a frame being drawn between the last setter and the
 * first reading.
 */
#include "framework/sprites/RZSpriteShaderBlur.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <functional>

#include "ShaderSpriteStage.h"
#include "engine/renderer/GLProgram.h"
#include "framework/sprites/RZSpriteShaderBlurQuick.h"

using engine::Color4B;
using testsupport::describe;
using testsupport::near;

namespace {

const Color4B kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255};

class RZSpriteShaderBlurTest : public ShaderSpriteStage {
protected:
    void SetUp() override {
        ShaderSpriteStage::SetUp();
        if (!director) return;
        // The sides differ on purpose for the resolution check: 1/32 and 1/16 would show swapped
        // axes.
        writeImage({"blur/flat.png", 32, 16, {200, 100, 40, 255}});
        // A white 5 x 5 square in the middle of black.
        writePicture("blur/square.png", 41, 41, [](int x, int y) {
            return (x >= 18 && x <= 22 && y >= 18 && y <= 22) ? kWhite : kBlack;
        });
    }
    static std::vector<float> uniform(engine::GLProgram* program, const char* name, int components) {
        // glGetUniformfv writes as many floats as the uniform has, so there is room for a vec4
        // before the vector is cut to the wanted length. If the name is not found, the -1 fill is
        // returned next to the failed check.
        std::vector<float> v(4, -1.f);
        const int location = program->getUniformLocation(name);
        EXPECT_GE(location, 0) << name;
        if (location >= 0) glGetUniformfv(program->getGLName(), location, v.data());
        v.resize(static_cast<size_t>(components));
        return v;
    }
};

TEST_F(RZSpriteShaderBlurTest, ParametersReachTheProgramAndBadValuesAreIgnored) {
    struct Case {
        const char* what;
        std::function<void(RZSpriteShaderBlur*)> change;
        float radius, samples;
    };
    const Case cases[] = {
        {"defaults", [](RZSpriteShaderBlur*) {}, 5.f, 3.f},
        {"radius 0 and -2 are ignored",
         [](RZSpriteShaderBlur* s) { s->setBlurRadius(0.f), s->setBlurRadius(-2.f); }, 5.f, 3.f},
        {"sample counts 1 and 0.5 are ignored",
         [](RZSpriteShaderBlur* s) { s->setBlurSampleNum(1.f), s->setBlurSampleNum(0.5f); }, 5.f, 3.f},
        {"new values", [](RZSpriteShaderBlur* s) { s->setBlurRadius(8.f), s->setBlurSampleNum(4.f); }, 8.f,
         4.f},
    };
    for (const Case& c : cases) {
        // The sprites share one program, so a sprite left from the case before could be drawn too
        // and leave its own values in the uniforms.
        scene->removeAllChildren();
        RZSpriteShaderBlur* sprite = place(RZSpriteShaderBlur::create("blur/flat.png"), 0, 0);
        ASSERT_NE(sprite, nullptr);
        c.change(sprite);
        EXPECT_EQ(sprite->getBlurRadius(), c.radius) << c.what;
        EXPECT_EQ(sprite->getBlurSampleNum(), c.samples) << c.what;
        // The getters above answer at once, but the uniforms are read only after this frame has
        // drawn the sprite.
        stepFrames(1);
        engine::GLProgram* program = sprite->getProgram();
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(program, RZSpriteShaderBlur::getShader());
        EXPECT_EQ(uniform(program, "blurRadius", 1), std::vector<float>{c.radius}) << c.what;
        // The step is the radius divided by the sample count: 5 / 3 for the defaults and 8 / 4 = 2
        // for the new values.
        EXPECT_FLOAT_EQ(uniform(program, "sampleStep", 1)[0], c.radius / c.samples) << c.what;
        EXPECT_EQ(uniform(program, "resolution", 2), (std::vector<float>{1.f / 32.f, 1.f / 16.f})) << c.what;
    }
}

TEST_F(RZSpriteShaderBlurTest, BothBlursKeepAFlatColourAndSpreadASquareEvenly) {
    const Color4B flat{200, 100, 40, 255};
    RZSpriteShaderBlur* flatBlur = place(RZSpriteShaderBlur::create("blur/flat.png"), 150, 4);
    RZSpriteShaderBlurQuick* flatQuick = place(RZSpriteShaderBlurQuick::create("blur/flat.png"), 150, 24);
    ASSERT_TRUE(flatBlur && flatQuick);
    RZSpriteShaderBlur* wide = place(RZSpriteShaderBlur::create("blur/square.png"), 4, 4);
    RZSpriteShaderBlur* fine = place(RZSpriteShaderBlur::create("blur/square.png"), 49, 4);
    RZSpriteShaderBlurQuick* quick = place(RZSpriteShaderBlurQuick::create("blur/square.png"), 94, 4);
    ASSERT_TRUE(wide && fine && quick);
    // A shorter reach with denser samples, 3 / 6 = 0.5 apart. Six pixels from the centre is four
    // past the edge of the square, beyond this radius but within the default 5.
    fine->setBlurRadius(3.f);
    fine->setBlurSampleNum(6.f);
    stepFrames(1);

    // The middle of the 32 x 16 flat picture. An average of equal colours is that colour, so a
    // change here means the weights do not sum to one.
    EXPECT_TRUE(near(testsupport::screenPixelAt(166, 12), flat, 2))
        << describe(testsupport::screenPixelAt(166, 12));
    EXPECT_TRUE(near(testsupport::screenPixelAt(166, 32), flat, 2))
        << describe(testsupport::screenPixelAt(166, 32));
    for (int left : {4, 49, 94}) {
        const int cx = left + 20, cy = 4 + 20;
        const Color4B centre = testsupport::screenPixelAt(cx, cy);
        EXPECT_GT(centre.r, 60) << left;
        EXPECT_LT(centre.r, 250) << "the square is softened, at " << left;
        // The square ends 2 pixels from its centre, so this pixel lies 10 beyond it.
        EXPECT_EQ(testsupport::screenPixelAt(cx + 12, cy).r, 0) << "nothing beyond the kernel, at " << left;
        // Two pixels outside the square, black in the picture, so any red here was spread by the
        // blur.
        const Color4B edge = testsupport::screenPixelAt(cx + 4, cy);
        EXPECT_GT(edge.r, 0) << left;
        for (const auto& mirrored :
             {std::make_pair(cx - 4, cy), std::make_pair(cx, cy + 4), std::make_pair(cx, cy - 4)})
            EXPECT_TRUE(near(testsupport::screenPixelAt(mirrored.first, mirrored.second), edge, 2))
                << "even on every side, at " << left;
        EXPECT_GE(centre.r, edge.r) << left;
    }
    // The wide blur (radius 5) reaches further than the fine one (radius 3).
    EXPECT_GT(testsupport::screenPixelAt(4 + 20 + 6, 24).r, testsupport::screenPixelAt(49 + 20 + 6, 24).r);
    EXPECT_TRUE(testsupport::matchesGolden(bottomLeft(190, 50), golden("blur")));
}

}  // namespace
