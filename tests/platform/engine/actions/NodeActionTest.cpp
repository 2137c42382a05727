/*
 * Drives actions on a real node through the director's action manager and checks the node's state
 * at chosen frames. Tests queue an action with runAction, advance time with the fixture's
 * frames(), then read position, scale, rotation, opacity or parent. An action's first step applies
 * progress 0, so one lasting N frames is finished after N + 1 of them; nearly all the frame counts
 * below follow from that. Values on a last frame are mostly compared exactly, values on the way
 * with a tolerance.
 */
#include <gtest/gtest.h>

#include <functional>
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

// A node on stage under a running root; frames step the director's action manager at 1/60 s and
// drain the pool as the frame loop does.
class NodeAction : public ::testing::Test {
protected:
    void SetUp() override {
        // Start from a fresh director, so that actions left by another test cannot step here.
        Director::getInstance()->resetForTests();
        root = Node::create();
        // frames() drains the pool, so the fixture needs references of its own to both nodes.
        root->retain();
        // The root enters before the child is added, so the node joins a parent that is already
        // running.
        root->onEnter();
        node = Node::create();
        node->retain();
        root->addChild(node);
    }
    void TearDown() override {
        // Gives up the fixture's own reference; the root still holds the node unless a test
        // removed it. The root leaves the stage before its last release, and the director is reset
        // once the nodes are done with.
        node->release();
        root->onExit();
        root->release();
        Director::getInstance()->resetForTests();
    }
    // Advances count frames; zero or a negative count does nothing, which the interval test relies
    // on.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            // Counted before the update, so a callback running in the first frame sees 1.
            ++frame;
            Director::getInstance()->getActionManager()->update(kFrame);
            // Draining after every update exposes an action or node that nothing but the pool was
            // keeping alive.
            drainPool();
        }
    }

    Node* root = nullptr;
    Node* node = nullptr;
    int frame = 0;
};

// Compares within float rounding; it serves for points along the way, where the interpolation may
// not give the exact number.
void expectAt(const Node* n, float x, float y) {
    EXPECT_FLOAT_EQ(n->getPosition().x, x);
    EXPECT_FLOAT_EQ(n->getPosition().y, y);
}

struct IntervalCase {
    const char* name;
    // Sets the start state, after the loop has put the node back to its defaults.
    std::function<void(Node*)> prepare;
    std::function<Action*()> make;
    // This is the duration times 60: 0.5 s gives 30, and an action without duration gives 0.
    int frames;  // frames of dt after the first step
    // Counted like frames, so progress at the check is midFrame / frames; 15 of 30 is halfway.
    int midFrame;
    std::function<void(const Node*)> atMid;
    std::function<void(const Node*)> atEnd;  // exact values
};

