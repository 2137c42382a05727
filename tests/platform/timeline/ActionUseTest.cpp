// The action timeline seen through the engine's action interface, as the action manager and the
// layout layer's own timeline class see it.
#include <gtest/gtest.h>

#include <string>

#include "TimelineFixture.h"
#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/node/Node.h"
#include "timeline/ActionTimeline.h"
#include "timeline/Timeline.h"

using engine::Action;
using engine::Node;
using timeline::ActionTimeline;
using timeline::Timeline;

namespace {

// Drives an action timeline as an action: a template is cloned, started on a layer node, told to
// play a named range and then stepped, by hand in one test and by the action manager in the
// managed ones. Starting binds the timelines to the layer's children, so it comes before play,
// which applies the range's first frame to whatever is bound. At normal speed a step of kFrame
// moves the head one frame.
constexpr float kFrame = 1.f / 60.f;

std::string fixturePath() {
    return std::string(MIREL_FIXTURES_DIR) + "/timeline/every_frame_kind.json";
}

// Binds each timeline to the child whose tag is the timeline's action tag, the way a layout layer's
// timeline binds by its own per-node tags when it starts.
class TagBoundTimeline : public ActionTimeline {
public:
    static TagBoundTimeline* create() {
        auto* t = new TagBoundTimeline();
        t->init();
        t->autorelease();
        return t;
    }
    // The base start comes first, as it records the target. A timeline whose tag matches no child
    // keeps the node it had, which for a fresh clone is none.
    void startWithTarget(Node* target) override {
        ActionTimeline::startWithTarget(target);
        for (Timeline* t : getTimelines()) {
            if (Node* child = target->getChildByTag(t->getActionTag())) t->setNode(child);
        }
    }
    // Overridden so that a copy is again of this type and binds itself when started. Timelines are
    // cloned, not shared, because each holds a single node and every copy animates its own. The
    // target, the play position and the last-frame callback are not carried over.
    TagBoundTimeline* clone() const override {
        TagBoundTimeline* copy = create();
        copy->setDuration(getDuration());
        copy->setTimeSpeed(getTimeSpeed());
        for (const auto& entry : getAnimationInfos()) copy->addAnimationInfo(entry.second);
        for (Timeline* t : getTimelines()) copy->addTimeline(t->clone());
        return copy;
    }
};

class ActionUseTest : public ::testing::Test {
protected:
    void TearDown() override { engine::AutoreleasePool::getInstance()->clear(); }
};

TEST_F(ActionUseTest, StartedAndSteppedAsAnActionItPlaysAndReportsDone) {
    ActionTimeline* loaded = TimelineFixture::load(fixturePath());
    ASSERT_NE(loaded, nullptr);
    // The loader returns an ActionTimeline, so its duration, ranges and cloned timelines are
    // copied into a type that binds by tag.
    TagBoundTimeline* tmpl = TagBoundTimeline::create();
    tmpl->setDuration(loaded->getDuration());
    for (const auto& entry : loaded->getAnimationInfos()) tmpl->addAnimationInfo(entry.second);
    for (Timeline* t : loaded->getTimelines()) tmpl->addTimeline(t->clone());

    Node* layer = Node::create();
    Node* hero = Node::create();
    layer->addChild(hero, 0, 1);

    Action* action = tmpl->clone();
    auto* played = dynamic_cast<TagBoundTimeline*>(action);
    ASSERT_NE(played, nullptr);
    action->startWithTarget(layer);
    EXPECT_EQ(action->getTarget(), layer);
    ASSERT_EQ(played->getTimelinesByActionTag(1).front()->getNode(), hero);

    int ends = 0;
    played->setLastFrameCallFunc([&] { ++ends; });
    ASSERT_TRUE(played->play("out", false));
    int steps = 0;
    // The limit of 100 makes a play that never ends fail the step count below instead of hanging
    // the test.
    while (!action->isDone() && steps < 100) {
        action->step(kFrame);
        ++steps;
    }
    // The range runs from frame 20 to 40 and play has already applied frame 20, so the twentieth
    // step lands on 40.
    EXPECT_EQ(steps, 20);
    EXPECT_EQ(ends, 1);
    EXPECT_FLOAT_EQ(hero->getPositionY(), 60.f);
    EXPECT_EQ(hero->getOpacity(), 0);
    // The template was never bound or moved.
    EXPECT_EQ(tmpl->getTimelines().front()->getNode(), nullptr);
    EXPECT_EQ(tmpl->getCurrentFrame(), 0);
}

class ManagedTest : public ActionUseTest {
protected:
    // The layer and the template are retained because frames() clears the autorelease pool between
    // updates; hero lives on as the layer's child. The layer is entered here because actions on a
    // node that is off stage do not advance.
    void SetUp() override {
        engine::Director::getInstance()->resetForTests();
        layer = Node::create();
        layer->retain();
        layer->onEnter();
        hero = Node::create();
        layer->addChild(hero, 0, 1);
        ActionTimeline* loaded = TimelineFixture::load(fixturePath());
        ASSERT_NE(loaded, nullptr);
        tmpl = TagBoundTimeline::create();
        tmpl->retain();
        tmpl->setDuration(loaded->getDuration());
        for (const auto& entry : loaded->getAnimationInfos()) tmpl->addAnimationInfo(entry.second);
        for (Timeline* t : loaded->getTimelines()) tmpl->addTimeline(t->clone());
    }
    void TearDown() override {
        tmpl->release();
        layer->onExit();
        layer->cleanup();
        layer->release();
        engine::Director::getInstance()->resetForTests();
        ActionUseTest::TearDown();
    }
    // Clearing the pool after each update means a clone from start() survives only while the
    // action manager holds it.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine::Director::getInstance()->getActionManager()->update(kFrame);
            engine::AutoreleasePool::getInstance()->clear();
        }
    }
    // Use the returned pointer before the next call of frames(): it is not retained for the
    // caller, and the manager lets go of a play that has ended.
    ActionTimeline* start(const char* name, bool loop) {
        ActionTimeline* played = tmpl->clone();
        played->setTag(32019);
        layer->runAction(played);
        played->play(name, loop);
        return played;
    }

    Node* layer = nullptr;
    Node* hero = nullptr;
    TagBoundTimeline* tmpl = nullptr;
};

