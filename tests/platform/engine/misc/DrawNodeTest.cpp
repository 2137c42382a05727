/*
 * Draws thick segments on the stage and reads pixels back to check their shape, blending and tint.
 * One test probes both sides of a segment's outline; the other compares a whole picture with its
 * golden, then changes the scene step by step and checks single pixels. Each change needs a new
 * frame before its pixels can be read.
 */
#include <gtest/gtest.h>

#include "engine/misc/DrawNode.h"
#include "platform/engine/StageFixture.h"

using namespace engine;
using testsupport::describe;
using testsupport::near;
using testsupport::screenPixelAt;

namespace {

class DrawNodeOnStage : public StageFixture {};

const Color4B kBlack(0, 0, 0, 255);

TEST_F(DrawNodeOnStage, ASegmentIsTwiceItsRadiusWideWithRoundEnds) {
    DrawNode* node = DrawNode::create();
    ASSERT_NE(node, nullptr);
    node->setPosition(100.f, 100.f);
    scene->addChild(node);
    // From (200, 200) to (400, 200) on screen, 5 px wide.
    node->drawSegment(Vec2(100.f, 100.f), Vec2(300.f, 100.f), 10.f, Color4F(1.f, 1.f, 1.f, 1.f));
    frames(1);
    // The radius of 10 puts the long edges at y 190 and 210 and the tips at x 190 and 410. The
    // corner probes lie 8 off the end point both ways, about 11.3 away: outside a round end but
    // inside a square one.
    struct Probe {
        int x, y;
        bool inside;
        const char* what;
    } probes[] = {
        {300, 200, true, "on the axis"},
        {300, 208, true, "inside the width"},
        {300, 192, true, "inside the width, below"},
        {300, 212, false, "beyond the radius"},
        {300, 188, false, "beyond the radius, below"},
        {406, 200, true, "inside the round end"},
        {194, 200, true, "inside the round start"},
        {412, 200, false, "past the round end"},
        {408, 208, false, "a square end's corner"},
        {192, 192, false, "a square start's corner"},
    };
    for (const Probe& p : probes) {
        Color4B c = screenPixelAt(p.x, p.y);
        if (p.inside)
            EXPECT_TRUE(near(c, Color4B::WHITE, 2)) << p.what << " " << describe(c);
        else
            EXPECT_TRUE(near(c, kBlack, 0)) << p.what << " " << describe(c);
    }

    // Removes the stored shapes; the screen still shows the old frame until the next one is drawn.
    node->clear();
    EXPECT_EQ(node->getQuadCount(), 0u);
    frames(1);
    EXPECT_TRUE(near(screenPixelAt(300, 200), kBlack, 0)) << "cleared";
}

TEST_F(DrawNodeOnStage, SegmentsMatchTheirGolden) {
    DrawNode* node = DrawNode::create();
    scene->addChild(node);
    const Color4F thread(1.f, 247.f / 255.f, 189.f / 255.f, 1.f);
    const Color4F faint(1.f, 247.f / 255.f, 189.f / 255.f, 0.4f);
    const Vec2 stitches[] = {{100, 600}, {250, 680}, {400, 560}, {550, 700}, {700, 590}};
    // Five points make four segments, and i + 1 stays inside the array. Even ones are opaque, odd
    // ones faint.
    for (size_t i = 0; i + 1 < sizeof stitches / sizeof stitches[0]; ++i)
        node->drawSegment(stitches[i], stitches[i + 1], 2.5f, i % 2 == 0 ? thread : faint);
    node->drawSegment(Vec2(200, 200), Vec2(600, 400), 20.f, Color4F(0.f, 0.5f, 1.f, 1.f));
    // Both ends coincide, so there is no direction to follow and the round ends alone make the
    // shape.
    node->drawSegment(Vec2(900, 300), Vec2(900, 300), 30.f, Color4F(1.f, 0.f, 0.f, 0.5f));  // a disc
    node->drawSegment(Vec2(800, 300), Vec2(1000, 300), 8.f, Color4F(0.f, 1.f, 0.f, 1.f));
    // Compared before the faded node joins the scene, so the golden holds just the first node's
    // shapes.
    EXPECT_TRUE(testsupport::matchesGolden(frames(1), golden("draw_node_segments"), 2));

    // Premultiplied blending of a half-transparent red over black.
    Color4B disc = screenPixelAt(900, 330 - 12);
    EXPECT_TRUE(near(disc, Color4B(127, 0, 0, 255), 2)) << describe(disc);
    // A fading parent fades the shapes (premultiplied: every channel scales).
    Node* parent = Node::create();
    parent->setCascadeOpacityEnabled(true);
    scene->addChild(parent);
    DrawNode* faded = DrawNode::create();
    parent->addChild(faded);
    faded->drawSegment(Vec2(1200, 100), Vec2(1300, 100), 10.f, Color4F(1.f, 1.f, 1.f, 1.f));
    // Set after the segment was drawn, as is the colour below: both must still act on stored
    // shapes. White times the tint times 102 / 255 gives (102, 0, 102).
    parent->setOpacity(102);  // 40 %
    faded->setColor(Color3B(255, 0, 255));
    frames(1);
    EXPECT_TRUE(near(screenPixelAt(1250, 100), Color4B(102, 0, 102, 255), 2))
        << describe(screenPixelAt(1250, 100));

    // Blending off writes the premultiplied colour as it is.
    node->setBlendFunc(BlendFunc::DISABLE);
    frames(1);
    disc = screenPixelAt(900, 330 - 12);
    // The red is the same as when blended over black, but the alpha is now the shape's own 127 and
    // no longer 255.
    EXPECT_TRUE(near(disc, Color4B(127, 0, 0, 127), 2)) << describe(disc);
}

}  // namespace
