#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "LayoutStage.h"
#include "framework/layout/RZActionTimeline.h"
#include "timeline/AlphaFrame.h"
#include "timeline/EventFrame.h"
#include "timeline/PositionFrame.h"
#include "timeline/Timeline.h"

namespace {

int timelinesOfTag(RZActionTimeline* t, int tag) {
    return static_cast<int>(t->getTimelinesByActionTag(tag).size());
}

timeline::Timeline* firstTimeline(RZActionTimeline* t, int tag) {
    const auto& list = t->getTimelinesByActionTag(tag);
    return list.empty() ? nullptr : list.front();
}

}  // namespace

using LayoutTimeline = LayoutStage;

TEST_F(LayoutTimeline, NamedAnimationPlaysOnACloneFrameByFrame) {
    auto* layer = show(RZLayerJson::create("screen_2x.json"));
    ASSERT_NE(layer, nullptr);
    RZActionTimeline* layoutTimeline = layer->getActionTimeline();
    ASSERT_NE(layoutTimeline, nullptr);
    EXPECT_EQ(layoutTimeline->getTag(), RZActionTimeline::kActionTag);
    RZSprite* sun = layer->getSubSprite("sun");

    int calls = 0;
    int lastFrames = 0;
    RZActionTimeline* seen = nullptr;
    RZActionTimeline* clone = layer->playAnimation("open", false, false, nullptr, [&](RZActionTimeline* t) {
        ++calls;
        seen = t;
        t->setLastFrameCallFunc([&] { ++lastFrames; });
    });
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, layoutTimeline);
    EXPECT_EQ(seen, clone);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(clone->getTag(), RZActionTimeline::kActionTag);
    EXPECT_EQ(layer->getActionByTag(RZActionTimeline::kActionTag), clone);

    // Position key frames 10 at frame 0 and 40 at frame 30: one unit per frame.
    std::vector<float> xs;
    for (int i = 0; i < 31; ++i) {
        xs.push_back(sun->getPositionX());
        stepFrames(1);
    }
    EXPECT_FLOAT_EQ(xs.front(), 10.f);
    for (size_t i = 1; i < xs.size(); ++i) EXPECT_GE(xs[i], xs[i - 1]) << i;
    EXPECT_NEAR(xs[15], 25.f, 1.01f);
    EXPECT_FLOAT_EQ(sun->getPositionX(), 40.f);
    stepFrames(3);
    EXPECT_EQ(lastFrames, 1);
    // Done: the action manager has let go of it; the template stays with the layer.
    EXPECT_EQ(layer->getActionByTag(RZActionTimeline::kActionTag), nullptr);
    EXPECT_EQ(layer->getActionTimeline(), layoutTimeline);
}

TEST_F(LayoutTimeline, LoopingClonesRunUntilStopped) {
    auto* layer = show(RZLayerJson::create("screen_2x.json"));
    ASSERT_NE(layer, nullptr);
    RZActionTimeline* looping = layer->playAnimation("open", false, true, nullptr, nullptr);
    RZActionTimeline* once = layer->playAnimation("close", false, false, nullptr, nullptr);
    ASSERT_TRUE(looping && once);
    stepFrames(120);
    EXPECT_FALSE(looping->isDone());
    EXPECT_EQ(layer->getActionByTag(RZActionTimeline::kActionTag), looping);
    layer->stopAllAnimation();
    EXPECT_EQ(layer->getActionByTag(RZActionTimeline::kActionTag), nullptr);

    // Stop others ends the clones already running on the layer.
    layer->playAnimation("open", false, true, nullptr, nullptr);
    RZActionTimeline* only = layer->playAnimation("close", true, true, nullptr, nullptr);
    EXPECT_EQ(layer->getActionByTag(RZActionTimeline::kActionTag), only);
    EXPECT_EQ(layer->getNumberOfRunningActions(), 1);
}