// Each row is checked at one point on the way, then once more when done. MoveTo from (10, 20) to
// (100, -50) is at (55, -15) halfway. JumpBy with two hops of height 50 is at a quarter of its
// time in the middle of hop one, so it stands 50 above its straight path: (5 + 30, 5 + 50). At
// half time it has landed between the hops, on the path itself.
TEST_F(NodeAction, IntervalActionsReachExactValuesOnTheirLastFrame) {
    const IntervalCase cases[] = {
        {"MoveTo", [](Node* n) { n->setPosition(10, 20); },
         [] { return MoveTo::create(0.5f, Vec2(100, -50)); }, 30, 15,
         [](const Node* n) { expectAt(n, 55, -15); },
         [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(100, -50)); }},
        {"MoveTo in no time", [](Node* n) { n->setPosition(10, 20); },
         [] { return MoveTo::create(0.f, Vec2(7, 8)); }, 0, 0,
         [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(7, 8)); },
         [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(7, 8)); }},
        {"MoveBy", [](Node* n) { n->setPosition(10, 20); },
         [] { return MoveBy::create(0.25f, Vec2(30, 40)); }, 15, 5,
         [](const Node* n) { expectAt(n, 20, 20 + 40.f / 3); },
         [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(40, 60)); }},
        {"ScaleTo uniform", [](Node*) {}, [] { return ScaleTo::create(0.1f, 2.f); }, 6, 3,
         [](const Node* n) {
             EXPECT_FLOAT_EQ(n->getScaleX(), 1.5f);
             EXPECT_FLOAT_EQ(n->getScaleY(), 1.5f);
         },
         [](const Node* n) {
             EXPECT_EQ(n->getScaleX(), 2.f);
             EXPECT_EQ(n->getScaleY(), 2.f);
         }},
        {"ScaleTo x y", [](Node*) {}, [] { return ScaleTo::create(0.1f, 0.5f, 3.f); }, 6, 3,
         [](const Node* n) {
             // Both axes start at 1 and move separately: halfway to 0.5 is 0.75, halfway to 3 is
             // 2.
             EXPECT_FLOAT_EQ(n->getScaleX(), 0.75f);
             EXPECT_FLOAT_EQ(n->getScaleY(), 2.f);
         },
         [](const Node* n) {
             EXPECT_EQ(n->getScaleX(), 0.5f);
             EXPECT_EQ(n->getScaleY(), 3.f);
         }},
        {"ScaleBy", [](Node* n) { n->setScale(0.5f); }, [] { return ScaleBy::create(0.2f, 3.f); }, 12, 6,
         [](const Node* n) { EXPECT_FLOAT_EQ(n->getScaleX(), 1.f); },
         [](const Node* n) {
             // ScaleBy multiplies the starting scale: 0.5 times 3 is 1.5, which puts the halfway
             // value at 1.
             EXPECT_EQ(n->getScaleX(), 1.5f);
             EXPECT_EQ(n->getScaleY(), 1.5f);
         }},
        {"RotateTo", [](Node*) {}, [] { return RotateTo::create(0.5f, 90.f); }, 30, 15,
         [](const Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), 45.f); },
         [](const Node* n) {
             // A plain rotation has to reach both skew components; if only one arrived, the node
             // would be sheared, not turned.
             EXPECT_EQ(n->getRotationSkewX(), 90.f);
             EXPECT_EQ(n->getRotationSkewY(), 90.f);
         }},
        {"RotateBy several turns", [](Node* n) { n->setRotation(30.f); },
         [] { return RotateBy::create(1.f, 720.f); }, 60, 30,
         [](const Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), 390.f); },
         [](const Node* n) { EXPECT_EQ(n->getRotation(), 750.f); }},
        {"FadeTo", [](Node*) {}, [] { return FadeTo::create(0.5f, 100); }, 30, 15,
         [](const Node* n) { EXPECT_EQ(n->getOpacity(), 178); },  // 177.5 rounds up
         [](const Node* n) { EXPECT_EQ(n->getOpacity(), 100); }},
        {"FadeIn", [](Node* n) { n->setOpacity(0); }, [] { return FadeIn::create(0.2f); }, 12, 3,
         [](const Node* n) { EXPECT_EQ(n->getOpacity(), 64); },  // 63.75
         [](const Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        {"FadeOut", [](Node*) {}, [] { return FadeOut::create(0.2f); }, 12, 6,
         [](const Node* n) { EXPECT_EQ(n->getOpacity(), 128); },
         [](const Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"TintTo", [](Node*) {}, [] { return TintTo::create(0.5f, 0, 128, 255); }, 30, 15,
         [](const Node* n) { EXPECT_EQ(n->getColor(), Color3B(128, 192, 255)); },
         [](const Node* n) { EXPECT_EQ(n->getColor(), Color3B(0, 128, 255)); }},
        {"SkewTo", [](Node*) {}, [] { return SkewTo::create(0.1f, 20.f, -10.f); }, 6, 3,
         [](const Node* n) {
             EXPECT_FLOAT_EQ(n->getSkewX(), 10.f);
             EXPECT_FLOAT_EQ(n->getSkewY(), -5.f);
         },
         [](const Node* n) {
             EXPECT_EQ(n->getSkewX(), 20.f);
             EXPECT_EQ(n->getSkewY(), -10.f);
         }},
        {"JumpBy top of the first hop", [](Node* n) { n->setPosition(5, 5); },
         [] { return JumpBy::create(1.f, Vec2(120, 0), 50.f, 2); }, 60, 15,
         [](const Node* n) { expectAt(n, 35, 55); },
         [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(125, 5)); }},
        {"JumpBy landing between hops", [](Node* n) { n->setPosition(5, 5); },
         [] { return JumpBy::create(1.f, Vec2(120, 30), 50.f, 2); }, 60, 30,
         [](const Node* n) { expectAt(n, 65, 20); },
         [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(125, 35)); }},
        {"BezierTo", [](Node*) {},
         [] {
             // The end point comes first, then the two control points. From (0, 0) at t = 0.5 the
             // weights are 1/8, 3/8, 3/8 and 1/8, so x = 3/8 * 100 + 1/8 * 100 = 50 and y = 3/8 *
             // 100 + 3/8 * 100 = 75.
             return BezierTo::create(0.5f, BezierConfig{Vec2(100, 0), Vec2(0, 100), Vec2(100, 100)});
         },
         30, 15, [](const Node* n) { expectAt(n, 50, 75); },
         [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(100, 0)); }},
        {"eased MoveTo overshoots and lands", [](Node*) {},
         [] { return EaseBackOut::create(MoveTo::create(0.5f, Vec2(100, 0))); }, 30, 24,
         [](const Node* n) { EXPECT_GT(n->getPosition().x, 100.f); },
         [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(100, 0)); }},
    };
    for (const IntervalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Stop first, then reset: an action left over from a failed row would otherwise keep
        // changing the node during the next one.
        node->stopAllActions();
        node->setPosition(0, 0);
        node->setScale(1.f);
        node->setRotation(0.f);
        node->setSkewX(0.f);
        node->setSkewY(0.f);
        node->setOpacity(255);
        node->setColor(Color3B::WHITE);
        c.prepare(node);
        node->runAction(c.make());
        // The extra frame is the first step, which only applies progress 0.
        frames(1 + c.midFrame);
        c.atMid(node);
        // Stops one frame short of the end. For 30 frames with the middle at 15 that is 16 + 14 =
        // 30 updates, or progress 29/30. A row without duration passes -1 here, and no frame runs.
        frames(c.frames - c.midFrame - 1);
        if (c.frames > 0) {
            // Skipped for actions without duration, as they finished in their very first step.
            EXPECT_EQ(node->getNumberOfRunningActions(), 1) << "done a frame early";
            frames(1);
        }
        // Read on the frame that completes the action, so the final value has to be set by that
        // step and not a later one.
        c.atEnd(node);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0) << "not removed when done";
    }
}