TEST_F(ManagedTest, TheActionManagerRetiresAPlayThatEndsAndKeepsALoopUntilStopped) {
    int ends = 0;
    start("in", false)->setLastFrameCallFunc([&] { ++ends; });
    // The range has 20 steps, so after 19 the action must still be registered; the next one ends
    // and removes it.
    frames(19);
    EXPECT_NE(layer->getActionByTag(32019), nullptr);
    frames(1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(layer->getActionByTag(32019), nullptr);
    EXPECT_FLOAT_EQ(hero->getPositionX(), 100.f);
    frames(30);
    EXPECT_EQ(ends, 1);

    int turns = 0;
    start("out", true)->setLastFrameCallFunc([&] { ++turns; });
    // A turn from 20 to 40 takes 20 steps, so 60 updates make three turns.
    frames(60);
    EXPECT_EQ(turns, 3);
    ASSERT_NE(layer->getActionByTag(32019), nullptr);
    // Off stage the play waits.
    layer->onExit();
    // Had the play gone on, these 40 updates would have added two more turns.
    frames(40);
    EXPECT_EQ(turns, 3);
    layer->onEnter();
    layer->stopActionByTag(32019);
    EXPECT_EQ(layer->getActionByTag(32019), nullptr);
    frames(40);
    EXPECT_EQ(turns, 3);
}

TEST_F(ActionUseTest, ABoundNodeStaysAliveWhileATimelineHoldsIt) {
    Timeline* t = Timeline::create();
    Node* node = Node::create();
    t->setNode(node);
    // One reference is from create(), still owed to the pool, and the other is the timeline's own.
    EXPECT_EQ(node->getReferenceCount(), 2u);
    t->setNode(nullptr);
    EXPECT_EQ(node->getReferenceCount(), 1u);
}

}  // namespace