TEST_F(LayoutTimeline, DurationsFollowTheRangeAndTheSpeed) {
    auto* layer = RZLayerJson::create("screen_2x.json");
    ASSERT_NE(layer, nullptr);
    struct Case {
        const char* name;
        float seconds;
    } cases[] = {{"open", 0.5f}, {"mid", 1.0f}, {nullptr, 1.0f}, {"", 1.0f}, {"unknown", 0.f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(layer->getAnimationDuration(c.name), c.seconds) << (c.name ? c.name : "null");
    layer->getActionTimeline()->setTimeSpeed(2.f);
    EXPECT_FLOAT_EQ(layer->getAnimationDuration("mid"), 0.5f);

    // A layout without an animation plays nothing.
    auto* still = RZLayerJson::create("loop_self.json");
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->getActionTimeline(), nullptr);
    EXPECT_EQ(still->playAnimation("open", true, false, nullptr, nullptr), nullptr);
    EXPECT_EQ(still->playAllAnimation(true, false, nullptr, nullptr), nullptr);
    EXPECT_FLOAT_EQ(still->getAnimationDuration("open"), 0.f);
}

TEST_F(LayoutTimeline, OnlyVariantsLeaveUnanimatedNodesAlone) {
    auto* layer = show(RZLayerJson::create("screen_2x.json"));
    ASSERT_NE(layer, nullptr);
    RZSprite* sun = layer->getSubSprite("sun");

    // "late" is frames 30 to 60: the sun's alpha frames (0 and 20) are outside it.
    RZActionTimeline* only = layer->playAnimationOnly("late", false, false, nullptr, nullptr);
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(timelinesOfTag(only, 5), 1);  // position stays, alpha is gone
    ASSERT_NE(firstTimeline(only, 6), nullptr);
    // Frames kept as they are: 0 and 40 (the one at 70, past the 60 frames, was left out when read).
    EXPECT_EQ(firstTimeline(only, 6)->getFrames().size(), 2u);
    EXPECT_EQ(timelinesOfTag(only, 8), 1);  // the event at 45 is inside
    layer->stopAllAnimation();

    sun->setOpacity(77);
    RZActionTimeline* framesOnly = layer->playAnimationFramesOnly("late", false, false, nullptr, nullptr);
    ASSERT_NE(framesOnly, nullptr);
    timeline::Timeline* scale = firstTimeline(framesOnly, 6);
    ASSERT_NE(scale, nullptr);
    ASSERT_EQ(scale->getFrames().size(), 1u);  // 0 dropped, 40 kept
    EXPECT_EQ(scale->getFrames().front()->getFrameIndex(), 40);
    stepFrames(40);
    EXPECT_EQ(sun->getOpacity(), 77);

    // An unknown name removes nothing.
    RZActionTimeline* unknown = layer->playAnimationOnly("unknown", true, false, nullptr, nullptr);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->getTimelines().size(), layer->getActionTimeline()->getTimelines().size());
}

TEST_F(LayoutTimeline, TimelinesBindByTagButNeverInsideANestedLayout) {
    auto* layer = show(RZLayerJson::create("screen_2x.json"));
    ASSERT_NE(layer, nullptr);
    RZLayerJson* card = layer->getSubLayerJson("card");
    ASSERT_NE(card, nullptr);
    RZActionTimeline* clone = layer->playAnimation("open", false, false, nullptr, nullptr);
    ASSERT_NE(clone, nullptr);
    for (timeline::Timeline* t : clone->getTimelinesByActionTag(7)) EXPECT_EQ(t->getNode(), card);
    // The nested layout's own template binds its own tag-7 node.
    EXPECT_EQ(firstTimeline(card->getActionTimeline(), 7)->getNode(), card->getSubNode("card_icon"));

    // Two nodes with one tag: the later one in walking order is animated; engine nodes carry the
    // tag in their user data.
    auto* tags = show(RZLayerJson::create("tags_2x.json"));
    ASSERT_NE(tags, nullptr);
    RZActionTimeline* move = tags->playAnimation("move", false, false, nullptr, nullptr);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(firstTimeline(move, 5)->getNode(), tags->getSubNode("second"));
    EXPECT_EQ(firstTimeline(move, 6)->getNode(), tags->getSubNode("plain"));
    EXPECT_EQ(tags->getSubNode("plain")->getOpacity(), 100);
}

