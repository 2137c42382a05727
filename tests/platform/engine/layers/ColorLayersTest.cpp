/*
 * Checks colour layers at two levels. The first tests read the corner colours and positions from a
 * layer's quad without drawing, covering the gradient's direction, premultiplied opacity and what
 * a parent passes down. The tests on the stage then draw a frame and read pixels back, against a
 * golden picture and against values worked out by hand. Pixels belong to the last frame drawn, so
 * a change to the scene needs another frames(1) before they are read.
 */
#include <gtest/gtest.h>

#include "engine/layers/LayerColor.h"
#include "engine/layers/LayerGradient.h"
#include "platform/engine/StageFixture.h"

using namespace engine;
using testsupport::describe;
using testsupport::near;
using testsupport::screenPixelAt;

namespace {

// The order top-left, bottom-left, top-right, bottom-right matters: cornersOf and the expected
// tables fill the fields by position, so reordering them would silently swap corners.
struct Corners {
    Color4B tl, bl, tr, br;
};

Corners cornersOf(const LayerColor* layer) {
    const V3F_C4B_T2F_Quad& q = layer->getQuad();
    return {q.tl.colors, q.bl.colors, q.tr.colors, q.br.colors};
}

// Uses EXPECT for the four corners, so one run reports each wrong corner, with the text naming the
// case.
void expectCorners(const Corners& actual, const Corners& expected, const std::string& what) {
    EXPECT_TRUE(near(actual.tl, expected.tl)) << what << " top-left " << describe(actual.tl);
    EXPECT_TRUE(near(actual.bl, expected.bl)) << what << " bottom-left " << describe(actual.bl);
    EXPECT_TRUE(near(actual.tr, expected.tr)) << what << " top-right " << describe(actual.tr);
    EXPECT_TRUE(near(actual.br, expected.br)) << what << " bottom-right " << describe(actual.br);
}

const Color4B kRed(255, 0, 0, 255);
const Color4B kBlue(0, 0, 255, 255);

TEST(LayerGradient, CornersTakeTheirPlaceAlongTheVector) {
    // Mixes of red and blue: 255 * 2 / 3 = 170 of one and 255 / 3 = 85 of the other.
    const Color4B third(170, 0, 85, 255), twoThirds(85, 0, 170, 255);
    // For the vector (1, 1) a corner's place is x + y over the total of 150: bottom-left 0,
    // top-left 50 / 150, bottom-right 100 / 150, top-right 1. A square would put both middle
    // corners at one half and hide a mix-up between them.
    struct Case {
        Vec2 vector;
        Corners expected;
    } cases[] = {
        {{0.f, -1.f}, {kRed, kBlue, kRed, kBlue}},  // tail at the top
        {{0.f, 1.f}, {kBlue, kRed, kBlue, kRed}},      {{1.f, 0.f}, {kRed, kRed, kBlue, kBlue}},
        {{-3.f, 0.f}, {kBlue, kBlue, kRed, kRed}},      // only the direction counts
        {{1.f, 1.f}, {third, kRed, kBlue, twoThirds}},  // on a 100 x 50 rectangle
        {{0.f, 0.f}, {kRed, kBlue, kRed, kBlue}},       // no direction: the default
    };
    for (const Case& c : cases) {
        LayerGradient* layer = LayerGradient::create(kRed, kBlue, c.vector);
        ASSERT_NE(layer, nullptr);
        // Resizing after creation must work the colours out anew, since the diagonal case depends
        // on the shape of the rectangle.
        layer->setContentSize(Size(100.f, 50.f));
        expectCorners(cornersOf(layer), c.expected,
                      "vector (" + std::to_string(c.vector.x) + ", " + std::to_string(c.vector.y) + ")");
    }
}

TEST(LayerGradient, DefaultsAndGetters) {
    LayerGradient* layer = LayerGradient::create(Color4B(10, 20, 30, 40), Color4B(50, 60, 70, 80));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getVector(), Vec2(0.f, -1.f));
    // The four-channel colours given to create are kept apart as a colour and an opacity for each
    // end.
    EXPECT_EQ(layer->getStartColor(), Color3B(10, 20, 30));
    EXPECT_EQ(layer->getEndColor(), Color3B(50, 60, 70));
    EXPECT_EQ(layer->getStartOpacity(), 40);
    EXPECT_EQ(layer->getEndOpacity(), 80);
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(layer->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(layer->getContentSize(), Director::getInstance()->getWinSize());
    EXPECT_NE(dynamic_cast<LayerColor*>(layer), nullptr);
}

TEST(LayerGradient, OpacitiesPremultiplyAndTheNodeTintsBothEnds) {
    LayerGradient* layer = LayerGradient::create(Color4B(200, 100, 0, 255), Color4B(0, 100, 200, 0));
    ASSERT_NE(layer, nullptr);
    layer->setContentSize(Size(10.f, 10.f));
    // Fully transparent end under the premultiplied default: nothing of its colour is left.
    expectCorners(
        cornersOf(layer),
        {Color4B(200, 100, 0, 255), Color4B(0, 0, 0, 0), Color4B(200, 100, 0, 255), Color4B(0, 0, 0, 0)},
        "premultiplied");
    // With straight alpha the end keeps its colour although its opacity is 0, so the corners must
    // be refreshed when the blend function changes.
    layer->setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED);
    expectCorners(cornersOf(layer),
                  {Color4B(200, 100, 0, 255), Color4B(0, 100, 200, 0), Color4B(200, 100, 0, 255),
                   Color4B(0, 100, 200, 0)},
                  "straight");

