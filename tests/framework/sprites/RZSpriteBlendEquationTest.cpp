/*
 * Checks that RZSpriteBlendEquation applies its blend equation to itself and its children, and
 * that GL is back to plain adding afterwards. Each case draws a sprite with a child over a grey
 * ground and then a plain sprite beside them, and compares one pixel of each with a colour worked
 * out by hand. The last test covers a sprite whose image file does not exist.
 */
#include "framework/sprites/RZSpriteBlendEquation.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <functional>

#include "../FrameworkStage.h"
#include "engine/textures/Texture2D.h"
#include "framework/sprites/RZSprite.h"

using engine::Color4B;
using testsupport::describe;
using testsupport::near;

namespace {

// Sprites drawn with (ONE, ONE) so the blend equation alone decides how they meet what is beneath.
const engine::BlendFunc kAdditive{GL_ONE, GL_ONE};

class RZSpriteBlendEquationTest : public FrameworkStage {
protected:
    void SetUp() override {
        FrameworkStage::SetUp();
        if (!director) return;
        writeImages({{"eq/ground.png", 120, 20, {200, 200, 200, 255}},
                     {"eq/bright.png", 20, 20, {250, 250, 250, 255}},
                     {"eq/mixed.png", 20, 20, {100, 50, 0, 255}},
                     {"eq/faint.png", 20, 20, {20, 30, 40, 255}}});
    }
    // The corner anchor makes x and y the sprite's lower left corner, so the pixels it covers can
    // be read off directly. Being a template, it hands back the sprite's own type, and creation
    // and placing fit in one expression.
    template <typename S>
    S* at(S* sprite, float x, float y) {
        sprite->setAnchorPoint(engine::Vec2(0, 0));
        sprite->setPosition(x, y);
        return sprite;
    }
};

TEST_F(RZSpriteBlendEquationTest, TheModeCoversTheSpriteAndItsChildrenOnly) {
    struct Case {
        const char* what;
        std::function<void(RZSpriteBlendEquation*)> mode;
        const char* file;
        Color4B expected;  // over the opaque 200 grey ground; the equation takes alpha along
    };
    // With both factors at one, each channel is a plain sum or difference. Add gives 200 + 20 =
    // 220 in red, with alpha held at 255. Subtract gives 250 - 200 = 50, and alpha 255 - 255 = 0.
    // Reverse subtract gives 200 - 100 = 100 in red and 200 - 0 = 200 in blue.
    const Case cases[] = {
        {"add",
         [](RZSpriteBlendEquation* s) { s->setBlendGlFuncAdd(); },
         "eq/faint.png",
         {220, 230, 240, 255}},
        {"subtract: sprite minus ground",
         [](RZSpriteBlendEquation* s) { s->setBlendGlFuncSubtract(); },
         "eq/bright.png",
         {50, 50, 50, 0}},
        {"reverse subtract: ground minus sprite",
         [](RZSpriteBlendEquation* s) { s->setBlendGlFuncReverseSutract(); },
         "eq/mixed.png",
         {100, 150, 200, 0}},
    };
    for (const Case& c : cases) {
        scene->removeAllChildren();
        scene->addChild(at(RZSprite::create("eq/ground.png", true), 0, 0));
        RZSpriteBlendEquation* sprite = at(RZSpriteBlendEquation::create(c.file), 10, 0);
        c.mode(sprite);
        // Set after the mode, so these factors are the ones in force whatever the mode call does
        // to the blend function.
        sprite->setBlendFunc(kAdditive);
        RZSprite* child = at(RZSprite::create(c.file, true), 30, 0);  // lands at x 40..60
        child->setBlendFunc(kAdditive);
        sprite->addChild(child);
        scene->addChild(sprite);
        // Drawn after the special sprite to catch an equation that leaks. Had subtract stayed on,
        // its red would be 20 - 200, held at 0, instead of 220.
        RZSprite* later = at(RZSprite::create("eq/faint.png", true), 80, 0);
        later->setBlendFunc(kAdditive);
        scene->addChild(later);

        // The probes lie in the middle of the three 20-wide sprites, which cover x 10 to 30, 40 to
        // 60 and 80 to 100.
        EXPECT_TRUE(near(drawnAt(20, 10), c.expected))
            << c.what << ": sprite gave " << describe(drawnAt(20, 10));
        EXPECT_TRUE(near(drawnAt(50, 10), c.expected))
            << c.what << ": child gave " << describe(drawnAt(50, 10));
        EXPECT_TRUE(near(drawnAt(90, 10), Color4B(220, 230, 240, 255)))
            << c.what << ": a later sprite adds again, gave " << describe(drawnAt(90, 10));
        GLint equation = 0;
        // Asks GL itself, since a wrong equation left after the last draw would not show in this
        // frame's pixels.
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation);
        EXPECT_EQ(equation, GL_FUNC_ADD) << c.what;
    }
}

TEST_F(RZSpriteBlendEquationTest, ASpriteIsMadeEvenWhenItsFileIsMissing) {
    RZSpriteBlendEquation* sprite = RZSpriteBlendEquation::create("eq/absent.png");
    // A missing file still gives a sprite, with no texture and in add mode, so a null check on the
    // result does not tell callers that the image is absent.
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getBlendMode(), RZSpriteBlendEquation::kBlendAdd);
    sprite->setBlendGlFuncSubtract();
    scene->addChild(sprite);
    stepFrames(1);  // draws nothing and leaves the equation as it found it
    GLint equation = 0;
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation);
    EXPECT_EQ(equation, GL_FUNC_ADD);
}

}  // namespace
