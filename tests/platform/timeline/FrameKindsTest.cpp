// Every key-frame kind on real nodes, from the hand-written fixture: values frame by frame while
// playing, the same values when sent straight to a frame, frame events, and independent clones.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "TimelineFixture.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/node/Node.h"
#include "timeline/ActionTimeline.h"
#include "timeline/AlphaFrame.h"
#include "timeline/ColorFrame.h"
#include "timeline/EventFrame.h"
#include "timeline/InnerActionFrame.h"
#include "timeline/PositionFrame.h"
#include "timeline/Timeline.h"

using engine::Color3B;
using engine::Node;
using engine::Vec2;
using timeline::ActionTimeline;
using timeline::AlphaFrame;
using timeline::ColorFrame;
using timeline::EventFrame;
using timeline::Frame;
using timeline::InnerActionFrame;
using timeline::PositionFrame;
using timeline::Timeline;

namespace {

// Checks what key frames do to a real node against one table of expected looks, kLooks. The
// fixture class loads the action and binds only the hero's timelines; tests then move the head by
// stepping, by jumping or through clones, and expectLook compares the node with the row for that
// frame. The easing tests build two-frame timelines by hand instead, so that one ease can be read
// off at a known point. Loaded and created objects belong to the autorelease pool, which is
// cleared after each test.
constexpr float kFrame = 1.f / 60.f;
// Action tag of the timelines whose results kLooks lists; the inner action frame sits under tag 3
// and is not bound here.
constexpr int kHeroTag = 1;
constexpr float kPi = 3.14159265f;

std::string fixturePath() {
    return std::string(MIREL_FIXTURES_DIR) + "/timeline/every_frame_kind.json";
}

// Binds the timelines of one action tag to a node.
void bind(ActionTimeline* action, int tag, Node* node) {
    for (Timeline* t : action->getTimelinesByActionTag(tag)) t->setNode(node);
}

// One expected state of the node. The rows below fill the fields by position, so a new field must
// go in at the same place in every row. As an example of the values, frame 5 is a quarter of the
// way from red to blue: 191.25 and 63.75 are cut to 191 and 63. At frame 25 the quad-in tween has
// progress 0.25 * 0.25 = 0.0625, so y is -40 + 100 * 0.0625 = -33.75.
struct Look {
    int frame;
    bool visible;
    Vec2 position;
    Vec2 scale;
    Vec2 skew;
    Color3B color;
    int opacity;
    Vec2 anchor;
    int z;
};

// What the fixture's hero shows. Position tweens linearly to 20, then quad-in to 40; scale holds to
// 10, then tweens to 30; skew follows a custom curve 1 - (1 - t)^3 to 20; colour and opacity tween
// linearly (channels cut toward zero); anchor, z-order and visibility jump.
const std::vector<Look> kLooks = {
    {0, false, {0, 0}, {1, 1}, {0, 0}, {255, 0, 0}, 255, {0.5f, 0.5f}, 5},
    {5, false, {25, -10}, {1, 1}, {52.03125f, 26.015625f}, {191, 0, 63}, 223, {0.5f, 0.5f}, 5},
    {10, true, {50, -20}, {2, 0.5f}, {78.75f, 39.375f}, {127, 0, 127}, 191, {0.5f, 0.5f}, 5},
    {15, true, {75, -30}, {2.25f, 0.75f}, {88.59375f, 44.296875f}, {63, 0, 191}, 159, {0.5f, 0.5f}, 5},
    {20, true, {100, -40}, {2.5f, 1}, {90, 45}, {0, 0, 255}, 127, {0, 1}, 5},
    {25, true, {100, -33.75f}, {2.75f, 1.25f}, {90, 45}, {0, 0, 255}, 95, {0, 1}, -3},
    {30, false, {100, -15}, {3, 1.5f}, {90, 45}, {0, 0, 255}, 63, {0, 1}, -3},
    {40, false, {100, 60}, {3, 1.5f}, {90, 45}, {0, 0, 255}, 0, {0, 1}, -3},
};

// The trace adds how the head got there and the frame to every failure below, since many rows
// share these checks. Tweened floats are compared within rounding, whole-number and boolean values
// exactly.
void expectLook(const Node* n, const Look& l, const char* how) {
    SCOPED_TRACE(testing::Message() << how << " frame " << l.frame);
    EXPECT_EQ(n->isVisible(), l.visible);
    EXPECT_FLOAT_EQ(n->getPositionX(), l.position.x);
    EXPECT_FLOAT_EQ(n->getPositionY(), l.position.y);
    EXPECT_FLOAT_EQ(n->getScaleX(), l.scale.x);
    EXPECT_FLOAT_EQ(n->getScaleY(), l.scale.y);
    EXPECT_FLOAT_EQ(n->getRotationSkewX(), l.skew.x);
    EXPECT_FLOAT_EQ(n->getRotationSkewY(), l.skew.y);
    EXPECT_EQ(n->getColor(), l.color);
    EXPECT_EQ(n->getOpacity(), l.opacity);
    EXPECT_FLOAT_EQ(n->getAnchorPoint().x, l.anchor.x);
    EXPECT_FLOAT_EQ(n->getAnchorPoint().y, l.anchor.y);
    EXPECT_EQ(n->getLocalZOrder(), l.z);
}

class FrameKindsTest : public ::testing::Test {
protected:
    // Binding must come before the head is moved, because frames write their values to the bound
    // node as they are entered or applied.
    void SetUp() override {
        action = TimelineFixture::load(fixturePath());
        ASSERT_NE(action, nullptr);
        hero = Node::create();
        bind(action, kHeroTag, hero);
    }
    void TearDown() override { engine::AutoreleasePool::getInstance()->clear(); }