    Node* parent = Node::create();
    // Both cascades are switched on before the parent's values change, so that opacity and colour
    // reach the layer.
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    parent->addChild(layer);
    parent->setOpacity(51);  // one fifth
    parent->setColor(Color3B(255, 0, 255));
    // An end opacity of 0 would stay 0 whatever the parent has. At 255 both ends come to 255 / 5 =
    // 51, the tint removes the green, and the 200s stay unscaled because the blending is still
    // straight.
    layer->setEndOpacity(255);
    expectCorners(
        cornersOf(layer),
        {Color4B(200, 0, 0, 51), Color4B(0, 0, 200, 51), Color4B(200, 0, 0, 51), Color4B(0, 0, 200, 51)},
        "tinted");
}

TEST(LayerColor, ColourOpacityAndSize) {
    LayerColor* layer = LayerColor::create(Color4B(255, 128, 0, 128), 40.f, 30.f);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getColor(), Color3B(255, 128, 0));
    EXPECT_EQ(layer->getOpacity(), 128);
    EXPECT_EQ(layer->getContentSize(), Size(40.f, 30.f));
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(layer->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    // Held as a reference on purpose: the later checks read through it and see the new values
    // after setOpacity and setContentSize.
    const V3F_C4B_T2F_Quad& q = layer->getQuad();
    EXPECT_EQ(q.br.vertices.x, 40.f);
    EXPECT_EQ(q.tl.vertices.y, 30.f);
    // Premultiplied by 128 / 255: 255 becomes 128, and 128 becomes 64. getColor above still gives
    // the unscaled colour.
    EXPECT_EQ(q.tl.colors, Color4B(128, 64, 0, 128));
    layer->setOpacity(255);
    // Worked out from the kept colour, not from the already scaled one, so nothing is lost when
    // the opacity goes back up.
    EXPECT_EQ(q.bl.colors, Color4B(255, 128, 0, 255));
    layer->setContentSize(Size(5.f, 6.f));
    EXPECT_EQ(q.tr.vertices.x, 5.f);
    EXPECT_EQ(q.tr.vertices.y, 6.f);

    LayerColor* full = LayerColor::create(Color4B::GREEN);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->getContentSize(), Director::getInstance()->getWinSize());
}

class ColorLayersOnStage : public StageFixture {};

