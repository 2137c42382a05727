/*
 * Tests the drawing effects by their pixels: counting covered pixels, rendering sprites into
 * textures, painting through a mask, shifting colours and drawing ribbons behind a moving node.
 * Each test writes small pictures of known colours into its own directory, runs the effect on them
 * and compares single pixels or counts worked out by hand. Results are read either from a render
 * texture or from the screen, and the two count y from the bottom.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/effects/ColorAdjustableSpr.h"
#include "core/effects/HSLSprGenerator.h"
#include "core/effects/MotionStreakEx.h"
#include "core/effects/QvRender.h"
#include "engine/director/Director.h"
#include "engine/files/FileUtils.h"
#include "engine/node/Node.h"
#include "engine/node/Scene.h"
#include "engine/renderer/Renderer.h"
#include "engine/sprites/RenderTexture.h"
#include "engine/textures/Image.h"
#include "engine/textures/TextureCache.h"
#include "framework/canvas/RZCanvas.h"
#include "framework/sprites/RZSprite.h"
#include "platform/engine/textures/PngFixtures.h"
#include "support/Driver.h"
#include "support/Golden.h"

using engine::Color4B;
using engine::Vec2;
using testsupport::describe;
using testsupport::near;

namespace {

// Real render textures on the headless host, read back from GL.
class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!driver.ready()) GTEST_SKIP() << "no headless GL";
        dir = testsupport::freshTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Search paths belong to the shared FileUtils, so they are kept here and put back in
        // TearDown for whichever test follows.
        savedPaths = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->addSearchPath(dir, true);
        engine::FileUtils::getInstance()->addSearchPath(std::string(MIREL_SOURCE_DIR) + "/resources/", false);
        engine::Scene* scene = engine::Scene::create();
        root = engine::Node::create();
        scene->addChild(root);
        driver.run(scene);
    }
    void TearDown() override {
        if (!driver.ready()) return;
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths);
        // The texture cache is shared between tests; emptying it keeps a picture from an earlier
        // test from being served for a new file of the same name.
        engine::Director::getInstance()->getTextureCache()->removeAllTextures();
    }

    // Drawing and clearing only queue commands; this carries them out at once, so the texture has
    // its content before it is read or used further.
    static void renderNow() { engine::Director::getInstance()->getRenderer()->render(); }
    static engine::RenderTexture* filled(int w, int h, float r, float g, float b, float a) {
        engine::RenderTexture* rt = engine::RenderTexture::create(w, h);
        rt->clear(r, g, b, a);
        renderNow();
        return rt;
    }
    // The pixel at (x, y), y from the bottom.
    static Color4B pixel(engine::RenderTexture* rt, int x, int y) {
        // newImage hands over a reference, so the image has to be released here, and only after
        // the four bytes have been copied out.
        engine::Image* image = rt->newImage(false);
        // Rows are stored without a flip, so the lowest comes first, with four bytes to a pixel.
        // In a texture 32 wide, (9, 9) starts at byte (9 x 32 + 9) x 4 = 1188.
        const unsigned char* p = image->getData() + (static_cast<size_t>(y) * image->getWidth() + x) * 4;
        const Color4B c(p[0], p[1], p[2], p[3]);
        image->release();
        return c;
    }
    // A picture of two colours: `top` over the upper half, `bottom` below, rows written top first.
    void writeTwoTone(const std::string& name, int w, int h, Color4B top, Color4B bottom) {
        std::vector<uint8_t> rgba;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Row 0 is the top of the picture. With h = 8, rows 0 to 3 take the top colour and
                // rows 4 to 7 the bottom one.
                const Color4B c = y < h / 2 ? top : bottom;
                rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
            }
        // A failed ASSERT leaves only this helper; the calling test runs on with the failure
        // recorded.
        ASSERT_TRUE(pngfixtures::write(dir + name, pngfixtures::encode(w, h, 6, rgba)));
    }

    testsupport::Driver driver;
    std::string dir;
    std::vector<std::string> savedPaths;
    engine::Node* root = nullptr;
};

// A pixel counts as covered if red, green, blue or alpha is not zero. Opaque black counts for its
// alpha and transparent red for its red, so each gives 40 x 30 = 1200.
TEST_F(EffectsTest, CoverageCountsEveryPixelWithAnyByteSet) {
    struct Case {
        const char* name;
        float r, g, b, a;
        int expected;
    } cases[] = {
        {"empty", 0, 0, 0, 0, 0},
        {"opaque black", 0, 0, 0, 1, 40 * 30},
        {"transparent red", 1, 0, 0, 0, 40 * 30},
        {"half transparent white", 1, 1, 1, 0.5f, 40 * 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QvRender::getNotAlphaPixelCount(filled(40, 30, c.r, c.g, c.b, c.a)), c.expected);
    }
    // The cast picks the render texture overload, as a bare nullptr would fit the sprite overload
    // too. A null texture counts as 0.
    EXPECT_EQ(QvRender::getNotAlphaPixelCount(static_cast<engine::RenderTexture*>(nullptr)), 0);

    // A sprite counts what it draws over its bounding box, wherever it stands, and is put back.
    writeTwoTone("half.png", 16, 8, Color4B(200, 60, 60, 255), Color4B(0, 0, 0, 0));
    RZSprite* sprite = RZSprite::create("half.png", true);
    sprite->setPosition(700.f, 500.f);
    sprite->setVisible(false);
    root->addChild(sprite);
    // Only the upper 4 of the 8 rows are opaque, which makes 16 x 4 = 64. The sprite is hidden and
    // still counted, and it must come back hidden.
    EXPECT_EQ(QvRender::getNotAlphaPixelCount(sprite), 16 * 4);
    EXPECT_EQ(sprite->getPosition(), Vec2(700.f, 500.f));
    EXPECT_FALSE(sprite->isVisible());
}

TEST_F(EffectsTest, RenderPlacesTheSpriteByTheRectangleAndPutsItBack) {
    ASSERT_TRUE(pngfixtures::write(dir + "dot.png", pngfixtures::solidRGBA(4, 4, 40, 200, 90, 255)));
    RZSprite* sprite = RZSprite::create("dot.png", true);
    sprite->setPosition(110.f, 210.f);  // its box runs from (108, 208)
    root->addChild(sprite);
    engine::RenderTexture* target = filled(32, 32, 0, 0, 0, 0);
    // The rectangle's origin becomes the texture's corner: the sprite's box from (108, 208) to
    // (112, 212) lands on pixels 8 to 11 on both axes. So 9 is inside, while 7 and 12 are just
    // outside.
    QvRender::render(target, sprite, engine::Rect(100.f, 200.f, 32.f, 32.f));
    EXPECT_TRUE(near(pixel(target, 9, 9), Color4B(40, 200, 90, 255))) << describe(pixel(target, 9, 9));
    EXPECT_EQ(pixel(target, 7, 9).a, 0);
    EXPECT_EQ(pixel(target, 12, 9).a, 0);
    // Exactly 4 x 4 pixels, so the sprite was drawn once, at its own size and without blurred
    // edges.
    EXPECT_EQ(QvRender::getNotAlphaPixelCount(target), 16);
    EXPECT_EQ(sprite->getPosition(), Vec2(110.f, 210.f));
}

TEST_F(EffectsTest, MaskedRenderPaintsTheCanvasThroughTheMask) {
    // Target 64 x 64 in green. The placement is a 32 x 32 sprite anchored at its middle, so both
    // the canvas and the mask go to (16, 16): the canvas (a layer) covers 16..48, the mask (centred)
    // covers 0..32 on each axis.
    ASSERT_TRUE(pngfixtures::write(dir + "place.png", pngfixtures::solidRGBA(32, 32, 90, 90, 90, 255)));
    ASSERT_TRUE(pngfixtures::write(dir + "mask.png", pngfixtures::solidRGBA(32, 32, 250, 30, 30, 255)));
    RZSprite* placement = RZSprite::create("place.png", true);
    // The placement's own position does not enter the result: its anchor point within its 32 x 32
    // size gives the (16, 16) used in the target.
    placement->setPosition(300.f, 300.f);
    RZSprite* mask = RZSprite::create("mask.png", true);
    RZCanvas* canvas = RZCanvas::create(32.f, 32.f);
    ASSERT_TRUE(placement && mask && canvas);
    root->addChild(placement);
    root->addChild(mask);
    root->addChild(canvas);

    struct Case {
        const char* name;
        float canvasAlpha;
        // The expected colours are those of a canvas that overwrites the target, alpha included,
        // followed by a mask that shows wherever the target is still opaque. An empty canvas
        // therefore cuts a hole, and the mask stays invisible inside it.
        Color4B canvasOnly, both, maskOnly;
    } cases[] = {
        {"empty canvas", 0.f, Color4B(0, 0, 0, 0), Color4B(0, 0, 0, 0), Color4B(250, 30, 30, 255)},
        {"blue canvas", 1.f, Color4B(30, 30, 250, 255), Color4B(250, 30, 30, 255), Color4B(250, 30, 30, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The colour is multiplied by the alpha, so the empty canvas is zero in all four channels,
        // not transparent blue.
        canvas->clear(30.f / 255.f * c.canvasAlpha, 30.f / 255.f * c.canvasAlpha,
                      250.f / 255.f * c.canvasAlpha, c.canvasAlpha);
        renderNow();
        engine::RenderTexture* target = filled(64, 64, 30.f / 255.f, 200.f / 255.f, 30.f / 255.f, 1.f);
        QvRender::render(target, canvas, placement, mask);
        // The sample points fall into the four regions: (40, 40) under the canvas alone, (24, 24)
        // under both, (8, 8) under the mask alone, and (56, 8) under neither, where the green must
        // remain.
        EXPECT_TRUE(near(pixel(target, 40, 40), c.canvasOnly, 2)) << describe(pixel(target, 40, 40));
        EXPECT_TRUE(near(pixel(target, 24, 24), c.both, 2)) << describe(pixel(target, 24, 24));
        EXPECT_TRUE(near(pixel(target, 8, 8), c.maskOnly, 2)) << describe(pixel(target, 8, 8));
        EXPECT_TRUE(near(pixel(target, 56, 8), Color4B(30, 200, 30, 255), 2))
            << describe(pixel(target, 56, 8));
    }
}

TEST_F(EffectsTest, RecolouredCopiesKeepTheirWayUp) {
    writeTwoTone("flag.png", 40, 40, Color4B(230, 40, 40, 255), Color4B(40, 40, 230, 255));
    HSLSprGenerator generator;
    // Constructing a generator makes it the one that getInstance returns.
    EXPECT_EQ(HSLSprGenerator::getInstance(), &generator);
    struct Case {
        const char* name;
        float hue, sat;
        Color4B top, bottom;
    } cases[] = {
        {"unchanged", 0.f, 0.f, Color4B(230, 40, 40, 255), Color4B(40, 40, 230, 255)},
        {"hue 120", 120.f, 0.f, Color4B(40, 230, 40, 255), Color4B(230, 40, 40, 255)},
        {"grey", 0.f, -100.f, Color4B(135, 135, 135, 255), Color4B(135, 135, 135, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RZSprite* copy = generator.generateSprbyHS("flag.png", c.hue, c.sat, 0.f);
        ASSERT_NE(copy, nullptr);
        copy->setPosition(400.f, 300.f);
        root->addChild(copy);
        driver.step();
        // The 40-high copy is centred on y 300, so 310 and 290 are the middles of its upper and
        // lower halves. A copy drawn upside down would swap the two colours.
        const Color4B top = driver.pixelAt(Vec2(400.f, 310.f));
        const Color4B bottom = driver.pixelAt(Vec2(400.f, 290.f));
        EXPECT_TRUE(near(top, c.top, 3)) << describe(top);
        EXPECT_TRUE(near(bottom, c.bottom, 3)) << describe(bottom);
        copy->removeFromParent();
    }

    // The cache keeps the first copy of a key.
    RZSprite* first = generator.generateSprbyHSInMap("flag.png", "variant", 90.f, 0.f, 0.f);
    ASSERT_NE(first, nullptr);
    // For a known key the stored sprite comes back as it is; the new hue of 180 is ignored. A
    // different colour needs a different key.
    EXPECT_EQ(generator.generateSprbyHSInMap("flag.png", "variant", 180.f, 0.f, 0.f), first);
    EXPECT_EQ(generator.getGeneratedSprByKey("variant"), first);
    EXPECT_EQ(generator.getGeneratedSprByKey("other"), nullptr);
    EXPECT_EQ(generator.generateSprbyHS("missing.png", 0.f, 0.f, 0.f), nullptr);

    ColorAdjustableSpr* adjustable = ColorAdjustableSpr::create("flag.png", true);
    ASSERT_NE(adjustable, nullptr);
    adjustable->setHue(30.f);
    EXPECT_FLOAT_EQ(adjustable->getHue(), 30.f);
    // Setting the hue leaves the saturation at its starting value.
    EXPECT_FLOAT_EQ(adjustable->getSat(), 0.f);
}

TEST_F(EffectsTest, StreakRibbonsFollowFadeAndGo) {
    ASSERT_TRUE(pngfixtures::write(dir + "streak.png", pngfixtures::solidRGBA(8, 8, 250, 250, 120, 255)));
    p004::MotionStreakEx* streak =
        p004::MotionStreakEx::createStreak(0.2f, 2.f, 10.f, engine::Color3B(255, 255, 255), "streak.png");
    ASSERT_NE(streak, nullptr);
    root->addChild(streak);
    engine::Node* wand = engine::Node::create();
    root->addChild(wand);
    // The ribbon takes its points from this node, so the test moves the wand and leaves the streak
    // itself where it is.
    streak->followNode(wand);
    streak->setParticle("particles/stars.plist", 3.f);
    EXPECT_EQ(streak->getParticleFile(), "particles/stars.plist");

    streak->start();
    p004::MotionStreakEx::MotionStreakCustom* first = streak->getRibbon();
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 10; ++i) {
        wand->setPosition(100.f + 10.f * i, 200.f);
        // One step for each move, so that the ribbon sees every position and not just the last.
        driver.step();
    }
    EXPECT_GT(first->getNumberOfPoints(), 3u);

    // A second start leaves the first ribbon; end takes away only the current one.
    streak->start();
    EXPECT_NE(streak->getRibbon(), first);
    // The two children are the old and the new ribbon; the streak has no other children at this
    // point, although a particle file is set.
    EXPECT_EQ(streak->getChildrenCount(), 2);
    streak->end();
    EXPECT_EQ(streak->getRibbon(), nullptr);
    ASSERT_EQ(streak->getChildrenCount(), 1);
    // The last use of this pointer. The test holds no reference to the ribbon, which leaves the
    // streak during the steps below.
    EXPECT_EQ(streak->getChildren()[0], first);
    driver.step(30);  // nothing moves: the first ribbon fades and goes
    EXPECT_EQ(streak->getChildrenCount(), 0);

    // A ribbon that fades while it is current is no longer current, and a later end does nothing.
    streak->start();
    for (int i = 0; i < 5; ++i) {
        wand->setPosition(300.f, 100.f + 10.f * i);
        driver.step();
    }
    ASSERT_NE(streak->getRibbon(), nullptr);
    // Thirty frames, about half a second, with the wand at rest: the ribbon runs out of points,
    // removes itself and must also be cleared as the current one.
    driver.step(30);
    EXPECT_EQ(streak->getRibbon(), nullptr);
    EXPECT_EQ(streak->getChildrenCount(), 0);
    // With no current ribbon this must be harmless, since a caller cannot know that the ribbon has
    // already faded away.
    streak->end();
    EXPECT_EQ(streak->getChildrenCount(), 0);
}

}  // namespace