TEST_F(LayoutTimeline, InnerActionFramePlaysTheNestedAnimationCutToTheOuterEnd) {
    auto* layer = show(RZLayerJson::create("screen_2x.json"));
    ASSERT_NE(layer, nullptr);
    RZLayerJson* card = layer->getSubLayerJson("card");
    engine::Node* icon = card->getSubNode("card_icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_FLOAT_EQ(icon->getPositionX(), 0.f);

    std::vector<std::string> events;
    layer->playAnimation("close", false, false, nullptr, [&](RZActionTimeline* t) {
        t->setFrameEventCallFunc(
            [&](timeline::Frame* f) { events.push_back(static_cast<timeline::EventFrame*>(f)->getEvent()); });
    });
    stepFrames(19);
    EXPECT_EQ(card->getActionByTag(RZActionTimeline::kActionTag), nullptr);
    EXPECT_EQ(events, std::vector<std::string>{"ping"});
    stepFrames(2);  // frame 50 is entered
    auto* inner = dynamic_cast<RZActionTimeline*>(card->getActionByTag(RZActionTimeline::kActionTag));
    ASSERT_NE(inner, nullptr);
    // "spin" is frames 0 to 30, but only 10 frames of the outer timeline are left.
    EXPECT_EQ(inner->getStartFrame(), 0);
    EXPECT_EQ(inner->getEndFrame(), 10);
    stepFrames(30);
    EXPECT_FLOAT_EQ(icon->getPositionX(), 10.f);
}

TEST_F(LayoutTimeline, RelativePlayMovesPositionFramesByTheTarget) {
    auto* layer = show(RZLayerJson::create("tags_2x.json"));
    ASSERT_NE(layer, nullptr);
    engine::Node* target = engine::Node::create();
    target->setPosition(200.f, 100.f);
    scene->addChild(target);
    RZActionTimeline* clone = layer->playAnimationRelative(target, "move", true, false, nullptr);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getAnimationTarget(), target);
    EXPECT_EQ(target->getPosition(), engine::Vec2(210.f, 100.f));
    stepFrames(31);
    EXPECT_EQ(target->getPosition(), engine::Vec2(240.f, 100.f));
    // The layout's own nodes and its template are untouched.
    EXPECT_EQ(layer->getSubNode("second")->getPosition(), engine::Vec2(10.f, 0.f));
    auto* position =
        static_cast<timeline::PositionFrame*>(firstTimeline(layer->getActionTimeline(), 5)->getFrames()[0]);
    EXPECT_EQ(position->getPosition(), engine::Vec2(10.f, 0.f));
    EXPECT_EQ(layer->playAnimationRelative(nullptr, "move", true, false, nullptr), nullptr);
}

TEST_F(LayoutTimeline, PositionKeyFrameEdits) {
    auto* layer = RZLayerJson::create("tags_2x.json");
    ASSERT_NE(layer, nullptr);
    RZActionTimeline* t = layer->getActionTimeline()->clone();
    ASSERT_NE(t, nullptr);
    t->gotoFrame(layer, 0);
    auto frames = [&] {
        std::vector<engine::Vec2> out;
        for (timeline::Frame* f : firstTimeline(t, 5)->getFrames()) {
            out.push_back(static_cast<timeline::PositionFrame*>(f)->getPosition());
        }
        return out;
    };
    t->setPositionFrameOffset(engine::Vec2(1.f, 2.f));
    EXPECT_EQ(frames(), (std::vector<engine::Vec2>{{11.f, 2.f}, {41.f, 2.f}}));
    t->setPositionFrameOffset("first", engine::Vec2(5.f, 5.f));  // bound to "second": unchanged
    EXPECT_EQ(frames()[0], engine::Vec2(11.f, 2.f));
    t->setPositionFrameOffset("second", engine::Vec2(5.f, 5.f));
    EXPECT_EQ(frames()[0], engine::Vec2(16.f, 7.f));
    t->setKeyframePosition(1, engine::Vec2(3.f, 3.f));
    EXPECT_EQ(frames()[1], engine::Vec2(3.f, 3.f));
    t->setLastKeyframePosition(engine::Vec2(4.f, 4.f));
    EXPECT_EQ(frames()[1], engine::Vec2(4.f, 4.f));
    layer->getSubNode("second")->setPosition(7.f, 8.f);
    t->setFirstKeyframePosition();
    EXPECT_EQ(frames()[0], engine::Vec2(7.f, 8.f));
}

// ---- First-generation animations -------------------------------------------------------------------