    ActionTimeline* action = nullptr;
    Node* hero = nullptr;
};

TEST_F(FrameKindsTest, PlayingFrameByFrameShowsTheKeyFramesAndTweens) {
    ASSERT_TRUE(action->gotoFrameAndPlay(0, 40, false));
    size_t next = 0;
    for (int frame = 0; frame <= 40; ++frame) {
        // Frame 0 is not stepped to, as gotoFrameAndPlay has already applied it.
        if (frame > 0) action->step(kFrame);
        ASSERT_EQ(action->getCurrentFrame(), frame);
        // Relies on kLooks being sorted by frame: next moves on only when its row is reached, so a
        // row out of order would block those after it.
        if (next < kLooks.size() && kLooks[next].frame == frame) expectLook(hero, kLooks[next++], "playing");
    }
    // Proves that no row was passed over; without it a row that never matched would go unnoticed.
    EXPECT_EQ(next, kLooks.size());
}

TEST_F(FrameKindsTest, GoingStraightToAFrameShowsTheSameInAnyOrder) {
    // Going backwards means held values have to be restored too: z-order, for one, must come back
    // from -3 at frame 25 to 5 at frame 20.
    for (auto it = kLooks.rbegin(); it != kLooks.rend(); ++it) {
        action->gotoFrameAndPause(it->frame);
        expectLook(hero, *it, "backwards to");
    }
    // Visits each of the eight rows once with jumps both ways, such as 15 to 0 to 30, so a value
    // left over from the previous position would show.
    for (size_t i : {3u, 0u, 6u, 1u, 7u, 2u, 5u, 4u}) {
        action->gotoFrameAndPause(kLooks[i].frame);
        expectLook(hero, kLooks[i], "jumping to");
    }
}

TEST_F(FrameKindsTest, TweenTypesFollowTheEditorsEaseNumbering) {
    struct Case {
        int type;
        std::vector<float> points;
        // Eased progress at half the time between the two key frames. It may exceed 1, as for back
        // out.
        float progressAtHalf;
    };
    const std::vector<Case> cases = {
        {0, {}, 0.5f},                          // linear
        {1, {}, 1.f - std::cos(kPi / 4)},       // sine in
        {2, {}, std::sin(kPi / 4)},             // sine out
        {5, {}, 0.75f},                         // quad out
        {9, {}, 0.5f},                          // cubic in-out, symmetric
        {23, {}, 1.0876975f},                   // back out overshoots
        {26, {}, 0.765625f},                    // bounce out
        {99, {}, 0.5f},                         // unknown: linear
        {-1, {0, 0, 1, 1}, 0.5f},               // custom with too few points: linear
        {-1, {0, 0, 0, 1, 1, 1, 1, 0}, 0.75f},  // custom: heights 0, 1, 1, 0
    };
    for (const Case& c : cases) {
        Node* node = Node::create();
        Timeline* t = Timeline::create();
        PositionFrame* from = PositionFrame::create();
        // The ease of a span is taken from the key frame that starts it, so only from gets a type
        // and points.
        from->setTweenType(c.type);
        from->setEasingParams(c.points);
        PositionFrame* to = PositionFrame::create();
        to->setFrameIndex(10);
        to->setPosition(Vec2(100, 0));
        t->addFrame(from);
        t->addFrame(to);
        t->setNode(node);
        // Frame 5 of 10 is time 0.5, and x runs from 0 to 100, so x is 100 times the progress.
        // Quad out gives 1 - 0.5 * 0.5 = 0.75, hence 75; the custom heights 0, 1, 1, 0 give 3/8 +
        // 3/8 = 0.75 as well.
        t->gotoFrame(5);
        EXPECT_NEAR(node->getPositionX(), 100 * c.progressAtHalf, 1e-4f) << "type " << c.type;
    }
}

TEST_F(FrameKindsTest, OvershootingEasesHoldColourAndOpacityWithinRange) {
    // Back in-out dips below 0 early and rises above 1 late; a channel must not wrap around.
    struct Case {
        int frame;
        uint8_t value;
    };
    // At frame 1 the progress is about -0.0375, which would make a channel about -9.6, and at
    // frame 9 about 1.0375, or 264.6; these have to end as 0 and 255. At frame 5 it is 0.5, and
    // 127.5 is cut to 127.
    for (const Case& c : {Case{1, 0}, Case{5, 127}, Case{9, 255}}) {
        Node* node = Node::create();
        Timeline* colour = Timeline::create();
        Timeline* alpha = Timeline::create();
        ColorFrame* c0 = ColorFrame::create();
        c0->setColor(Color3B(0, 0, 0));
        c0->setTweenType(24);
        // The end colour, like the end alpha below, is left at its default, which the expected
        // values take to be 255 per channel.
        ColorFrame* c1 = ColorFrame::create();
        c1->setFrameIndex(10);
        AlphaFrame* a0 = AlphaFrame::create();
        a0->setAlpha(0);
        a0->setTweenType(24);
        AlphaFrame* a1 = AlphaFrame::create();
        a1->setFrameIndex(10);
        colour->addFrame(c0);
        colour->addFrame(c1);
        alpha->addFrame(a0);
        alpha->addFrame(a1);
        colour->setNode(node);
        alpha->setNode(node);
        colour->gotoFrame(c.frame);
        alpha->gotoFrame(c.frame);
        EXPECT_EQ(node->getColor(), Color3B(c.value, c.value, c.value)) << "frame " << c.frame;
        EXPECT_EQ(node->getOpacity(), c.value) << "frame " << c.frame;
    }
}

TEST_F(FrameKindsTest, FrameEventsFireOnceWhenThePlayHeadReachesThem) {
    std::vector<std::pair<std::string, int>> events;
    action->setFrameEventCallFunc([&](Frame* frame) {
        auto* event = dynamic_cast<EventFrame*>(frame);
        ASSERT_NE(event, nullptr);
        // Stores the head's position at the time of the call, not the event's own frame index, so
        // an event passed in a long step is listed under the frame the step reached.
        events.emplace_back(event->getEvent(), action->getCurrentFrame());
    });
    using Events = std::vector<std::pair<std::string, int>>;

    struct Case {
        float speed;
        Events expected;
    };
    // At four frames a step the head jumps from 28 to 32 and still passes the event at 30.
    for (const Case& c :
         {Case{1.f, Events{{"step", 8}, {"land", 30}}}, Case{4.f, Events{{"step", 8}, {"land", 32}}}}) {
        events.clear();
        action->setTimeSpeed(c.speed);
        action->gotoFrameAndPlay(0, 40, false);
        // Sixty steps run past the end at either speed, which also checks that a finished play
        // fires nothing more. Starting again from 0 lets the same events fire for the next speed.
        for (int i = 0; i < 60; ++i) action->step(kFrame);
        EXPECT_EQ(events, c.expected) << "speed " << c.speed;
    }

    // Being sent exactly to an event's frame counts; landing after it does not.
    events.clear();
    // Frame 9 lies just after the event at 8 and must stay silent; the jump back to 8 then lands
    // on it and fires it once.
    action->gotoFrameAndPause(9);
    action->gotoFrameAndPause(8);
    EXPECT_EQ(events, (Events{{"step", 8}}));
}

TEST_F(FrameKindsTest, InnerActionFramesCarryTheirValuesIntoClones) {
    const auto& timelines = action->getTimelinesByActionTag(3);
    ASSERT_EQ(timelines.size(), 1u);
    ASSERT_EQ(timelines[0]->getFrames().size(), 1u);
    auto* inner = dynamic_cast<InnerActionFrame*>(timelines[0]->getFrames()[0]);
    ASSERT_NE(inner, nullptr);
    // The start and end indices are set here; the other values expected of the copy come from the
    // fixture.
    inner->setStartFrameIndex(2);
    inner->setEndFrameIndex(9);

    auto* copy = dynamic_cast<InnerActionFrame*>(inner->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getFrameIndex(), 10);
    EXPECT_EQ(copy->getInnerActionType(), InnerActionFrame::NoLoopAction);
    EXPECT_EQ(copy->getSingleFrameIndex(), 4);
    EXPECT_EQ(copy->getStartFrameIndex(), 2);
    EXPECT_EQ(copy->getEndFrameIndex(), 9);
    EXPECT_TRUE(copy->isEnterWithName());
    EXPECT_EQ(copy->getAnimationName(), "spin");
    EXPECT_EQ(copy->getNode(), nullptr);
}

TEST_F(FrameKindsTest, ClonesAnimateTheirOwnNodesIndependently) {
    // Puts the hero in the look of frame 0, so that the check further down can tell whether
    // playing a clone touched the template's node.
    action->gotoFrameAndPause(0);
    Node* left = Node::create();
    Node* right = Node::create();
    ActionTimeline* a = action->clone();
    ActionTimeline* b = action->clone();
    ASSERT_TRUE(a && b);
    // A clone is bound to nothing until told.
    for (Timeline* t : a->getTimelines()) EXPECT_EQ(t->getNode(), nullptr);
    bind(a, kHeroTag, left);
    bind(b, kHeroTag, right);

    int aEnds = 0, bEnds = 0;
    a->setLastFrameCallFunc([&] { ++aEnds; });
    b->setLastFrameCallFunc([&] { ++bEnds; });
    ASSERT_TRUE(a->play("in", false));
    // Starts at frame 20 without passing the frames before it, so the right node must get its full
    // state from that one jump and the steps after it.
    ASSERT_TRUE(b->play("out", true));
    for (int i = 0; i < 10; ++i) {
        a->step(kFrame);
        b->step(kFrame);
    }
    expectLook(left, kLooks[2], "clone a at");   // frame 10
    expectLook(right, kLooks[6], "clone b at");  // frame 30
    expectLook(hero, kLooks[0], "template at");  // untouched

    // a ends once, b once per turn of 20 frames.
    for (int i = 0; i < 30; ++i) {
        a->step(kFrame);
        b->step(kFrame);
    }
    EXPECT_EQ(aEnds, 1);
    EXPECT_EQ(bEnds, 2);
    EXPECT_TRUE(a->isDone());
    EXPECT_FALSE(b->isDone());
    expectLook(left, kLooks[4], "clone a at");  // stays at its end, frame 20
}

}  // namespace
