/*
 * Checks layers through what they really draw: a test builds a small node tree under the stage's
 * scene, steps a frame or draws directly, and then reads pixels or GL state back. The clip tests
 * lean on GL's scissor box and viewport, which are global state, so they also look at what is left
 * behind once the layer has drawn. The remaining tests compare rectangles, visibility, opacity and
 * copies by value, with pixels as support where draw order or tile placement matters. Pictures are
 * written by the tests themselves before a sprite or tile layer is created from them.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../FrameworkStage.h"
#include "engine/director/GLView.h"
#include "engine/layers/LayerColor.h"
#include "engine/renderer/Renderer.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteBatchNode.h"
#include "engine/textures/Image.h"
#include "framework/layers/RZLayer.h"
#include "framework/layers/RZLayerTile.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"

using engine::Color4B;
using engine::LayerColor;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using testsupport::describe;
using testsupport::near;

namespace {

// Black stands for "nothing drawn here": no test fills with it, so a black probe means the
// background shows through.
const Color4B kRed = Color4B::RED, kGreen = Color4B::GREEN, kBlue = Color4B::BLUE, kBlack = Color4B::BLACK;

// A layer at the origin of its parent, its own space equal to the parent's.
RZLayer* clipLayer(const Rect& area, bool inParent = false) {
    // The area is given in the layer's own space or, with inParent, in its parent's. At position
    // (0, 0) the two agree, so the flag only matters to callers that move the layer afterwards.
    RZLayer* layer = RZLayer::create();
    layer->setPosition(0, 0);
    layer->setClipArea(area, inParent);
    return layer;
}

// The default rectangle covers the whole 1363 x 768 design area, so any gap in the colour comes
// from clipping and not from the fill's own edge.
LayerColor* fill(const Color4B& color, const Rect& r = Rect(0, 0, 1363, 768)) {
    LayerColor* layer = LayerColor::create(color, r.size.width, r.size.height);
    layer->setPosition(r.origin);
    return layer;
}

class RZLayerTest : public FrameworkStage {};

// A screen point, y up from the bottom-left corner, and the colour expected there after one frame.
struct Probe {
    int x, y;
    Color4B color;
};

TEST_F(RZLayerTest, ClipsAndNestsOnScreen) {
    struct Case {
        const char* what;
        // Gets the scene already emptied and adds the case's nodes to it.
        std::function<void(engine::Scene*)> build;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"one box",
         [](engine::Scene* s) {
             // The box runs from 100 to 300 on both axes: the probes at 299 are inside, while x 99
             // and y 301 are just outside.
             RZLayer* outer = clipLayer(Rect(100, 100, 200, 200));
             outer->addChild(fill(kRed));
             s->addChild(outer);
         },
         {{150, 150, kRed}, {299, 299, kRed}, {99, 150, kBlack}, {150, 301, kBlack}, {600, 600, kBlack}}},
        {"overlapping boxes draw the overlap, and the outer box holds again after the inner",
         [](engine::Scene* s) {
             // The outer box is 100..300 and the inner 200..400, so green may appear only in
             // 200..300. The probe at (350, 350) is inside the inner box but outside the outer
             // one, and would turn green if the inner box replaced the outer instead of being cut
             // by it.
             RZLayer* outer = clipLayer(Rect(100, 100, 200, 200));
             outer->addChild(fill(kRed), -1);
             RZLayer* inner = clipLayer(Rect(200, 200, 200, 200));
             inner->addChild(fill(kGreen));
             outer->addChild(inner, 0);
             // Z order 1 puts this strip after the inner layer. Blue at (150, 120) shows the inner
             // box is no longer in force, and black at (50, 120) shows that clipping went back to
             // the outer box rather than off.
             outer->addChild(fill(kBlue, Rect(0, 0, 1363, 150)), 1);
             s->addChild(outer);
         },
         {{250, 250, kGreen}, {150, 250, kRed}, {350, 350, kBlack}, {150, 120, kBlue}, {50, 120, kBlack}}},
        {"boxes that do not meet draw nothing of the inner subtree",
         [](engine::Scene* s) {
             RZLayer* outer = clipLayer(Rect(100, 100, 200, 200));
             outer->addChild(fill(kRed), -1);
             // 400..500 has no overlap with 100..300. Green must not show at (450, 450), nor over
             // the red at (250, 250), as it would if an empty overlap were treated as no inner
             // clip.
             RZLayer* inner = clipLayer(Rect(400, 400, 100, 100));
             inner->addChild(fill(kGreen));
             outer->addChild(inner, 0);
             outer->addChild(fill(kBlue, Rect(0, 0, 1363, 150)), 1);
             s->addChild(outer);
         },
         {{450, 450, kBlack}, {250, 250, kRed}, {150, 120, kBlue}, {50, 120, kBlack}}},
        {"with no scissor before, none after",
         [](engine::Scene* s) {
             RZLayer* clipped = clipLayer(Rect(100, 100, 100, 100));
             clipped->addChild(fill(kRed));
             s->addChild(clipped);
             // Drawn after the clipped layer and wholly outside its box, so a scissor left on
             // would erase the strip.
             s->addChild(fill(kBlue, Rect(0, 600, 1363, 100)));
         },
         {{150, 150, kRed}, {50, 650, kBlue}, {1300, 650, kBlue}, {50, 50, kBlack}}},
        {"a box in the parent's space stays when the layer moves",
         [](engine::Scene* s) {
             RZLayer* clipped = clipLayer(Rect(100, 100, 100, 100), true);
             // The box stays at x 100..200 in the parent although the layer is 50 to the right, so
             // 120 is red and 220 is not.
             clipped->setPosition(50, 0);
             // Starting at -50 cancels the layer's shift: the fill begins at x 0 on screen, and
             // only the clip can cut it.
             clipped->addChild(fill(kRed, Rect(-50, 0, 1363, 768)));
             s->addChild(clipped);
         },
         {{120, 150, kRed}, {220, 150, kBlack}}},
        {"a box in the layer's own space moves with it",
         [](engine::Scene* s) {
             RZLayer* clipped = clipLayer(Rect(100, 100, 100, 100), false);
             // The same move now carries the box to x 150..250, which swaps the two probe results.
             clipped->setPosition(50, 0);
             clipped->addChild(fill(kRed, Rect(-50, 0, 1363, 768)));
             s->addChild(clipped);
         },
         {{120, 150, kBlack}, {220, 150, kRed}}},
        {"clip off draws everything",
         [](engine::Scene* s) {
             RZLayer* layer = clipLayer(Rect(100, 100, 100, 100));
             // Setting an area is enough to turn clipping on, as the other cases show, so it has
             // to be switched off after that call.
             layer->setClipEnabled(false);
             layer->addChild(fill(kRed));
             s->addChild(layer);
         },
         {{50, 50, kRed}, {600, 600, kRed}}},
        // A box GL cannot take as it is (a scroll view of absurd height from a layout) is cut to the
        // viewport first; a box with a NaN in it clips everything away.
        {"a box far taller than the screen clips across only",
         [](engine::Scene* s) {
             // The left, right and bottom edges still hold, at x 100, x 300 and y 100. Only the
             // top is out of reach, so red goes on to y 760.
             RZLayer* tall = clipLayer(Rect(100, 100, 200, 1e30f));
             tall->addChild(fill(kRed));
             s->addChild(tall);
         },
         {{150, 150, kRed}, {150, 760, kRed}, {50, 150, kBlack}, {350, 700, kBlack}, {150, 50, kBlack}}},
        {"a box far beyond every edge draws everything",
         [](engine::Scene* s) {
             // The box spans -1e30 to 2e30 on both axes. Probing the two opposite corner pixels
             // catches a cut that is one pixel short.
             RZLayer* huge = clipLayer(Rect(-1e30f, -1e30f, 3e30f, 3e30f));
             huge->addChild(fill(kRed));
             s->addChild(huge);
         },
         {{0, 0, kRed}, {1362, 767, kRed}, {600, 300, kRed}}},
        {"a box with a NaN in it draws nothing of its subtree",
         [](engine::Scene* s) {
             RZLayer* broken = clipLayer(Rect(100, 100, 200, std::nanf("")));
             broken->addChild(fill(kRed));
             s->addChild(broken);
             // A sibling after the broken layer: it must draw in full, so clipping everything away
             // has to end with that subtree.
             s->addChild(fill(kBlue, Rect(0, 600, 1363, 100)));
         },
         {{150, 150, kBlack}, {150, 650, kBlue}, {50, 50, kBlack}}},
    };
    for (const Case& c : cases) {
        // Without this the nodes of the previous case would still be drawn and could satisfy or
        // spoil the probes.
        scene->removeAllChildren();
        c.build(scene);
        stepFrames(1);
        for (const Probe& p : c.probes) {
            const Color4B got = testsupport::screenPixelAt(p.x, p.y);
            EXPECT_TRUE(near(got, p.color))
                << c.what << " at (" << p.x << ", " << p.y << "): " << describe(got);
        }
        // The scissor test is global, so leaving it on would also cut whatever is drawn next.
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << c.what;
        // glScissor raises an error for a negative width or height, so a badly converted box shows
        // up here even when the pixels happen to match. Reading the error also clears it for the
        // next case.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.what;
    }
}

// The expected picture: green in x 100..160, y 40..80, where the boxes overlap; blue in x 40..160,
// y 100..120, the part of the strip inside the outer box; red in the rest of the outer box.
TEST_F(RZLayerTest, NestedClipGolden) {
    RZLayer* outer = clipLayer(Rect(40, 40, 120, 80));
    outer->addChild(fill(kRed), -1);
    RZLayer* inner = clipLayer(Rect(100, 20, 100, 60));
    inner->addChild(fill(kGreen));
    outer->addChild(inner);
    outer->addChild(fill(kBlue, Rect(0, 100, 200, 40)), 1);
    scene->addChild(outer);
    stepFrames(1);
    // Bottom-left 200 x 160 of the screen (the picture is top row first).
    const testsupport::Pixels screen = testsupport::readScreen();
    EXPECT_TRUE(
        testsupport::matchesGolden(screen.crop(0, screen.height - 160, 200, 160), golden("nested_clip")));
}

TEST_F(RZLayerTest, ClipHoldsWhileTheScreenIsCaptured) {
    // At a frame scale of 2 the on-screen box is in frame pixels, twice the picture's: the capture
    // has to take it back to design points.
    for (float frameScale : {1.f, 2.f}) {
        director->getOpenGLView()->setFrameSize(1363 * frameScale, 768 * frameScale);
        // The scale-2 round proves something only if the view really took the new scale.
        ASSERT_FLOAT_EQ(director->getOpenGLView()->getScaleX(), frameScale);
        scene->removeAllChildren();
        RZLayer* clipped = clipLayer(Rect(100, 100, 50, 50));
        clipped->addChild(fill(kRed));
        scene->addChild(clipped);
        stepFrames(1);  // the box of a normal draw is what the capture uses
        ASSERT_NE(RZUtils::captureScreen(scene), nullptr);
        engine::Image* picture = RZUtils::s_lastScreenShotImage;
        ASSERT_NE(picture, nullptr);
        auto at = [&](int x, int y) {  // design point, y up; the picture is top row first
            // Four bytes a pixel, with the row counted from the top: in a picture 768 high, y 120
            // is row 647.
            const uint8_t* p =
                picture->getData() + 4 * ((picture->getHeight() - 1 - y) * picture->getWidth() + x);
            return Color4B(p[0], p[1], p[2], p[3]);
        };
        EXPECT_TRUE(near(at(120, 120), kRed)) << frameScale << ": " << describe(at(120, 120));
        // Outside the clip the picture is transparent, not black, so alpha is what gets tested.
        // The box ends at 150, which leaves 160 just outside.
        EXPECT_EQ(at(160, 120).a, 0) << frameScale << ": " << describe(at(160, 120));
        // At scale 2 a box left in frame pixels would be 200..300, so this point would be red and
        // (120, 120) empty.
        EXPECT_EQ(at(220, 220).a, 0) << frameScale << ": " << describe(at(220, 220));
        EXPECT_EQ(at(50, 50).a, 0) << frameScale << ": " << describe(at(50, 50));
        EXPECT_FALSE(RZUtils::s_isCaptureScreen);
    }
    director->getOpenGLView()->setFrameSize(1363, 768);
}

TEST_F(RZLayerTest, ClipInsideARenderPassKeepsTheViewportItFound) {
    // A clip layer drawn while a smaller viewport is in force (as inside a render texture) must not
    // leave the screen's viewport behind for what follows.
    RZLayer* clipped = clipLayer(Rect(0, 0, 10, 10));
    clipped->addChild(fill(kRed));
    scene->addChild(clipped);
    // Set by hand right before the visit, outside a normal frame, so that the layer meets a
    // viewport other than the screen's.
    glViewport(0, 0, 64, 64);
    clipped->visit();
    director->getRenderer()->render();
    // Zeros, so a query that writes nothing cannot pass for 64.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 64);
    // Puts the screen's viewport back, since the 64 x 64 one is global too.
    director->setViewport();
}

TEST_F(RZLayerTest, ContentRectangleIsTheFrameworkChildrenOrTheLayer) {
    writeImage({"box.png", 100, 50, kRed});
    RZLayer* layer = RZLayer::create();
    layer->setContentSize(Size(400, 300));
    layer->setPosition(10, 20);
    scene->addChild(layer);

    EXPECT_EQ(layer->getContentRectInWorld(), Rect(10, 20, 400, 300)) << "no children";
    layer->addChild(engine::Sprite::create("box.png"));
    EXPECT_EQ(layer->getContentRectInWorld(), Rect(10, 20, 400, 300)) << "plain children do not count";

    RZSprite* sprite = RZSprite::spriteWithFile("box.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(200, 150);
    layer->addChild(sprite);
    // The sprite is placed by its centre: 10 + 200 - 50 = 160 and 20 + 150 - 25 = 145. In the
    // layer's own space the offset (10, 20) drops out, giving (150, 125). The layer's own 400 x
    // 300 no longer plays a part.
    EXPECT_EQ(layer->getContentRectInWorld(), Rect(160, 145, 100, 50));
    EXPECT_EQ(layer->getContentRectInNode(), Rect(150, 125, 100, 50));
    EXPECT_EQ(layer->getContentScaleSize(), Size(100, 50));

    RZLayer* nested = RZLayer::create();
    nested->setContentSize(Size(10, 10));
    nested->setPosition(0, 0);
    layer->addChild(nested);
    // The nested layer covers (10, 20) to (20, 30) in the world and the sprite (160, 145) to (260,
    // 195). Their union is 250 wide and 175 high.
    EXPECT_EQ(layer->getContentRectInWorld(), Rect(10, 20, 250, 175))
        << "a child layer counts by its own rectangle";
}

// The sprite sits two levels down, so both calls have to pass through the inner layer to reach it.
// Its size tells which picture it holds: 20 x 20 for the file, 4 x 4 for the placeholder.
TEST_F(RZLayerTest, UnloadHidesAndDropsPicturesLoadShowsAndBringsThemBack) {
    writeImage({"pic.png", 20, 20, kGreen});
    RZLayer* layer = RZLayer::create();
    RZLayer* inner = RZLayer::create();
    RZSprite* sprite = RZSprite::spriteWithFile("pic.png");
    ASSERT_NE(sprite, nullptr);
    inner->addChild(sprite);
    layer->addChild(inner);
    scene->addChild(layer);

    layer->unloadSpriteTexture();
    EXPECT_FALSE(layer->isVisible());
    EXPECT_FALSE(inner->isVisible());
    EXPECT_FALSE(sprite->isSpriteLoaded());
    EXPECT_EQ(sprite->getContentSize(), Size(4, 4)) << "the placeholder";

    layer->loadSpriteTexture(false);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_TRUE(inner->isVisible());
    EXPECT_TRUE(sprite->isSpriteLoaded());
    EXPECT_EQ(sprite->getContentSize(), Size(20, 20));
}

TEST_F(RZLayerTest, ProtectedNodeDrawsBetweenNegativeAndOtherChildrenAndFollowsTheLayer) {
    RZLayer* layer = RZLayer::create();
    layer->setPosition(0, 0);
    EXPECT_FALSE(layer->hasProtectedNode());
    // The first call makes the node, and later calls return the same one. Asking hasProtectedNode
    // beforehand does not create it.
    engine::Node* background = layer->getProtectedNode();
    EXPECT_EQ(layer->getProtectedNode(), background);
    EXPECT_TRUE(layer->hasProtectedNode());
    // Green spans x 0..300, red lies under its left third and blue over its right third, so one
    // pixel in each third shows the draw order.
    background->addChild(fill(kGreen, Rect(0, 0, 300, 100)), 0, 32020);
    layer->addChild(fill(kRed, Rect(0, 0, 100, 100)), -1);
    layer->addChild(fill(kBlue, Rect(200, 0, 100, 100)), 0);
    scene->addChild(layer);

    EXPECT_EQ(layer->getChildrenCount(), 2u) << "the protected node is not a child";
    EXPECT_TRUE(background->isRunning());
    EXPECT_TRUE(near(drawnAt(50, 50), kGreen)) << "drawn over the negative child";
    EXPECT_TRUE(near(drawnAt(150, 50), kGreen));
    EXPECT_TRUE(near(drawnAt(250, 50), kBlue)) << "drawn under the others";

    layer->setOpacity(128);
    EXPECT_EQ(background->getDisplayedOpacity(), 128);
    EXPECT_EQ(background->getChildByTag(32020)->getDisplayedOpacity(), 128);
    // Opacity stops reaching the protected node, which goes back to 255 while the layer keeps its
    // own 128. Colour cascades separately and still gets through below.
    layer->setCascadeOpacityEnabled(false);
    EXPECT_EQ(background->getDisplayedOpacity(), 255);
    layer->setColor(engine::Color3B(255, 0, 0));
    EXPECT_EQ(background->getDisplayedColor(), engine::Color3B(255, 0, 0));

    // Keeps the layer, and with it the protected node, alive after leaving the scene, so that
    // background can still be read. The release below balances it.
    layer->retain();
    layer->removeFromParent();
    EXPECT_FALSE(background->isRunning());
    layer->release();
}

TEST_F(RZLayerTest, CloneCopiesSizeSettingsAndChildrenButNotTheClip) {
    writeImage({"pic.png", 20, 20, kGreen});
    RZLayer* source = RZLayer::create();
    source->setContentSize(Size(300, 200));
    source->setIgnoreAnchorPointForPosition(false);
    source->setPosition(40, 50);
    source->setClipArea(Rect(0, 0, 10, 10), false);
    source->setUserTag(7.f);
    RZSprite* child = RZSprite::spriteWithFile("pic.png");
    child->setName("child");
    // The tag finds the copied child later, and the z order of 3 shows that placement is copied
    // along with the node.
    source->addChild(child, 3, 11);
    RZSprite* background = RZSprite::spriteWithFile("pic.png");
    // Reached through the protected node, this sprite must come back under the copy's protected
    // node and not raise its child count above 1.
    source->getProtectedNode()->addChild(background);

    RZBase* copyBase = source->clone(false, false);
    ASSERT_NE(copyBase, nullptr);
    auto* copy = dynamic_cast<RZLayer*>(copyBase);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getContentSize(), Size(300, 200));
    EXPECT_FALSE(copy->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(copy->getPosition(), Vec2(40, 50));
    EXPECT_FLOAT_EQ(copy->getUserTag(), 7.f);
    EXPECT_FALSE(copy->isClipAreaEnabled());
    ASSERT_EQ(copy->getChildrenCount(), 1u);
    auto* copiedChild = dynamic_cast<RZSprite*>(copy->getChildByTag(11));
    ASSERT_NE(copiedChild, nullptr);
    // The child is duplicated, not shared: a node can have only one parent.
    EXPECT_NE(copiedChild, child);
    EXPECT_EQ(copiedChild->getLocalZOrder(), 3);
    EXPECT_EQ(copiedChild->getSpriteFileName(), "pic.png");
    ASSERT_TRUE(copy->hasProtectedNode());
    EXPECT_EQ(copy->getProtectedNode()->getChildrenCount(), 1u);
}

TEST_F(RZLayerTest, TileLayerLaysTheGridOut) {
    writeImage({"tile.png", 10, 20, kRed});
    RZLayerTile* tiles = RZLayerTile::create("tile.png", 1.f, 3, 2);
    ASSERT_NE(tiles, nullptr);
    tiles->setPosition(100, 100);
    scene->addChild(tiles);
    ASSERT_NE(tiles->getBatchNode(), nullptr);
    std::vector<Vec2> positions;
    for (engine::Node* tile : tiles->getBatchNode()->getChildren()) positions.push_back(tile->getPosition());
    // Tiles of 10 x 20 in 3 columns and 2 rows, filled along a row first and then upwards. The
    // whole grid is 3 * 10 = 30 wide and 2 * 20 = 40 high.
    const std::vector<Vec2> expected = {{0, 0}, {10, 0}, {20, 0}, {0, 20}, {10, 20}, {20, 20}};
    EXPECT_EQ(positions, expected);
    EXPECT_FLOAT_EQ(tiles->getTileWidth(), 30.f);
    EXPECT_FLOAT_EQ(tiles->getTileHeight(), 40.f);
    EXPECT_EQ(tiles->getContentRectInWorld(), Rect(100, 100, 30, 40));
    // With the layer at (100, 100) this is (25, 35) in the grid, inside the last tile. The next
    // probe is at 35 across, past the grid's width of 30.
    EXPECT_TRUE(near(drawnAt(125, 135), kRed));
    EXPECT_TRUE(near(drawnAt(135, 135), kBlack));

    EXPECT_EQ(RZLayerTile::create("missing.png", 1.f, 2, 2), nullptr);
}

}  // namespace