TEST_F(LayoutTimeline, FirstGenerationAnimationsStepByFrameIdAndUnitTime) {
    auto* layer = show(RZLayerJson1x::create("screen_1x.json"));
    ASSERT_NE(layer, nullptr);
    RZSprite* bubble = layer->getSubSprite("bubble");
    ASSERT_NE(bubble, nullptr);

    // frameid 4 then 10 at 0.05 s: 0.2 s to the first frame, 0.3 s to the second.
    EXPECT_FLOAT_EQ(layer->getAnimationDuration("wave"), 0.5f);
    EXPECT_FALSE(layer->isAnimationLoop("wave"));
    // The later "spring" replaced the looping one.
    EXPECT_FLOAT_EQ(layer->getAnimationDuration("spring"), 2.0f);
    EXPECT_FALSE(layer->isAnimationLoop("spring"));
    EXPECT_FLOAT_EQ(layer->getAnimationDuration("unknown"), 0.f);
    EXPECT_FLOAT_EQ(layer->getAnimationDuration(nullptr), 0.f);
    EXPECT_EQ(layer->getAnimations().at("wave")->nodes.size(), 1u);  // "nobody" is no node

    EXPECT_EQ(layer->playAnimation("wave", false, false, nullptr, nullptr), nullptr);
    EXPECT_TRUE(layer->isAnimationPlaying("wave"));
    stepFrames(12);
    EXPECT_NEAR(bubble->getPositionX(), 110.f, 0.01f);
    stepFrames(9);
    EXPECT_NEAR(bubble->getPositionX(), 140.f, 3.4f);  // linear: half-way, give or take the first frame
    stepFrames(12);
    EXPECT_FLOAT_EQ(bubble->getPositionX(), 170.f);
    EXPECT_FALSE(layer->isAnimationPlaying("wave"));

    // Back-out overshoots on the way: past 3 at half time of a 1 -> 3 scale over 2 s.
    RZButton* ok = layer->getSubButton("ok");
    layer->playAnimation("spring", true, false, nullptr, nullptr);
    stepFrames(61);
    EXPECT_GT(ok->getScaleX(), 3.f);
    layer->stopAnimation("spring");
    EXPECT_FALSE(layer->isAnimationPlaying("spring"));

    // Unknown names do nothing.
    layer->playAnimation("unknown", true, false, nullptr, nullptr);
    layer->stopAnimation("unknown");
    EXPECT_FALSE(layer->isAnimationPlaying("unknown"));

    layer->playAllAnimation(false, true, nullptr, nullptr);
    EXPECT_TRUE(layer->isAnimationPlaying("wave"));
    EXPECT_TRUE(layer->isAnimationPlaying("spring"));
    layer->stopAllAnimation();
    EXPECT_FALSE(layer->isAnimationPlaying("wave"));
    EXPECT_FALSE(layer->isAnimationPlaying("spring"));

    // A node the screen took out of the layout can still be named by an animation.
    layer->removeSubNode("bubble", true);
    stepFrames(1);
    layer->playAnimation("wave", true, false, nullptr, nullptr);
    stepFrames(40);
    layer->stopAnimation("wave");
    EXPECT_EQ(bubble->getParent(), nullptr);                  // still alive: the animation holds it
    EXPECT_EQ(kindOf(layer->getSubNode("bubble")), "layer");  // the other "bubble" is found now
}

// A looping outer animation enters its inner-action key frame once per turn; each entry takes over
// the nested layout's timeline rather than piling another clone on top of the earlier ones.
TEST_F(LayoutTimeline, InnerActionFramesTakeOverTheNestedTimelineEachTurn) {
    for (const char* type : {"LoopAction", "SingleFrame", "NoLoopAction"}) {
        SCOPED_TRACE(type);
        std::ofstream(dir + "pile_2x.json") << R"({"Content": {"Content": {
          "ObjectData": {"ctype": "LayerObjectData", "Name": "root", "Children": [
            {"ctype": "ProjectNodeObjectData", "Name": "card", "ActionTag": 7,
             "FileData": {"Type": "Normal", "Path": "card_2x.json"}}]},
          "Animation": {"Duration": 20, "Timelines": [
            {"ActionTag": 7, "Property": "ActionValue", "Frames": [
              {"FrameIndex": 10, "InnerActionType": ")"
                                            << type << R"(", "SingleFrameIndex": 5,
               "CurrentAniamtionName": "spin"}]}]},
          "AnimationList": [{"Name": "idle", "StartIndex": 0, "EndIndex": 20}]}}})";
        auto* layer = show(RZLayerJson::create("pile_2x.json"));
        ASSERT_NE(layer, nullptr);
        RZLayerJson* card = layer->getSubLayerJson("card");
        ASSERT_NE(card, nullptr);
        layer->playAnimation("idle", false, true, nullptr, nullptr);
        for (int turn = 0; turn < 4; ++turn) {
            stepFrames(20);
            EXPECT_LE(card->getNumberOfRunningActions(), 1) << "turn " << turn;
        }
        layer->removeFromParent();
    }
}
