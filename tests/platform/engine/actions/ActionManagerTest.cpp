/*
 * Runs small actions on nodes through the director's action manager and checks who is stepped,
 * when, and what happens if actions or targets come and go in the middle of a pass. The fixture
 * hangs three nodes under a root that it enters by hand, and frames() drives the manager directly,
 * one update and one pool drain per frame. Callbacks made by mark() append their name and frame
 * number to seen, so "call@1" fixes both that a callback ran and when. The expected numbers rest
 * on an interval's first step counting as time zero: a 0.1 s delay ends in its seventh frame.
 */
#include "engine/actions/ActionManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/node/Node.h"

namespace engine {
namespace {

using namespace testing_actions;

class ActionManagerTest : public ::testing::Test {
protected:
    // The root belongs to no scene, so onEnter() is called by hand; without it the nodes below
    // would count as off stage and their actions would wait. The retain keeps the root alive when
    // frames() drains the pool, and the pointers in nodes are borrowed: they hold good as long as
    // the root keeps its children.
    void SetUp() override {
        Director::getInstance()->resetForTests();
        manager = Director::getInstance()->getActionManager();
        root = Node::create();
        root->retain();
        root->onEnter();
        for (Node*& n : nodes) {
            n = Node::create();
            root->addChild(n);
        }
    }
    void TearDown() override {
        root->onExit();
        root->release();
        Director::getInstance()->resetForTests();
    }
    // The number goes up before the update, so callbacks in the first update see frame 1. A test
    // that needs an autoreleased object after this call must have something else holding it.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            ++frame;
            manager->update(kFrame);
            drainPool();
        }
    }
    // The name is copied into the callback, but the frame is read when it runs, so the entry tells
    // the time of the call and not of the creation.
    CallFunc* mark(const std::string& what) {
        return CallFunc::create([this, what] { seen.push_back(what + "@" + std::to_string(frame)); });
    }

    ActionManager* manager = nullptr;
    Node* root = nullptr;
    Node* nodes[3] = {};
    int frame = 0;
    std::vector<std::string> seen;
};

TEST_F(ActionManagerTest, TagsFindAndStopTheRightActions) {
    Node* n = nodes[0];
    Action* a = n->runAction(DelayTime::create(1.f));
    Action* b = n->runAction(DelayTime::create(1.f));
    Action* c = n->runAction(DelayTime::create(1.f));
    Action* other = nodes[1]->runAction(DelayTime::create(1.f));
    a->setTag(6388);
    b->setTag(32019);
    c->setTag(32019);
    other->setTag(32019);
    EXPECT_EQ(n->getActionByTag(6388), a);
    EXPECT_EQ(n->getActionByTag(32019), b);  // the first one with the tag
    EXPECT_EQ(n->getActionByTag(6387), nullptr);
    EXPECT_EQ(n->getActionByTag(Action::INVALID_TAG), nullptr);
    EXPECT_EQ(n->getNumberOfRunningActions(), 3);

    n->stopActionByTag(32019);
    EXPECT_EQ(n->getActionByTag(32019), c);
    // Nothing in this test calls frames(), so the pool has not been drained and b can still be
    // read after its removal.
    EXPECT_EQ(b->getTarget(), nullptr) << "a removed action is stopped";
    // The timeline idiom: stop by tag until none is left.
    int rounds = 0;
    while (n->getActionByTag(32019) && rounds < 10) {
        n->stopActionByTag(32019);
        ++rounds;
    }
    // The single stop above already took b, so one round is left for c. The limit of ten in the
    // loop keeps a failed removal from hanging the test.
    EXPECT_EQ(rounds, 1);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1);
    EXPECT_EQ(nodes[1]->getActionByTag(32019), other) << "other targets keep theirs";

    Action* d = n->runAction(DelayTime::create(1.f));
    Action* e = n->runAction(DelayTime::create(1.f));
    d->setTag(3101);
    e->setTag(3101);
    n->stopAllActionsByTag(3101);
    EXPECT_EQ(n->getActionByTag(3101), nullptr);
    EXPECT_EQ(n->getActionByTag(6388), a);

    n->stopAction(a);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0);
    EXPECT_EQ(n->getActionByTag(6388), nullptr);
}