TEST_F(NodeAction, RotateToTakesTheShortWayRound) {
    struct Case {
        // The expected mid is counted back from the target: to minus half the turn. For 350 -> 10
        // the turn is +20, so mid is 0 and not 360; for 0 -> 270 it is -90, so mid is 315.
        float from, to, mid;
    };
    // Differences fold into (-180, 180]: a half turn goes clockwise either way.
    const Case cases[] = {{350, 10, 0},    {0, 270, 315},    {10, 190, 100},  {190, 10, -80},
                          {0, -180, -270}, {720, 45, 22.5f}, {-30, 300, 315}, {10, 370, 370}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        EXPECT_GT(RotateTo::shortestTurn(c.from, c.to), -180.f);
        EXPECT_LE(RotateTo::shortestTurn(c.from, c.to), 180.f);
        node->stopAllActions();
        node->setRotation(c.from);
        node->runAction(RotateTo::create(0.5f, c.to));
        // One first step plus 15 of the 30 frames, which is half the turn.
        frames(16);
        EXPECT_NEAR(node->getRotation(), c.mid, 1e-3);
        frames(15);
        // The node ends on the angle as given, without folding: a target of 370 stays 370 and -180
        // stays -180.
        EXPECT_EQ(node->getRotation(), c.to);
    }
    EXPECT_FLOAT_EQ(RotateTo::shortestTurn(0, 270), -90.f);
    EXPECT_FLOAT_EQ(RotateTo::shortestTurn(0, 180), 180.f);
    // -180 lies just outside the half-open range, so it folds to +180, the same turn as for a
    // target of 180.
    EXPECT_FLOAT_EQ(RotateTo::shortestTurn(0, -180), 180.f);
}

