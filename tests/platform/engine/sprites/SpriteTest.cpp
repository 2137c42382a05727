/*
 * Draws sprites into a headless window and reads the pixels back, to check how textures, flips,
 * rects, blending, sheets and files end up on screen. The fixture gives each test a running scene;
 * a test adds sprites to it, then lets the Director step a frame, or visits and renders by hand
 * where it needs to control the clear and the queue. Colours are probed away from texel borders,
 * so small rounding in the rasteriser does not matter. Draw statistics are cleared just before the
 * draw they are meant to count.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <vector>

#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "engine/textures/Image.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"
#include "support/Golden.h"
#include "support/Headless.h"

using namespace engine;
using testsupport::describe;
using testsupport::near;
using testsupport::screenPixelAt;

namespace {

const Color4B kRed = Color4B::RED, kGreen = Color4B::GREEN, kBlue = Color4B::BLUE, kWhite = Color4B::WHITE;

// 2 x 2: red, green on the top row; blue, white below.
Texture2D* quadrantTexture(bool premultiplied = true) {
    // Rows run from the top, four bytes a texel. Each alpha is 255, so the bytes mean the same
    // premultiplied or not; the flag changes only how the texture is marked, which the blend test
    // relies on.
    const uint8_t px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    Image image;
    image.initWithRawData(px, sizeof px, 2, 2, 8, premultiplied);
    auto* texture = new Texture2D();
    texture->initWithImage(&image);
    // Without nearest sampling, linear filtering would smear the four texels into each other when
    // a sprite stretches them twentyfold, and the probes would read mixtures.
    texture->setAliasTexParameters();
    // The reference made by new goes to the autorelease pool, so callers hand the texture to a
    // sprite and do not release it.
    texture->autorelease();
    return texture;
}

// Holds the scene that the tests add sprites to. The pointer is borrowed: the fixture does not
// release it, and it must not be used after the Director is reset.
class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_GL();
        testsupport::useDirectorFrames();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override {
        // gtest calls TearDown even when SetUp has skipped the test, and then there is no host and
        // no Director state to reset.
        if (testsupport::host()) Director::getInstance()->resetForTests();
    }
    // Window coordinates with y growing upwards, so the top row of a texture is found at the
    // larger y.
    Color4B at(int x, int y) { return screenPixelAt(x, y); }
    Scene* scene = nullptr;
};

// A 2 x 2 sprite at scale 20 covers 40 x 40 pixels, from 180 to 220 on both axes. A probe 10
// pixels off the centre in x and y therefore lands in the middle of one texel.
TEST_F(SpriteTest, DrawsUprightWithFlipsRectsAndStretching) {
    struct Probe {
        int x, y;
        Color4B color;
    };
    struct Case {
        const char* what;
        std::function<void(Sprite*)> setup;
        std::vector<Probe> probes;  // around a sprite centred at (200, 200)
    };
    // The last two cases change the size. A one-texel rect shrinks the sprite to 20 x 20, from 190
    // to 210, so x 225 must be background. A content size of 4 x 2 gives 80 x 40, from 160 to 240
    // and 180 to 220, so y 225 must be background.
    const Case cases[] = {
        {"upright",
         [](Sprite*) {},
         {{190, 210, kRed}, {210, 210, kGreen}, {190, 190, kBlue}, {210, 190, kWhite}}},
        {"flipped x",
         [](Sprite* s) { s->setFlippedX(true); },
         {{190, 210, kGreen}, {210, 210, kRed}, {190, 190, kWhite}, {210, 190, kBlue}}},
        {"flipped y",
         [](Sprite* s) { s->setFlippedY(true); },
         {{190, 210, kBlue}, {210, 210, kWhite}, {190, 190, kRed}, {210, 190, kGreen}}},
        {"rect of the top-right texel",
         [](Sprite* s) { s->setTextureRect(Rect(1, 0, 1, 1)); },
         {{195, 205, kGreen}, {205, 195, kGreen}, {225, 200, Color4B::BLACK}}},
        {"content size stretches",
         [](Sprite* s) { s->setContentSize(Size(4, 2)); },
         {{165, 205, kRed},
          {235, 205, kGreen},
          {165, 195, kBlue},
          {235, 195, kWhite},
          {200, 225, Color4B::BLACK}}},
    };
    for (const Case& c : cases) {
        Sprite* sprite = Sprite::createWithTexture(quadrantTexture());
        ASSERT_NE(sprite, nullptr);
        sprite->setScale(20);
        sprite->setPosition(200, 200);
        scene->addChild(sprite);
        // Runs after the common scale and position, so a case only states what differs from them.
        c.setup(sprite);
        testsupport::stepFrames(1);
        for (const Probe& p : c.probes)
            EXPECT_TRUE(near(at(p.x, p.y), p.color))
                << c.what << " at (" << p.x << ", " << p.y << "): " << describe(at(p.x, p.y));
        sprite->removeFromParent();
    }
}

// The sprite takes its blend function from the texture's premultiplied mark, and with it the way
// opacity enters the vertex colours.
TEST_F(SpriteTest, BlendAndOpacityFollowTheTexture) {
    Sprite* pre = Sprite::createWithTexture(quadrantTexture(true));
    Sprite* straight = Sprite::createWithTexture(quadrantTexture(false));
    EXPECT_EQ(pre->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_TRUE(pre->isOpacityModifyRGB());
    EXPECT_EQ(straight->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_FALSE(straight->isOpacityModifyRGB());
    pre->setOpacity(128);
    straight->setOpacity(128);
    // Premultiplied colours must carry the opacity in all four channels; straight ones carry it in
    // alpha alone, because the blend function multiplies the colour by alpha later.
    EXPECT_EQ(pre->getQuad().tl.colors, Color4B(128, 128, 128, 128));
    EXPECT_EQ(straight->getQuad().tl.colors, Color4B(255, 255, 255, 128));
    // Both draw half of red over black (straight blending also scales the destination alpha).
    for (Sprite* s : {pre, straight}) {
        s->setScale(20);
        scene->addChild(s);
    }
    pre->setPosition(100, 100);
    straight->setPosition(300, 100);
    testsupport::stepFrames(1);
    // Premultiplied alpha adds up to 128 + 255 * 127 / 255 = 255, so the window stays opaque.
    EXPECT_TRUE(near(at(90, 110), Color4B(128, 0, 0, 255), 2)) << describe(at(90, 110));
    // Straight blending multiplies the source alpha by itself: 128 * 128 / 255 is about 64, plus
    // 127 left of the destination, gives 191.
    EXPECT_TRUE(near(at(290, 110), Color4B(128, 0, 0, 191), 2)) << describe(at(290, 110));
}

// Quads that share texture and blend function must be merged into one draw call, however many
// sprites they come from.
TEST_F(SpriteTest, ManySpritesOfOneTextureDrawInOneBatch) {
    Texture2D* texture = quadrantTexture();
    for (int i = 0; i < 300; ++i) {
        Sprite* s = Sprite::createWithTexture(texture);
        // Thirty to a row, 40 pixels apart: i = 299 is column 29, row 9, at (1170, 370).
        s->setPosition(static_cast<float>(10 + (i % 30) * 40), static_cast<float>(10 + (i / 30) * 40));
        scene->addChild(s);
    }
    testsupport::stepFrames(1);  // the scene enters
    Renderer* renderer = Director::getInstance()->getRenderer();
    // Cleared here so that the counts below cover just the one frame that follows.
    renderer->clearDrawStats();
    testsupport::stepFrames(1);
    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    // Four vertices for each of the 300 sprites.
    EXPECT_EQ(renderer->getDrawnVertices(), 1200u);
}

// Visiting a sprite only queues its quad; drawing happens at render(). The queue must therefore
// keep the position of each visit. If it read the sprite at render time, both quads would land at
// x 150 and the first probe would find black.
TEST_F(SpriteTest, QueuedQuadsKeepTheirVerticesWhenTheSpriteChangesBeforeTheRender) {
    Sprite* s = Sprite::createWithTexture(quadrantTexture());
    s->setScale(10);
    Renderer* renderer = Director::getInstance()->getRenderer();
    testsupport::clearScreen(Color4B::BLACK);
    s->setPosition(50, 50);
    // The dirty flag makes the sprite take up the position just set; it is visited directly,
    // without a parent in the scene to pass the flag down.
    s->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    s->setPosition(150, 50);  // one sprite stamped twice, as pens do
    s->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    renderer->render();
    // At scale 10 the sprite covers 20 x 20 pixels, so 5 left of and 5 above the centre is its red
    // texel.
    EXPECT_TRUE(near(at(45, 55), kRed)) << describe(at(45, 55));
    EXPECT_TRUE(near(at(145, 55), kRed)) << describe(at(145, 55));
}

// Writes one sheet image and two plists that describe it in different formats, loads both, and
// expects the same picture from the plain and the turned frame of each.
TEST_F(SpriteTest, SheetFramesOfBothFormatsDrawTheirRegion) {
    std::string dir = testsupport::freshTempDir("sheets");
    // An 8 x 4 sheet: the left 4 x 4 is the quadrant picture at 2x, the right 4 x 4 the same turned
    // 90 degrees clockwise, as packers store rotated frames.
    std::vector<uint8_t> px(8 * 4 * 4);
    auto put = [&](int x, int y, Color4B c) {
        uint8_t* p = &px[static_cast<size_t>((y * 8 + x) * 4)];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    };
    const Color4B q[2][2] = {{kRed, kGreen}, {kBlue, kWhite}};  // [row][column], top row first
    // Traced for the turned half: stored (0, 0) takes q[3 / 2][0], blue, and stored (3, 0) takes
    // q[0][0], red. The sprite's top-left corner so sits at the top right of its stored region.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            put(x, y, q[y / 2][x / 2]);
            // Turned clockwise: stored (x, y) shows the sprite's (column y, row 3 - x).
            put(4 + x, y, q[(3 - x) / 2][y / 2]);
        }
    Image sheet;
    sheet.initWithRawData(px.data(), px.size(), 8, 4);
    ASSERT_TRUE(sheet.saveToFile(dir + "sheet.png", false));
    // Both plists name the image without a folder; it is found beside the plist, and the texture
    // cache keys it by the full path, as the lookups further down show.
    const char* format2 = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>frames</key><dict>
  <key>plain</key><dict><key>frame</key><string>{{0,0},{4,4}}</string><key>offset</key><string>{0,0}</string>
    <key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{4,4}}</string><key>sourceSize</key><string>{4,4}</string></dict>
  <key>turned</key><dict><key>frame</key><string>{{4,0},{4,4}}</string><key>offset</key><string>{0,0}</string>
    <key>rotated</key><true/><key>sourceColorRect</key><string>{{0,0},{4,4}}</string><key>sourceSize</key><string>{4,4}</string></dict>
</dict>
<key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>sheet.png</string></dict>
</dict></plist>)";
    // Same regions under format 3's own keys. The frame names differ from those of format 2, since
    // both files go into the one shared cache.
    const char* format3 = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>frames</key><dict>
  <key>plain3</key><dict><key>textureRect</key><string>{{0,0},{4,4}}</string><key>spriteOffset</key><string>{0,0}</string>
    <key>textureRotated</key><false/><key>spriteSourceSize</key><string>{4,4}</string>
    <key>aliases</key><array><string>plain3-alias</string></array></dict>
  <key>turned3</key><dict><key>textureRect</key><string>{{4,0},{4,4}}</string><key>spriteOffset</key><string>{0,0}</string>
    <key>textureRotated</key><true/><key>spriteSourceSize</key><string>{4,4}</string></dict>
</dict>
<key>metadata</key><dict><key>format</key><integer>3</integer><key>textureFileName</key><string>sheet.png</string></dict>
</dict></plist>)";
    std::ofstream(dir + "sheet2.plist") << format2;
    std::ofstream(dir + "sheet3.plist") << format3;
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile(dir + "sheet2.plist"));
    ASSERT_TRUE(cache->addSpriteFramesWithFile(dir + "sheet3.plist"));
    EXPECT_TRUE(cache->getSpriteFrameByName("turned")->isRotated());
    // An alias leads to the very same frame object, not to an equal copy.
    EXPECT_EQ(cache->getSpriteFrameByName("plain3-alias"), cache->getSpriteFrameByName("plain3"));
    EXPECT_EQ(cache->getSpriteFrameByName("nothing"), nullptr);

    const char* names[] = {"plain", "turned", "plain3", "turned3"};
    for (const char* name : names) {
        Sprite* s = Sprite::createWithSpriteFrameName(name);
        ASSERT_NE(s, nullptr) << name;
        // The sheet comes from a file, so nearest sampling has to be asked for here; otherwise the
        // two halves would bleed into each other along their shared edge.
        s->getTexture()->setAliasTexParameters();
        EXPECT_EQ(s->getContentSize(), Size(4, 4)) << name;
        s->setScale(10);
        s->setPosition(400, 400);
        scene->addChild(s);
        testsupport::stepFrames(1);
        // The 4 x 4 frame at scale 10 spans 380 to 420, so each colour fills 20 x 20 pixels and
        // the probes sit at their centres.
        EXPECT_TRUE(near(at(390, 410), kRed)) << name << " " << describe(at(390, 410));
        EXPECT_TRUE(near(at(410, 410), kGreen)) << name << " " << describe(at(410, 410));
        EXPECT_TRUE(near(at(390, 390), kBlue)) << name << " " << describe(at(390, 390));
        EXPECT_TRUE(near(at(410, 390), kWhite)) << name << " " << describe(at(410, 390));
        s->removeFromParent();
    }
    // A held frame survives the purge, so a frame passes between the removal of the last sprite
    // and the purge.
    testsupport::stepFrames(1);
    // Purging drops the frames nobody holds, and then the sheet they held.
    ASSERT_NE(Director::getInstance()->getTextureCache()->getTextureForKey(dir + "sheet.png"), nullptr);
    Director::getInstance()->purgeCachedData();
    EXPECT_EQ(cache->getSpriteFrameByName("plain"), nullptr);
    EXPECT_EQ(Director::getInstance()->getTextureCache()->getTextureForKey(dir + "sheet.png"), nullptr);
    EXPECT_FALSE(cache->addSpriteFramesWithFile(dir + "absent.plist"));
    // The cache is a shared instance; emptying it keeps these names from reaching other tests.
    cache->removeSpriteFrames();
}

// Covers the ways to make a sprite: a path goes through the texture cache, a failed load or a null
// texture gives null instead of an empty sprite, and create() without arguments gives a sprite
// with no texture.
TEST_F(SpriteTest, FileFormsLoadThroughTheTextureCacheAndFailCleanly) {
    std::string dir = testsupport::freshTempDir("sprite_files");
    const uint8_t px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    Image image;
    image.initWithRawData(px, sizeof px, 2, 2);
    ASSERT_TRUE(image.saveToFile(dir + "q.png", false));
    Sprite* whole = Sprite::create(dir + "q.png");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->getContentSize(), Size(2, 2));
    EXPECT_EQ(whole->getTexture(),
              Director::getInstance()->getTextureCache()->getTextureForKey(dir + "q.png"));
    // The bottom row of the picture, as rects count from the top; the content size follows the
    // rect and not the texture.
    Sprite* part = Sprite::create(dir + "q.png", Rect(0, 1, 2, 1));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getContentSize(), Size(2, 1));
    EXPECT_EQ(Sprite::create(dir + "absent.png"), nullptr);
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
    Sprite* empty = Sprite::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getTexture(), nullptr);
    EXPECT_EQ(empty->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    // Re-initialising a live sprite with another texture keeps the node.
    scene->addChild(whole);
    EXPECT_TRUE(whole->initWithTexture(quadrantTexture(false)));
    EXPECT_EQ(whole->getParent(), scene);
    EXPECT_EQ(whole->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
}

}  // namespace

// A picture with wide empty borders draws only its content box, with the same pixels as the whole
// quad: upright, flipped, turned, stretched, from a part of the texture, and faded (a blend that keeps
// what is below). Quads over nothing but empty texels are not drawn at all.
TEST_F(SpriteTest, EmptyBordersAreCutWithoutChangingAPixel) {
    // 16 x 16, empty but for a 4 x 4 block in the top-right part.
    std::vector<uint8_t> px(16 * 16 * 4, 0);
    for (int y = 2; y < 6; ++y)
        for (int x = 10; x < 14; ++x) {
            // Red rises from 40 to 160 across the block and green from 50 to 200 down it, so no
            // two texels are alike and a shift or flip by one texel would show.
            uint8_t* p = &px[static_cast<size_t>(y * 16 + x) * 4];
            p[0] = static_cast<uint8_t>(40 * (x - 9));
            p[1] = static_cast<uint8_t>(50 * (y - 1));
            p[2] = 90;
            p[3] = 255;
        }
    Image image;
    image.initWithRawData(px.data(), px.size(), 16, 16, 8, true);
    auto* texture = new Texture2D();
    texture->initWithImage(&image);
    texture->autorelease();
    // The block starts at (10, 2) and is 4 x 4; the box is one texel wider on each side, because
    // linear filtering spreads its edge into the neighbouring texels.
    EXPECT_EQ(texture->getContentBox(), Rect(9, 1, 6, 6));

    struct Case {
        const char* what;
        std::function<void(Sprite*)> set;
        bool drawn;
    };
    // The content box spans x 9 to 15 and y 1 to 7, so the rect at (8, 0) holds all of it and the
    // one at (0, 8) none.
    const Case cases[] = {
        {"upright", [](Sprite*) {}, true},
        {"flipped",
         [](Sprite* s) {
             s->setFlippedX(true);
             s->setFlippedY(true);
         },
         true},
        {"turned and stretched",
         [](Sprite* s) {
             s->setRotation(33);
             s->setScaleX(9);
             s->setScaleY(5);
         },
         true},
        {"faded", [](Sprite* s) { s->setOpacity(100); }, true},
        {"the part with the block", [](Sprite* s) { s->setTextureRect(Rect(8, 0, 8, 8)); }, true},
        {"a part with nothing in it", [](Sprite* s) { s->setTextureRect(Rect(0, 8, 8, 8)); }, false},
    };
    Renderer* renderer = Director::getInstance()->getRenderer();
    for (const Case& c : cases) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setScale(7);
        // Comes after the common scale, so that the turned case can replace 7 by its own 9 and 5.
        c.set(sprite);
        sprite->setPosition(300, 300);
        scene->addChild(sprite);
        testsupport::clearScreen(Color4B(20, 30, 40, 255));
        renderer->clearDrawStats();
        scene->visit(renderer, Mat4(), 0);
        renderer->render();
        // Read before the reference quad is drawn, which would add to the count. One quad has four
        // vertices, cut or not; zero shows that nothing was drawn.
        EXPECT_EQ(renderer->getDrawnVertices(), c.drawn ? 4u : 0u) << c.what;
        // The crop counts rows from the top: 768 - 450 = 318 is y 450 in the window, so it spans
        // 150 to 450 on both axes around the sprite. The largest case, 144 x 80 turned, has a
        // diagonal of about 165 and fits.
        const testsupport::Pixels cut = testsupport::readScreen().crop(150, 768 - 450, 300, 300);
        // The whole quad, as the sprite would have drawn it.
        testsupport::clearScreen(Color4B(20, 30, 40, 255));
        // The renderer is given the command's address, so the command has to live until render()
        // has returned.
        QuadCommand whole;
        whole.init(0, texture->getName(), nullptr, sprite->getBlendFunc(), &sprite->getQuad(), 1,
                   sprite->getNodeToWorldTransform());
        renderer->addCommand(&whole);
        renderer->render();
        const testsupport::Pixels full = testsupport::readScreen().crop(150, 768 - 450, 300, 300);
        ASSERT_EQ(cut.rgba.size(), full.rgba.size());
        // Texture coordinates interpolated from other corners may round a channel the other way.
        size_t differing = 0;
        for (size_t i = 0; i < cut.rgba.size(); ++i)
            if (std::abs(int(cut.rgba[i]) - int(full.rgba[i])) > 1) ++differing;
        EXPECT_EQ(differing, 0u) << c.what;
        sprite->removeFromParent();
    }
}