TEST_F(ActionManagerTest, DoneActionsLeaveAndOthersStay) {
    Node* n = nodes[0];
    // 0.05 s is three frames, and the first step counts no time, so the delay is gone after frame
    // 4. The callback goes in frame 1, and the endless rotation is what remains.
    n->runAction(DelayTime::create(0.05f));
    n->runAction(mark("call"));
    n->runAction(RepeatForever::create(RotateBy::create(1.f, 360.f)));
    EXPECT_EQ(n->getNumberOfRunningActions(), 3);
    frames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"call@1"}));
    EXPECT_EQ(n->getNumberOfRunningActions(), 2);
    frames(3);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1);
    frames(100);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(ActionManagerTest, PausedTargetsStandStill) {
    Node* offStage = Node::create();
    offStage->retain();  // the manager does not keep targets alive
    offStage->runAction(MoveBy::create(0.1f, Vec2(60, 0)));
    frames(10);
    EXPECT_EQ(offStage->getPosition(), Vec2(0, 0)) << "a node off stage waits";
    root->addChild(offStage);
    // The ten frames off stage must not count. Of these four, the first shows the start and three
    // move the node, so 3/6 of 60 gives 30.
    frames(4);
    EXPECT_EQ(offStage->getPosition(), Vec2(30, 0));

    manager->pauseTarget(offStage);
    frames(5);
    EXPECT_EQ(offStage->getPosition(), Vec2(30, 0));
    manager->resumeTarget(offStage);
    // The remaining three frames finish the move exactly, which shows that resuming neither
    // restarts the action nor repeats its zero-time first step.
    frames(3);
    EXPECT_EQ(offStage->getPosition(), Vec2(60, 0));

    // Removed without cleanup, a node keeps its actions paused; back on stage they carry on.
    offStage->runAction(MoveBy::create(0.1f, Vec2(0, 60)));
    frames(4);
    offStage->removeFromParentAndCleanup(false);
    frames(5);
    EXPECT_EQ(offStage->getPosition(), Vec2(60, 30));
    EXPECT_EQ(offStage->getNumberOfRunningActions(), 1);
    root->addChild(offStage);
    frames(3);
    EXPECT_EQ(offStage->getPosition(), Vec2(60, 60));
    offStage->release();
}

TEST_F(ActionManagerTest, ActionsAddedDuringThePassGetTheirFirstStepInIt) {
    // nodes[0] has actions before nodes[1]; nodes[2] has none yet.
    nodes[0]->runAction(DelayTime::create(10.f));
    // The delay ends in frame 7, when the pass has already gone by nodes[0]. The callback adds to
    // a target already stepped, to the one being stepped and to one the manager did not know, and
    // one added action adds another; all five marks must still read 7.
    nodes[1]->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] {
                                             nodes[0]->runAction(mark("earlier target"));
                                             nodes[1]->runAction(mark("same target"));
                                             nodes[2]->runAction(mark("new target"));
                                             nodes[1]->runAction(Sequence::create(
                                                 mark("nested first"), CallFunc::create([this] {
                                                     nodes[0]->runAction(mark("added by an added action"));
                                                 }),
                                                 nullptr));
                                         }),
                                         nullptr));
    frames(7);
    // Sorted because the order among actions added in the same pass is not part of what is
    // checked.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"added by an added action@7", "earlier target@7",
                                              "nested first@7", "new target@7", "same target@7"}));
    frames(1);
    EXPECT_EQ(seen.size(), 5u) << "each ran once";
    EXPECT_EQ(nodes[2]->getNumberOfRunningActions(), 0);
}