TEST_F(NodeAction, InstantActionsAndCallsRunInTheFrameTheSequenceReachesThem) {
    std::vector<std::string> seen;
    auto look = [&](const char* label) {
        // The label is captured by value because it is a parameter of look, gone by the time the
        // callback runs. The rest is captured by reference, and those locals last until the test
        // ends.
        return CallFunc::create([&, label] {
            seen.push_back(std::string(label) + " f" + std::to_string(frame) +
                           (node->isVisible() ? " visible" : " hidden") + " x" +
                           std::to_string(static_cast<int>(node->getPosition().x)));
        });
    };
    node->setPosition(1, 1);
    // Instant parts take no frame. Hide and a run in frame 1; the move takes six more, so b runs
    // in frame 7, and the zero-length MoveTo, Show and c follow in that same frame. The delay of
    // three frames puts Place and d in frame 10. The empty CallFunc at the end must simply do
    // nothing, and the last nullptr closes the argument list.
    node->runAction(Sequence::create(Hide::create(), look("a"), MoveBy::create(0.1f, Vec2(60, 0)), look("b"),
                                     MoveTo::create(0.f, Vec2(-5, 0)), Show::create(), look("c"),
                                     DelayTime::create(0.05f), Place::create(Vec2(9, 9)), look("d"),
                                     CallFunc::create(nullptr), nullptr));
    frames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"a f1 hidden x1"}));
    frames(6);
    EXPECT_EQ(seen, (std::vector<std::string>{"a f1 hidden x1", "b f7 hidden x61", "c f7 visible x-5"}));
    // Frame 9 is still inside the delay: no new entry, and the sequence is still running.
    frames(2);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
    frames(1);
    EXPECT_EQ(seen.back(), "d f10 visible x9");
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST_F(NodeAction, SpawnRunsPartsSideBySideAndMovesAddUp) {
    node->runAction(Spawn::create(MoveBy::create(0.5f, Vec2(100, 0)), FadeOut::create(0.25f),
                                  RotateBy::create(0.5f, 90.f), nullptr));
    // After 0.25 s the fade, half as long as the others, is complete while the move and the turn
    // are halfway.
    frames(16);
    EXPECT_EQ(node->getOpacity(), 0);
    expectAt(node, 50, 0);
    frames(15);
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));
    EXPECT_EQ(node->getRotation(), 90.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);

    // A move and a jump together travel by both.
    node->setPosition(0, 0);
    // Both parts write the position, so each must add its own change instead of setting an
    // absolute value; otherwise the later one would wipe out the earlier. Halfway, the move gives
    // x = 60 and the single hop is at its top, y = 40.
    node->runAction(
        Spawn::create(MoveBy::create(1.f, Vec2(120, 0)), JumpBy::create(1.f, Vec2(0, 0), 40.f, 1), nullptr));
    frames(31);
    EXPECT_NEAR(node->getPosition().x, 60, 1e-3);
    EXPECT_NEAR(node->getPosition().y, 40, 1e-3);
    frames(30);
    EXPECT_NEAR(node->getPosition().x, 120, 1e-3);
    EXPECT_NEAR(node->getPosition().y, 0, 1e-3);
}

TEST_F(NodeAction, RepeatsCountCyclesAndRepeatForeverNeverEnds) {
    // Seven frames finish the first turn, but each further one takes only six. A new cycle starts
    // in the frame that ends the last one; an extra first step per cycle would make the repeat
    // fall behind.
    node->runAction(Repeat::create(RotateBy::create(0.1f, 90.f), 3));
    frames(7);
    EXPECT_EQ(node->getRotation(), 90.f);
    frames(6);
    EXPECT_EQ(node->getRotation(), 180.f);
    frames(6);
    EXPECT_EQ(node->getRotation(), 270.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);

    node->setRotation(0.f);
    node->runAction(RepeatForever::create(RotateBy::create(1.f, 360.f)));
    frames(61);
    EXPECT_EQ(node->getRotation(), 360.f);
    // 61 + 540 = 601 frames: the first step plus ten full seconds. The angle keeps growing and is
    // not wrapped at 360.
    frames(540);
    EXPECT_EQ(node->getRotation(), 3600.f);  // ten turns in ten seconds, no drift
    frames(30);
    EXPECT_FLOAT_EQ(node->getRotation(), 3780.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);

    // The button's pulse: up and back, forever.
    node->stopAllActions();
    node->setScale(1.f);
    node->runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(0.1f, 1.2f), ScaleTo::create(0.1f, 1.f), nullptr)));
    // Each ScaleTo takes six frames, so the turning points fall on frames 7, 13 and 19, and the
    // second cycle must start from the scale the first one left.
    frames(7);
    EXPECT_EQ(node->getScaleX(), 1.2f);
    frames(6);
    EXPECT_EQ(node->getScaleX(), 1.f);
    frames(6);
    EXPECT_EQ(node->getScaleX(), 1.2f);
}

TEST_F(NodeAction, RemoveSelfTakesTheNodeOutAndStopsWhatFollows) {
    bool after = false;
    node->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(),
                                     CallFunc::create([&] { after = true; }), nullptr));
    // Six frames are the first step plus five of the delay's six, so the node is still attached;
    // frame 7 ends the delay and removes it.
    frames(6);
    EXPECT_EQ(node->getParent(), root);
    frames(1);
    // Reading the node after its removal is possible because the fixture holds its own reference.
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);  // cleanup stopped the sequence
    EXPECT_FALSE(after);

    // A node that only its parent holds goes away during the pass without harm.
    struct Watched : Node {
        bool* gone = nullptr;
        // Writes through the pointer unconditionally, so gone has to be set before the node can be
        // destroyed.
        ~Watched() override { *gone = true; }
    };
    bool gone = false;
    auto* orphan = new Watched();
    orphan->gone = &gone;
    root->addChild(orphan);
    // From here the parent holds the only counted reference taken in this test, so removing the
    // node from it can destroy the node.
    orphan->release();
    orphan->runAction(Sequence::create(FadeOut::create(0.05f), RemoveSelf::create(), nullptr));
    // A second action is still running on the same node when the first one removes it, so the
    // manager has to cope with losing both during one update.
    orphan->runAction(RotateBy::create(1.f, 90.f));
    // The fade takes three frames after its first step, so RemoveSelf runs in frame 4.
    frames(4);
    EXPECT_TRUE(gone);
    EXPECT_EQ(root->getChildrenCount(), 0u);
}