TEST_F(ColorLayersOnStage, PlainAndGradientLayersMatchTheirGolden) {
    LayerColor* plain = LayerColor::create(Color4B(255, 0, 0, 128), 300.f, 200.f);
    plain->setPosition(100.f, 100.f);  // its lower-left corner
    scene->addChild(plain);

    LayerGradient* down = LayerGradient::create(Color4B(255, 255, 0, 255), Color4B(0, 0, 255, 255));
    down->setContentSize(Size(300.f, 200.f));
    down->setPosition(500.f, 100.f);
    scene->addChild(down);

    LayerGradient* diagonal =
        LayerGradient::create(Color4B(0, 255, 0, 200), Color4B(255, 0, 255, 200), Vec2(1.f, 1.f));
    diagonal->setContentSize(Size(300.f, 200.f));
    // Positioned by its centre once the anchor counts.
    diagonal->setIgnoreAnchorPointForPosition(false);
    diagonal->setPosition(1050.f, 200.f);
    scene->addChild(diagonal);

    // The vector points left, so white starts at the right edge and fades out towards the left. No
    // single pixel is probed on this layer; the golden alone covers it.
    LayerGradient* rotated =
        LayerGradient::create(Color4B(255, 255, 255, 255), Color4B(0, 0, 0, 0), Vec2(-1.f, 0.f));
    rotated->setContentSize(Size(200.f, 120.f));
    rotated->setIgnoreAnchorPointForPosition(false);
    rotated->setRotation(30.f);
    rotated->setPosition(680.f, 550.f);
    scene->addChild(rotated);

    testsupport::Pixels shot = frames(1);
    EXPECT_TRUE(testsupport::matchesGolden(shot, golden("color_layers"), 2));

    // A few pixels said outright, so the golden cannot drift into something wrong.
    EXPECT_TRUE(near(screenPixelAt(250, 200), Color4B(128, 0, 0, 255), 1))
        << describe(screenPixelAt(250, 200));
    // The layer spans y 100 to 300, so this probe lies just under the top edge, where the yellow
    // starts, and the next just above the bottom. Being slightly inside, they are a little off the
    // pure colours, hence the wider tolerance.
    EXPECT_TRUE(near(screenPixelAt(650, 298), Color4B(255, 255, 0, 255), 3))
        << describe(screenPixelAt(650, 298));
    EXPECT_TRUE(near(screenPixelAt(650, 101), Color4B(0, 0, 255, 255), 3))
        << describe(screenPixelAt(650, 101));
    EXPECT_TRUE(near(screenPixelAt(650, 200), Color4B(128, 128, 128, 255), 3))
        << describe(screenPixelAt(650, 200));
    // The lower-left corner of the diagonal layer, centred on (1050, 200) and 300 x 200 in size.
    // Full green at opacity 200 over black gives 200.
    EXPECT_TRUE(near(screenPixelAt(901, 101), Color4B(0, 200, 0, 255), 3))
        << describe(screenPixelAt(901, 101));
    // Halfway, each channel is about 128, and 128 * 200 / 255 is 100.
    EXPECT_TRUE(near(screenPixelAt(1050, 200), Color4B(100, 100, 100, 255), 3))
        << describe(screenPixelAt(1050, 200));
    // The plain layer starts at x 100, so one pixel to the left must be untouched background, with
    // no tolerance.
    EXPECT_TRUE(near(screenPixelAt(99, 200), Color4B(0, 0, 0, 255), 0)) << "outside the layer";
}

TEST_F(ColorLayersOnStage, ParentOpacityCascadesIntoTheDrawnColour) {
    Node* parent = Node::create();
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    scene->addChild(parent);
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 255, 255), 50.f, 50.f);
    layer->setPosition(10.f, 10.f);
    parent->addChild(layer);
    frames(1);
    EXPECT_TRUE(near(screenPixelAt(30, 30), Color4B(0, 0, 128, 255), 1)) << describe(screenPixelAt(30, 30));

    // The layer's own opacity was never changed, so without the cascade the full blue comes back.
    parent->setCascadeOpacityEnabled(false);
    frames(1);
    EXPECT_TRUE(near(screenPixelAt(30, 30), Color4B(0, 0, 255, 255), 1)) << describe(screenPixelAt(30, 30));
}

}  // namespace