TEST_F(ActionManagerTest, ActionsRemovedDuringThePassStopAtOnce) {
    // nodes[0] steps first: its call stops actions that the pass has not reached yet.
    Action* victim = Sequence::create(DelayTime::create(0.1f), mark("victim"), nullptr);
    // All three sequences reach their callback in frame 7, so the marks stay out of seen only if
    // the stops take effect within the pass that is under way.
    nodes[0]->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this, victim] {
                                             nodes[1]->stopAction(victim);
                                             nodes[2]->stopAllActions();
                                         }),
                                         nullptr));
    nodes[1]->runAction(victim);
    nodes[2]->runAction(Sequence::create(DelayTime::create(0.1f), mark("third"), nullptr));
    frames(10);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(nodes[1]->getNumberOfRunningActions(), 0);

    // A callback that clears the whole manager mid-pass.
    nodes[0]->runAction(Sequence::create(DelayTime::create(0.05f),
                                         CallFunc::create([this] { manager->removeAllActions(); }),
                                         mark("after clear"), nullptr));
    nodes[1]->runAction(Sequence::create(DelayTime::create(0.05f), mark("other after clear"), nullptr));
    frames(5);
    EXPECT_TRUE(seen.empty());
    for (Node* n : nodes) EXPECT_EQ(n->getNumberOfRunningActions(), 0);
    // The manager works on afterwards.
    nodes[0]->runAction(mark("later"));
    frames(1);
    // Ten and five frames have gone by before this one, hence 16.
    EXPECT_EQ(seen, (std::vector<std::string>{"later@16"}));
}

TEST_F(ActionManagerTest, TargetsDestroyedDuringThePassAreLeftAlone) {
    // Raises a flag from its destructor, so the test can tell that the node is gone without
    // touching its memory. The flag must be set before the node can die, and must outlive it.
    struct Watched : Node {
        bool* gone = nullptr;
        ~Watched() override { *gone = true; }
    };
    Watched* doomed = nullptr;
    // An earlier target removes it (and so destroys it) in the frame its own call would run.
    nodes[0]->runAction(Sequence::create(
        DelayTime::create(0.1f), CallFunc::create([&] { root->removeChild(doomed, false); }), nullptr));
    bool gone = false;
    // The callback above captured the variable by reference, so it sees this assignment. It had to
    // be queued first for nodes[0] to be stepped ahead of this node.
    doomed = new Watched();
    doomed->gone = &gone;
    root->addChild(doomed);
    doomed->release();  // only its parent holds it
    doomed->runAction(Sequence::create(DelayTime::create(0.1f), mark("doomed"), nullptr));
    doomed->runAction(RepeatForever::create(RotateBy::create(1.f, 90.f)));
    frames(7);
    EXPECT_TRUE(gone);
    EXPECT_TRUE(seen.empty());
    // Further passes would step the destroyed target's entry if it had been left behind.
    frames(3);

    // A node that removes itself from inside its own action is kept alive until its step is over.
    bool selfGone = false;
    auto* self = new Watched();
    self->gone = &selfGone;
    root->addChild(self);
    self->release();
    // The cleanup stops the sequence that is running the callback as well as the second action, so
    // neither mark may appear, although both were due in this same frame.
    self->runAction(Sequence::create(CallFunc::create([&] { self->removeFromParentAndCleanup(true); }),
                                     mark("self after"), nullptr));
    self->runAction(mark("self second"));
    frames(1);
    EXPECT_TRUE(selfGone);
    EXPECT_TRUE(seen.empty()) << ::testing::PrintToString(seen);
}

TEST_F(ActionManagerTest, RefusesNullsAndDoubleRuns) {
    LogSink::setCapture(true);
    manager->addAction(nullptr, nodes[0], false);
    manager->addAction(DelayTime::create(1.f), nullptr, false);
    Action* once = nodes[0]->runAction(RotateBy::create(0.1f, 60.f));
    manager->addAction(once, nodes[0], false);
    // One record for the null action, one for the null target and one for adding an action that is
    // already running.
    EXPECT_EQ(LogSink::takeRecords().size(), 3u);
    LogSink::setCapture(false);
    EXPECT_EQ(nodes[0]->getNumberOfRunningActions(), 1);
    frames(4);
    // Three counted frames of six give half of 60 degrees. Stepped twice a frame, the turn would
    // already have ended at 60.
    EXPECT_FLOAT_EQ(nodes[0]->getRotation(), 30.f) << "stepped once a frame";
    EXPECT_EQ(manager->getActionByTag(1, nullptr), nullptr);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(nullptr), 0);
}

}  // namespace
}  // namespace engine