TEST_F(NodeAction, ClonesAreIndependentCopies) {
    Node* other = Node::create();
    root->addChild(other);
    other->setPosition(100, 100);
    MoveBy* move = MoveBy::create(0.1f, Vec2(10, 0));
    move->setTag(5);
    Sequence* original = Sequence::create(move, RotateBy::create(0.1f, 45.f), nullptr);
    node->runAction(original);
    frames(7);
    // Cloned in the middle of a run: after seven frames the move is complete and the rotation is
    // just starting. None of that progress may carry over to the copy.
    Sequence* copy = original->clone();
    ASSERT_NE(copy, nullptr);
    other->runAction(copy);
    frames(7);
    // The original is in its second part; the copy starts from its own beginning on its own node.
    EXPECT_EQ(node->getPosition(), Vec2(10, 0));
    EXPECT_FLOAT_EQ(node->getRotation(), 45.f);
    EXPECT_EQ(other->getPosition(), Vec2(110, 100));
    EXPECT_EQ(other->getRotation(), 0.f);
    // The copy needs 13 frames in all, six for each part plus the first step.
    frames(6);
    EXPECT_EQ(other->getRotation(), 45.f);

    // A retained action runs again later from the node's new state.
    MoveBy* again = MoveBy::create(0.1f, Vec2(0, 5));
    // Keeps the action alive between its two runs; once the first is over, the manager has no more
    // use for it.
    again->retain();
    node->runAction(again);
    frames(7);
    node->runAction(again);
    frames(7);
    // Each run adds 5 to the y the node has at that moment, so two runs give 10.
    EXPECT_EQ(node->getPosition(), Vec2(10, 10));
    again->release();
}

TEST_F(NodeAction, ReversesRetraceTheirSteps) {
    node->setPosition(10, 20);
    node->setRotation(15.f);
    node->setOpacity(0);
    node->setScale(2.f);
    Sequence* there =
        Sequence::create(MoveBy::create(0.2f, Vec2(33.3f, -7.7f)), RotateBy::create(0.1f, -100.f),
                         JumpBy::create(0.2f, Vec2(5, 5), 30.f, 3), ScaleBy::create(0.1f, 4.f),
                         FadeIn::create(0.1f), Hide::create(), nullptr);
    Sequence* back = there->reverse();
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->getDuration(), there->getDuration());
    // Playing both halves in one sequence makes the way back start from exactly the state where
    // the way there ended.
    node->runAction(Sequence::create(there, back, nullptr));
    // One way lasts 0.7 s, or 42 frames. With the first step included, 42 updates reach 41/42 of
    // it, so Hide has not run yet.
    frames(42);
    EXPECT_TRUE(node->isVisible());
    frames(1);
    // The way there ends (hidden) and the way back starts (shown again) in the same step.
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getOpacity(), 255);
    // 2 times 4 is 8, and 15 - 100 is -85: the state at the turning point.
    EXPECT_FLOAT_EQ(node->getScaleX(), 8.f);
    EXPECT_FLOAT_EQ(node->getRotation(), -85.f);
    frames(42);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    // The offsets are added and taken away again in floats, so the position gets a small
    // tolerance.
    EXPECT_NEAR(node->getPosition().x, 10.f, 1e-4);
    EXPECT_NEAR(node->getPosition().y, 20.f, 1e-4);
    EXPECT_FLOAT_EQ(node->getRotation(), 15.f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 2.f);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_TRUE(node->isVisible());

    // Absolute actions have no reverse: null and an assertion line.
    LogSink::setCapture(true);
    EXPECT_EQ(MoveTo::create(1.f, Vec2(1, 1))->reverse(), nullptr);
    EXPECT_EQ(ScaleTo::create(1.f, 2.f)->reverse(), nullptr);
    EXPECT_EQ(RotateTo::create(1.f, 2.f)->reverse(), nullptr);
    EXPECT_EQ(FadeTo::create(1.f, 2)->reverse(), nullptr);
    EXPECT_EQ(LogSink::countContaining("Assert"), 4u);
    LogSink::setCapture(false);
}

}  // namespace
}  // namespace engine
