/*
 * Checks the shared program cache, two programs on plain engine sprites, and the shader sprites
 * that use them. The first fixture runs its own scene and draws into a render texture, so a
 * program can be judged without a sprite class around it. The second fixture builds on the common
 * stage and checks what the classes add: a program found by name, uniforms of their own, the way
 * back from grey mode and the reference held on the mask texture. Reference counts are compared
 * directly, so the order of retain, release and frames matters in those tests.
 */
#include "framework/sprites/RZSpriteShader.h"

#include <gtest/gtest.h>

#include <vector>

#include "ShaderSpriteStage.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/ProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/sprites/RenderTexture.h"
#include "engine/sprites/Sprite.h"
#include "engine/textures/Image.h"
#include "engine/textures/Texture2D.h"
#include "framework/sprites/RZSpriteShaderBlurQuick.h"
#include "framework/sprites/RZSpriteShaderGray.h"
#include "framework/sprites/RZSpriteShaderHue.h"
#include "framework/sprites/RZSpriteShaderMultiply.h"
#include "support/Headless.h"

using namespace engine;
using testsupport::describe;
using testsupport::near;

namespace {

// u_texture is used without a declaration, yet the test expects this source to compile, so
// addShader has to provide one.
const char* const kPlainSource = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main() { gl_FragColor = v_fragmentColor * texture2D(u_texture, v_texCoord); }
)";

class RZSpriteShaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_GL();
        testsupport::useDirectorFrames();
        Director::getInstance()->runWithScene(Scene::create());
        testsupport::stepFrames(1);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a skip in SetUp, when there may be no host whose
        // director could be reset.
        if (testsupport::host()) Director::getInstance()->resetForTests();
    }

    // A w x h sprite of one colour, or of `background` with one `spot` pixel in the middle.
    static Sprite* flatSprite(int w, int h, const Color4B& background, const Color4B* spot = nullptr) {
        std::vector<uint8_t> px;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The spot sits at (w / 2, h / 2), which is (16, 16) in a 32 x 32 picture; for
                // even sizes that is just past the true middle.
                const Color4B& c = (spot && x == w / 2 && y == h / 2) ? *spot : background;
                px.insert(px.end(), {c.r, c.g, c.b, c.a});
            }
        Image image;
        // Eight bits per channel, four channels. The colours used here are opaque, so their
        // premultiplied form is the same.
        image.initWithRawData(px.data(), px.size(), w, h, 8, true);
        auto* texture = new Texture2D();
        texture->initWithImage(&image);
        Sprite* sprite = Sprite::createWithTexture(texture);
        // Drops the reference from new. The sprite holds its own by now and is left as the owner;
        // releasing before createWithTexture would destroy the texture.
        texture->release();
        // Puts the centre at half the size, so the sprite exactly fills a render texture of w x h.
        sprite->setPosition(static_cast<float>(w) / 2.f, static_cast<float>(h) / 2.f);
        return sprite;
    }

    // Draws the sprite through the program into a render texture of its size; top row first.
    static Image* drawThrough(Sprite* sprite, GLProgram* program, int w, int h) {
        // A program already in place is not set again, so uniforms that a test stored in the
        // program state beforehand are left alone.
        if (sprite->getProgram() != program) sprite->setProgram(program);
        RenderTexture* rt = RenderTexture::create(w, h);
        rt->beginWithClear(0, 0, 0, 0);
        sprite->visit();
        rt->end();
        // The queued draw commands have to run before newImage reads the pixels back.
        Director::getInstance()->getRenderer()->render();
        // The caller owns the image and has to release it, as the tests do after their last look
        // at it.
        return rt->newImage(true);
    }

    static Color4B at(const Image* image, int x, int y) {
        // Assumes four bytes per pixel and does no range check. Pixel (4, 4) of an image 8 wide
        // starts at byte (4 * 8 + 4) * 4 = 144.
        const uint8_t* p = image->getData() + (static_cast<size_t>(y) * image->getWidth() + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

TEST_F(RZSpriteShaderTest, NamesAreCompiledOnceAndShared) {
    // Looking up a name only searches the cache; an unknown name gives null.
    EXPECT_EQ(RZSpriteShader::getShader("test/neverAdded"), nullptr);
    GLProgram* first = RZSpriteShader::addShader("test/plain", kPlainSource);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(RZSpriteShader::getShader("test/plain"), first);
    // A cached name is not compiled again, whatever source comes with it.
    EXPECT_EQ(RZSpriteShader::addShader("test/plain", "this does not compile"), first);
    testsupport::stepFrames(1);  // the autorelease pool drains; the cache keeps its reference
    // Only the cache's reference is left after the frame; a higher count would mean that addShader
    // or getShader leaks one.
    EXPECT_EQ(first->getReferenceCount(), 1u);

    // The getter of a class compiles its program on first use and files it under a fixed name, so
    // both ways of asking must give the same pointer.
    GLProgram* gray = RZSpriteShaderGray::getShader();
    ASSERT_NE(gray, nullptr);
    EXPECT_EQ(RZSpriteShaderGray::getShader(), gray);
    EXPECT_EQ(RZSpriteShader::getShader("gray"), gray);
    GLProgram* blur = RZSpriteShaderBlurQuick::getShader();
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(RZSpriteShader::getShader("blurQuick"), blur);
    EXPECT_NE(blur, gray);
    EXPECT_GE(blur->getUniformLocation("resolution"), 0);

    EXPECT_EQ(RZSpriteShader::addShader("test/broken", "this does not compile"), nullptr);
    // A failed compile leaves no entry, so the name is still free afterwards.
    EXPECT_EQ(RZSpriteShader::getShader("test/broken"), nullptr);
}

TEST_F(RZSpriteShaderTest, GrayTurnsColoursIntoTheirLuminance) {
    struct Case {
        Color4B in;
        Color4B out;
    };
    // Each pure channel shows its weight alone: 0.299, 0.587 and 0.114 of 255 give 76, 150 and 29,
    // and white must stay at 255 because the weights sum to one.
    const Case cases[] = {
        {{255, 0, 0, 255}, {76, 76, 76, 255}},
        {{0, 255, 0, 255}, {150, 150, 150, 255}},
        {{0, 0, 255, 255}, {29, 29, 29, 255}},
        {{255, 255, 255, 255}, {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        Image* image = drawThrough(flatSprite(8, 8, c.in), RZSpriteShaderGray::getShader(), 8, 8);
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(near(at(image, 4, 4), c.out)) << describe(c.in) << " gave " << describe(at(image, 4, 4));
        image->release();
    }
}

TEST_F(RZSpriteShaderTest, BlurQuickKeepsFlatColourAndSpreadsAPoint) {
    GLProgram* blur = RZSpriteShaderBlurQuick::getShader();
    Sprite* flat = flatSprite(16, 16, Color4B(200, 100, 40, 255));
    flat->setProgram(blur);
    // A plain engine sprite knows nothing of this uniform, so the test sets it: the size of one
    // texel in texture coordinates, 1/16 for a picture of 16. The program must be set first, since
    // the value goes into the state that belongs to it.
    flat->getProgramState()->setUniformVec2("resolution", Vec2(1.f / 16.f, 1.f / 16.f));
    Image* image = drawThrough(flat, blur, 16, 16);
    EXPECT_TRUE(near(at(image, 8, 8), Color4B(200, 100, 40, 255), 2)) << describe(at(image, 8, 8));
    image->release();

    const Color4B white(255, 255, 255, 255);
    Sprite* dot = flatSprite(32, 32, Color4B(0, 0, 0, 255), &white);
    dot->setProgram(blur);
    dot->getProgramState()->setUniformVec2("resolution", Vec2(1.f / 32.f, 1.f / 32.f));
    image = drawThrough(dot, blur, 32, 32);
    // The white texel is at (16, 16). The samples lie 0, 2 and 8 pixels from it: the first two
    // must be lit, the last is out of reach.
    Color4B centre = at(image, 16, 16);
    Color4B side = at(image, 18, 16);
    Color4B far = at(image, 24, 16);
    EXPECT_GT(centre.r, 0);
    EXPECT_LT(centre.r, 255) << "the point is spread out";
    EXPECT_GT(side.r, 0) << "its neighbours pick it up";
    EXPECT_EQ(far.r, 0) << "nothing beyond the kernel";
    // Compares x = 14 with x = 18, both 2 pixels from the point; the next check does the same
    // vertically.
    EXPECT_TRUE(near(at(image, 14, 16), side, 1)) << "symmetric";
    EXPECT_TRUE(near(at(image, 16, 14), at(image, 16, 18), 1));
    image->release();
}

}  // namespace

// ---- The shader sprites themselves

namespace {

class RZSpriteShaderSpriteTest : public ShaderSpriteStage {
protected:
    void SetUp() override {
        ShaderSpriteStage::SetUp();
        if (!director) return;
        // Under multiply the white mask leaves the sprite as it is and the black one turns it
        // black, so a single pixel tells which mask was bound.
        writeImages({{"shader/a.png", 8, 8, {200, 40, 40, 255}},
                     {"shader/b.png", 8, 8, {40, 160, 220, 255}},
                     {"shader/mask1.png", 8, 8, {255, 255, 255, 255}},
                     {"shader/mask2.png", 8, 8, {0, 0, 0, 255}}});
    }
};

TEST_F(RZSpriteShaderSpriteTest, EachClassDrawsThroughTheProgramOfItsName) {
    RZSpriteShaderHue* first = RZSpriteShaderHue::create("shader/a.png");
    RZSpriteShaderHue* second = RZSpriteShaderHue::create("shader/b.png");
    RZSpriteShaderMultiply* other = RZSpriteShaderMultiply::create("shader/a.png");
    ASSERT_TRUE(first && second && other);
    ASSERT_NE(first->getProgram(), nullptr);
    EXPECT_EQ(first->getProgram(), RZSpriteShader::getShader("hue"));
    EXPECT_EQ(second->getProgram(), first->getProgram()) << "one program per name";
    // The program is shared but its uniform values are kept per sprite; with a common state one
    // sprite's mask or settings would change the other.
    EXPECT_NE(second->getProgramState(), first->getProgramState()) << "each sprite has its own uniforms";
    EXPECT_EQ(other->getProgram(), RZSpriteShader::getShader("multiply"));
    EXPECT_NE(other->getProgram(), first->getProgram());
    EXPECT_NE(first->getMaskLocation(), -1);

    // Changing the picture goes through the engine sprite's set-up again; the program stays.
    first->loadSpriteTexture("shader/b.png", false, true);
    // Loading a picture could put the engine's default program back, so the sprite has to choose
    // its own again.
    EXPECT_EQ(first->getProgram(), RZSpriteShader::getShader("hue"));
}

TEST_F(RZSpriteShaderSpriteTest, GreyModeEndsOnTheSpritesOwnProgram) {
    engine::Texture2D* black = director->getTextureCache()->addImage("shader/mask2.png");
    RZSpriteShaderMultiply* sprite = place(RZSpriteShaderMultiply::create("shader/a.png"), 0, 0);
    ASSERT_NE(sprite, nullptr);
    // Black times anything is 0, so a drawn pixel that is not black shows that the mask is out of
    // play.
    sprite->setMaskTexture(black);
    EXPECT_TRUE(near(drawnAt(4, 4), Color4B(0, 0, 0, 255))) << describe(drawnAt(4, 4));
    sprite->setGrayEnabled(true, true);
    EXPECT_EQ(sprite->getProgram(), RZSpriteShaderGray::getShader());
    // The luminance of (200, 40, 40) is 59.8 + 23.5 + 4.6 = 87.8. The mask must not take part in
    // grey mode, or the pixel would be black.
    EXPECT_TRUE(near(drawnAt(4, 4), Color4B(87, 87, 87, 255)))
        << "grey, unmasked: " << describe(drawnAt(4, 4));
    sprite->setGrayEnabled(false, true);
    // The way back leads to the multiply program and not to a plain one, and the mask set before
    // grey mode still applies.
    EXPECT_EQ(sprite->getProgram(), RZSpriteShader::getShader("multiply"));
    EXPECT_TRUE(near(drawnAt(4, 4), Color4B(0, 0, 0, 255))) << "masked again: " << describe(drawnAt(4, 4));
}

TEST_F(RZSpriteShaderSpriteTest, TheMaskTextureIsHeldUntilReplaced) {
    engine::TextureCache* cache = director->getTextureCache();
    engine::Texture2D* mask1 = cache->addImage("shader/mask1.png");
    engine::Texture2D* mask2 = cache->addImage("shader/mask2.png");
    ASSERT_TRUE(mask1 && mask2);
    // The cache already holds references of its own, so the checks count from these values instead
    // of from zero.
    const unsigned base1 = mask1->getReferenceCount(), base2 = mask2->getReferenceCount();
    RZSpriteShaderMultiply* sprite = RZSpriteShaderMultiply::create("shader/a.png");
    ASSERT_NE(sprite, nullptr);
    // The sprite has no parent yet, and this reference keeps it alive through the frames drawn
    // below and the removal from the scene.
    sprite->retain();
    sprite->setMaskTexture(mask1);
    EXPECT_EQ(mask1->getReferenceCount(), base1 + 1);
    sprite->setMaskTexture(mask1);  // the same one again
    // A setter that retained the texture again without releasing it would stand at base1 + 2 here.
    EXPECT_EQ(mask1->getReferenceCount(), base1 + 1);
    sprite->setMaskTexture(mask2);
    EXPECT_EQ(mask1->getReferenceCount(), base1);
    EXPECT_EQ(mask2->getReferenceCount(), base2 + 1);
    EXPECT_EQ(sprite->getMaskTexture(), mask2);

    // The mask is bound on every draw: the black one multiplies the sprite to nothing.
    place(sprite, 0, 0);
    EXPECT_TRUE(near(drawnAt(4, 4), Color4B(0, 0, 0, 255))) << describe(drawnAt(4, 4));
    sprite->setMaskTexture(mask1);
    // White multiplies by 1, so the sprite's own colour returns, and the change of mask shows on
    // the next draw.
    EXPECT_TRUE(near(drawnAt(4, 4), Color4B(200, 40, 40, 255))) << describe(drawnAt(4, 4));

    // The parent's reference goes first, then the one taken by retain above. Only after both is
    // the sprite destroyed and the count of mask1 back at base1.
    sprite->removeFromParent();
    sprite->release();  // the last reference: the mask goes with it
    EXPECT_EQ(mask1->getReferenceCount(), base1);
    EXPECT_EQ(mask2->getReferenceCount(), base2);
}

}  // namespace
