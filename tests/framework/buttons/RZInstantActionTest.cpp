/*
 * Runs small actions on real nodes and looks at what they leave behind. The first test takes a
 * table of cases, each of which builds an action around a second node, wraps it in a sequence,
 * runs a clone on a target for one frame and then checks both nodes. It goes on to an action that
 * must keep its node alive and to a target that takes no tag. The second test checks the range,
 * grid and redrawing of random delays, and that such a delay is waited out. Time passes only
 * through frames(), and scene is the stage the nodes are added to.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/actions/CallFunc.h"
#include "engine/actions/Sequence.h"
#include "engine/node/Node.h"
#include "framework/actions/RZActionDelayTimeRandom.h"
#include "framework/actions/RZActionHide.h"
#include "framework/actions/RZActionSetUserTag.h"
#include "framework/actions/RZActionSetZOrder.h"
#include "framework/actions/RZActionShow.h"
#include "framework/actions/RZActionStopEffect.h"
#include "framework/buttons/RZEffectPlayer.h"
#include "framework/layers/RZLayer.h"
#include "platform/engine/StageFixture.h"

using engine::Node;

namespace {

class RZInstantActionTest : public StageFixture {};

TEST_F(RZInstantActionTest, EachActionChangesWhatItNames) {
    frames(1);  // the scene goes on stage
    std::vector<unsigned> stopped;
    RZEffectPlayer::setStopFunction([&](unsigned id) { stopped.push_back(id); });
    // make gets the second node, prepares it and returns the action; check runs after the frame.
    // Keeping target and other apart is what tells an action on a given node from one on its
    // target.
    struct Case {
        const char* what;
        std::function<engine::FiniteTimeAction*(Node* other)> make;
        std::function<void(Node* target, Node* other)> check;
    };
    const Case cases[] = {
        {"show makes the given node visible, not the target",
         [](Node* other) {
             other->setVisible(false);
             return RZActionShow::create(other);
         },
         [](Node* target, Node* other) {
             EXPECT_TRUE(other->isVisible());
             EXPECT_FALSE(target->isVisible());
         }},
        {"hide makes the given node invisible, not the target",
         [](Node* other) {
             other->setVisible(true);
             return RZActionHide::create(other);
         },
         [](Node* target, Node* other) {
             EXPECT_FALSE(other->isVisible());
             EXPECT_FALSE(target->isVisible());
         }},
        {"z-order of the target", [](Node*) { return RZActionSetZOrder::create(42); },
         [](Node* target, Node*) { EXPECT_EQ(target->getLocalZOrder(), 42); }},
        {"user tag of a framework target", [](Node*) { return RZActionSetUserTag::create(2.5f); },
         [](Node* target, Node*) { EXPECT_FLOAT_EQ(dynamic_cast<RZBase*>(target)->getUserTag(), 2.5f); }},
        {"stop effect", [](Node*) { return RZActionStopEffect::create(17); },
         [&](Node*, Node*) { EXPECT_EQ(stopped, std::vector<unsigned>{17}); }},
    };
    for (const Case& c : cases) {
        RZLayer* target = RZLayer::create();
        // Hidden from the start, so a show action that touched its target instead of the given
        // node would be caught.
        target->setVisible(false);
        Node* other = Node::create();
        scene->addChild(target);
        scene->addChild(other);
        // Inside a sequence that is cloned and reversed first: neither may come back empty.
        auto* sequence = engine::Sequence::create(c.make(other), engine::CallFunc::create([] {}));
        ASSERT_NE(sequence->clone(), nullptr) << c.what;
        ASSERT_NE(sequence->reverse(), nullptr) << c.what;
        // A clone runs rather than the original, so the checks also prove that cloning carries the
        // argument over, be it the node, 42, 2.5 or 17.
        target->runAction(sequence->clone());
        frames(1);
        c.check(target, other);
        target->removeFromParent();
        other->removeFromParent();
    }
    // The recorder holds a reference to the local vector, so it is taken out of the static player
    // before the vector goes away.
    RZEffectPlayer::setStopFunction(nullptr);

    // The node to show is held by the action: one that left the stage and was let go by everyone
    // else before the action ran is still there to be shown (the sanitizer run catches the other way).
    Node* orphan = Node::create();
    orphan->setVisible(false);
    scene->addChild(orphan);
    RZActionShow* show = RZActionShow::create(orphan);
    // The action is in the autorelease pool as well, and without this reference it would go in the
    // next frame, before it is run.
    show->retain();
    orphan->removeFromParent();
    frames(1);  // the pool lets go of its reference
    RZLayer* runner = RZLayer::create();
    scene->addChild(runner);
    runner->runAction(show);
    show->release();
    frames(1);
    runner->removeFromParent();

    // A plain node takes no user tag and is left alone.
    Node* plain = Node::create();
    scene->addChild(plain);
    plain->runAction(RZActionSetUserTag::create(1.f));
    frames(1);
    // The action still has to finish on a target it cannot tag, rather than stay in the running
    // list.
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0);
}

TEST_F(RZInstantActionTest, RandomDelayLengths) {
    EXPECT_FLOAT_EQ(RZActionDelayTimeRandom::create(1.f, 1.f)->getDuration(), 1.f);
    EXPECT_FLOAT_EQ(RZActionDelayTimeRandom::create(0.7f, 0.2f)->getDuration(), 0.7f) << "a reversed range";
    std::set<float> seen;
    for (int i = 0; i < 200; ++i) {
        const float d = RZActionDelayTimeRandom::create(0.f, 0.5f)->getDuration();
        EXPECT_GE(d, 0.f);
        EXPECT_LT(d, 0.5f);
        // A draw of 0.1234 gives 1234 here, while one off the grid such as 0.12345 gives 1234.5
        // and fails. The tolerance of 0.01 only absorbs float rounding.
        const float steps = d * 10000.f;
        EXPECT_NEAR(steps, std::round(steps), 0.01f) << d << " is a whole number of 0.0001 s";
        seen.insert(d);
    }
    // The grid has 5000 lengths below 0.5, so a few of the 200 draws may coincide, and the bound
    // leaves room for that.
    EXPECT_GT(seen.size(), 100u) << "lengths vary";

    // Drawn again at every start, and waited out in full.
    Node* node = Node::create();
    scene->addChild(node);
    RZActionDelayTimeRandom* delay = RZActionDelayTimeRandom::create(0.f, 0.5f);
    std::set<float> starts;
    for (int i = 0; i < 20; ++i) {
        // Started by hand, without running, so that one and the same action is started twenty
        // times.
        delay->startWithTarget(node);
        starts.insert(delay->getDuration());
    }
    EXPECT_GT(starts.size(), 1u);
    bool done = false;
    // Equal bounds make the length a known half second. At 60 frames a second that is 30 frames,
    // which the checks after 29 and after 33 enclose.
    node->runAction(engine::Sequence::create(RZActionDelayTimeRandom::create(0.5f, 0.5f),
                                             engine::CallFunc::create([&] { done = true; })));
    frames(29);
    EXPECT_FALSE(done);
    frames(4);
    EXPECT_TRUE(done);
}

}  // namespace
