/*
 * Checks how a nine-slice sprite cuts a picture into up to nine quads, sizes them and draws them.
 * All tests but the last use one generated 30 x 30 picture whose colours give away the band a
 * pixel came from, so the geometry can be checked through getQuads() without drawing, and the
 * drawing by reading the screen back. The pixel tests add their nodes to the fixture's scene and
 * have to run a frame before they read. The last test turns to files, part rectangles, empty nodes
 * and failed loads.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/sprites/NineSliceSprite.h"
#include "engine/sprites/Sprite.h"
#include "engine/textures/Image.h"
#include "engine/textures/Texture2D.h"
#include "platform/engine/StageFixture.h"

using namespace engine;
using testsupport::describe;
using testsupport::near;
using testsupport::screenPixelAt;

namespace {

const Color4B kCorner(255, 0, 0, 255), kEdge(0, 255, 0, 255), kCentre(0, 0, 255, 255);

// 30 x 30 in 10 px bands: red corners, green edges, a blue centre, so every slice shows which
// part of the picture it draws.
Texture2D* bandsTexture() {
    std::vector<uint8_t> px;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            // Counts the axes on which the pixel lies outside the middle band: (3, 25) gives 2, a
            // corner; (15, 3) gives 1, an edge; (15, 15) gives 0, the centre.
            int outer = (x / 10 != 1) + (y / 10 != 1);
            const Color4B& c = outer == 2 ? kCorner : outer == 1 ? kEdge : kCentre;
            px.insert(px.end(), {c.r, c.g, c.b, c.a});
        }
    Image image;
    image.initWithRawData(px.data(), px.size(), 30, 30, 8, true);
    auto* texture = new Texture2D();
    texture->initWithImage(&image);
    // Without filtering, neighbouring bands do not blend where a slice is stretched, so a probe a
    // few pixels from a border still reads a pure colour.
    texture->setAliasTexParameters();
    // The reference from new goes to the autorelease pool, so the caller gets a texture it does
    // not own and must not release.
    texture->autorelease();
    return texture;
}

// Builds a new texture on each call, so nodes made here do not share one. The default insets name
// the centre band as x, y, width and height, which leaves 10 px on all four sides.
NineSliceSprite* bands(const Rect& insets = Rect(10, 10, 10, 10)) {
    return NineSliceSprite::createWithSprite(Sprite::createWithTexture(bandsTexture()), insets);
}

// Collects the distinct x positions of all quad corners. Neighbouring slices share their borders,
// so three columns give four values. The comparison is exact: a border that is slightly off in one
// row shows up as an extra value.
std::set<float> xsOf(const NineSliceSprite* s) {
    std::set<float> xs;
    for (const auto& q : s->getQuads())
        for (const auto* v : {&q.tl, &q.bl, &q.tr, &q.br}) xs.insert(v->vertices.x);
    return xs;
}

std::set<float> ysOf(const NineSliceSprite* s) {
    std::set<float> ys;
    for (const auto& q : s->getQuads())
        for (const auto* v : {&q.tl, &q.bl, &q.tr, &q.br}) ys.insert(v->vertices.y);
    return ys;
}

class NineSliceSpriteTest : public StageFixture {};

TEST_F(NineSliceSpriteTest, SliceGeometry) {
    struct Case {
        const char* what;
        // The centre rectangle in picture pixels, with y counted from the top, while the expected
        // ys count from the node's bottom. {5, 2, 20, 8} leaves 5 px left and right, 2 on top and
        // 30 - 2 - 8 = 20 below, so at 50 x 40 the borders fall at x 5 and 45 and at y 20 and 38.
        Rect insets;
        bool sliced;
        Size size;
        // Slices without width or height make no quad. At 12 x 8 two 10 px corners do not fit, so
        // they shrink to 6 x 4 and the middle row and column vanish, leaving 2 x 2. Insets of {25,
        // 25, 20, 20} end at the picture's border, which leaves no right or bottom band, so again
        // 4.
        size_t quads;
        std::set<float> xs, ys;
    } cases[] = {
        {"corners keep their size", {10, 10, 10, 10}, true, {100, 60}, 9, {0, 10, 90, 100}, {0, 10, 50, 60}},
        {"zero insets: the middle third",
         {0, 0, 0, 0},
         true,
         {100, 60},
         9,
         {0, 10, 90, 100},
         {0, 10, 50, 60}},
        {"uneven insets", {5, 2, 20, 8}, true, {50, 40}, 9, {0, 5, 45, 50}, {0, 20, 38, 40}},
        {"too small: corners shrink", {10, 10, 10, 10}, true, {12, 8}, 4, {0, 6, 12}, {0, 4, 8}},
        {"insets past the picture", {25, 25, 20, 20}, true, {100, 60}, 4, {0, 25, 100}, {0, 35, 60}},
        {"not sliced: stretched", {10, 10, 10, 10}, false, {60, 90}, 1, {0, 60}, {0, 90}},
    };
    for (const Case& c : cases) {
        NineSliceSprite* s = bands(c.insets);
        ASSERT_NE(s, nullptr);
        s->setScale9Enabled(c.sliced);
        s->setContentSize(c.size);
        EXPECT_EQ(s->getQuads().size(), c.quads) << c.what;
        EXPECT_EQ(xsOf(s), c.xs) << c.what;
        EXPECT_EQ(ysOf(s), c.ys) << c.what;
        EXPECT_EQ(s->getOriginalSize(), Size(30, 30)) << c.what;
        EXPECT_EQ(s->getContentSize(), c.size) << c.what;
    }
}

TEST_F(NineSliceSpriteTest, EachSliceShowsItsPartOfThePicture) {
    NineSliceSprite* s = bands();
    s->setContentSize(Size(100, 60));
    ASSERT_EQ(s->getQuads().size(), 9u);
    // Rows from the bottom, columns from the left; v counts from the picture's top.
    const float third = 1.f / 3.f, twoThirds = 2.f / 3.f;
    // Index 0 is the bottom-left corner and index 1 * 3 + 1 = 4 the centre. The bottom row shows
    // picture rows 20 to 30, hence v from 2/3 to 1.
    const V3F_C4B_T2F_Quad& bottomLeft = s->getQuads()[0];
    EXPECT_FLOAT_EQ(bottomLeft.bl.texCoords.u, 0.f);
    EXPECT_FLOAT_EQ(bottomLeft.bl.texCoords.v, 1.f);
    EXPECT_FLOAT_EQ(bottomLeft.tr.texCoords.u, third);
    EXPECT_FLOAT_EQ(bottomLeft.tr.texCoords.v, twoThirds);
    const V3F_C4B_T2F_Quad& centre = s->getQuads()[4];
    EXPECT_FLOAT_EQ(centre.tl.texCoords.u, third);
    EXPECT_FLOAT_EQ(centre.tl.texCoords.v, third);
    EXPECT_FLOAT_EQ(centre.br.texCoords.u, twoThirds);
    EXPECT_FLOAT_EQ(centre.br.texCoords.v, twoThirds);
    EXPECT_EQ(centre.bl.vertices.x, 10.f);
    EXPECT_EQ(centre.tr.vertices.y, 50.f);
}

TEST_F(NineSliceSpriteTest, NotSlicedItMatchesTheSpritesOwnQuad) {
    // Plain and rotated (sheet) rectangles: the same corners and texture coordinates as the sprite.
    Texture2D* texture = bandsTexture();
    for (bool rotated : {false, true}) {
        // An off-centre rectangle with unequal sides makes a missed offset or swapped axes
        // visible, which a full square picture would hide.
        Sprite* sprite = Sprite::createWithTexture(texture, Rect(2, 4, 20, 12), rotated);
        ASSERT_NE(sprite, nullptr);
        NineSliceSprite* s = NineSliceSprite::createWithSprite(sprite);
        ASSERT_NE(s, nullptr);
        s->setScale9Enabled(false);
        ASSERT_EQ(s->getQuads().size(), 1u);
        const V3F_C4B_T2F_Quad& a = s->getQuads()[0];
        const V3F_C4B_T2F_Quad& b = sprite->getQuad();
        // Corners are paired by name, so a quad with the right outline but turned or mirrored
        // texture coordinates fails too.
        for (auto pair : {std::make_pair(&a.tl, &b.tl), std::make_pair(&a.bl, &b.bl),
                          std::make_pair(&a.tr, &b.tr), std::make_pair(&a.br, &b.br)}) {
            EXPECT_FLOAT_EQ(pair.first->vertices.x, pair.second->vertices.x) << rotated;
            EXPECT_FLOAT_EQ(pair.first->vertices.y, pair.second->vertices.y) << rotated;
            EXPECT_FLOAT_EQ(pair.first->texCoords.u, pair.second->texCoords.u) << rotated;
            EXPECT_FLOAT_EQ(pair.first->texCoords.v, pair.second->texCoords.v) << rotated;
        }
        EXPECT_EQ(s->getSprite(), sprite);
        EXPECT_EQ(s->getBlendFunc(), sprite->getBlendFunc());
    }
}

TEST_F(NineSliceSpriteTest, TwoSizesMatchTheirGoldens) {
    NineSliceSprite* small = bands();
    small->setContentSize(Size(100, 60));
    small->setPosition(200, 300);
    scene->addChild(small);
    NineSliceSprite* large = bands();
    large->setContentSize(Size(400, 240));
    large->setPosition(700, 400);
    scene->addChild(large);
    NineSliceSprite* stretched = bands();
    stretched->setScale9Enabled(false);
    stretched->setContentSize(Size(150, 300));
    stretched->setPosition(1150, 400);
    scene->addChild(stretched);
    // The probes below read this same frame. The golden covers the whole picture; the probes tell
    // which slice went wrong.
    EXPECT_TRUE(testsupport::matchesGolden(frames(1), golden("nine_slice_sizes"), 1));

    // The stretched node spans x 1075 to 1225. Probe x 1120 lies 45 px in, 45 / 5 = 9, still in
    // the first band, while 1130 gives 55 / 5 = 11, the middle one.
    struct Probe {
        int x, y;
        Color4B c;
        const char* what;
    } probes[] = {
        // The large one spans (500..900, 280..520): 10 px corners, edges and the rest centre.
        {505, 285, kCorner, "corner keeps 10 px"},
        {515, 285, kEdge, "bottom edge right after the corner"},
        {700, 285, kEdge, "bottom edge stretched across"},
        {505, 400, kEdge, "left edge stretched up"},
        {700, 400, kCentre, "centre"},
        {895, 515, kCorner, "top-right corner"},
        {885, 515, kEdge, "top edge"},
        // Not sliced, 5 x 10 scale: each band is 50 px wide and 100 px high.
        {1080, 260, kCorner, "stretched corner"},
        {1120, 260, kCorner, "stretched corner, still"},
        {1130, 260, kEdge, "stretched edge"},
        {1150, 400, kCentre, "stretched centre"},
    };
    for (const Probe& p : probes) {
        Color4B c = screenPixelAt(p.x, p.y);
        EXPECT_TRUE(near(c, p.c, 1)) << p.what << " " << describe(c);
    }
}

TEST_F(NineSliceSpriteTest, GreyStateColourAndCascade) {
    Node* parent = Node::create();
    // Opacity and colour reach the child through these two flags; the tint checks further down
    // depend on both.
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    scene->addChild(parent);
    NineSliceSprite* s = bands();
    s->setContentSize(Size(90, 90));
    // Centred here, the node spans 55 to 145 on both axes, so (60, 60) lies 5 px into the
    // bottom-left corner and (100, 100) in the centre.
    s->setPosition(100, 100);
    parent->addChild(s);

    frames(1);
    EXPECT_TRUE(near(screenPixelAt(60, 60), kCorner, 1)) << describe(screenPixelAt(60, 60));
    s->setState(NineSliceSprite::State::GRAY);
    EXPECT_EQ(s->getState(), NineSliceSprite::State::GRAY);
    frames(1);
    // Pure red turns into an even grey of about 0.3 * 255 = 76, a weighted brightness; a plain
    // average of the channels would give 85.
    EXPECT_TRUE(near(screenPixelAt(60, 60), Color4B(76, 76, 76, 255), 2)) << describe(screenPixelAt(60, 60));
    s->setState(NineSliceSprite::State::NORMAL);

    parent->setOpacity(128);
    parent->setColor(Color3B(255, 255, 0));
    frames(1);
    // Half opacity, premultiplied, over black; the blue centre loses its blue to the tint.
    EXPECT_TRUE(near(screenPixelAt(60, 60), Color4B(128, 0, 0, 255), 2)) << describe(screenPixelAt(60, 60));
    EXPECT_TRUE(near(screenPixelAt(100, 100), Color4B(0, 0, 0, 255), 1)) << describe(screenPixelAt(100, 100));

    // With blending off the premultiplied colour is written as it is, so its alpha of 128 lands in
    // the framebuffer instead of being merged with the opaque black.
    s->setBlendFunc(BlendFunc::DISABLE);
    frames(1);
    EXPECT_TRUE(near(screenPixelAt(60, 60), Color4B(128, 0, 0, 128), 2)) << describe(screenPixelAt(60, 60));
}

TEST_F(NineSliceSpriteTest, FilesAndEmptyOnes) {
    NineSliceSprite* empty = NineSliceSprite::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getContentSize(), Size::ZERO);
    EXPECT_TRUE(empty->getQuads().empty());
    EXPECT_EQ(empty->getAnchorPoint(), Vec2(0.5f, 0.5f));

    std::string dir = testsupport::freshTempDir("nine_slice");
    Image image;
    std::vector<uint8_t> px(40 * 20 * 4, 200);
    ASSERT_TRUE(image.initWithRawData(px.data(), px.size(), 40, 20));
    ASSERT_TRUE(image.saveToFile(dir + "panel.png", false));

    NineSliceSprite* whole = NineSliceSprite::create(dir + "panel.png");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->getOriginalSize(), Size(40, 20));
    // The first rectangle picks a part of the file and the second gives the insets within that
    // part, so the original size is the part's, not the file's.
    NineSliceSprite* part = NineSliceSprite::create(dir + "panel.png", Rect(0, 0, 16, 8), Rect(4, 2, 8, 4));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getOriginalSize(), Size(16, 8));
    EXPECT_EQ(part->getCapInsets(), Rect(4, 2, 8, 4));

    // A live one takes a new picture and keeps being the same node.
    ASSERT_TRUE(empty->initWithFile(dir + "panel.png"));
    EXPECT_EQ(empty->getContentSize(), Size(40, 20));
    // No insets were given, so the middle-third default applies and yields all nine slices.
    EXPECT_EQ(empty->getQuads().size(), 9u);

    EXPECT_EQ(NineSliceSprite::create(dir + "absent.png"), nullptr);
    EXPECT_FALSE(whole->initWithSprite(nullptr));
    EXPECT_EQ(whole->getOriginalSize(), Size(40, 20)) << "a failed init keeps the picture";
}

}  // namespace
