/*
 * Plays scripted finger gestures on nodes that log their hooks, then compares the whole log, in
 * order, with an expected string. HookNode writes the entries into the fixture's log, play turns a
 * short script into touches with a frame for each, and recorded joins the entries for comparison.
 * The cases live in one table whose rows hold a setup, a script or gesture, the expected log and
 * an optional check of the final state. A separate test drags one node while another follows it.
 * The id of the finger that is dragging is static in RZBase, so the fixture resets it before and
 * after each test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "TestRZNode.h"
#include "engine/node/Scene.h"
#include "support/Driver.h"

using engine::Vec2;
using testsupport::Driver;

namespace {

using Log = std::vector<std::string>;

// %g drops trailing zeros, so a point reads "110,100" and the expected strings can stay short.
std::string fmt(const Vec2& p) {
    char text[64];
    std::snprintf(text, sizeof text, "%g,%g", p.x, p.y);
    return text;
}

// A framework node that writes every hook it is given, and every press-look swap, into a shared
// log as "<name>:<what>" before the base class runs the callbacks. Drag hooks carry the event's
// point, which is the proposed (willMoveTo) and then the applied (moving) node position.
class HookNode : public TestRZNode {
public:
    // The node is autoreleased, so the caller must add it to a parent to keep it. The log pointer
    // is set after init and the size, so neither step may run a logging hook. The log must outlive
    // the node's last hook.
    static HookNode* create(Log* log) {
        auto* node = new HookNode();
        node->init();
        node->setContentSize(engine::Size(100.f, 100.f));
        node->_log = log;
        node->autorelease();
        return node;
    }

    // The entry is written before the base class runs, so hooks set off by a callback land after
    // the hook that called it. The base result is passed on unchanged, which keeps the node's real
    // behaviour.
    bool doEventTouchAble(engine::Node* n, RZTouchEvent* e) override {
        put("touchAble");
        return RZBase::doEventTouchAble(n, e);
    }
    void doEventClick(engine::Node* n, RZTouchEvent* e) override {
        put("click");
        RZBase::doEventClick(n, e);
    }
    void doEventDblClick(engine::Node* n, RZTouchEvent* e) override {
        put("dbl");
        RZBase::doEventDblClick(n, e);
    }
    // The point is logged before the callback can refuse it, so a vetoed step still leaves a
    // willMoveTo entry, with no moving entry after it.
    bool doEventWillMoveTo(engine::Node* n, RZTouchEvent* e) override {
        put("willMoveTo " + fmt(e->point));
        return RZBase::doEventWillMoveTo(n, e);
    }
    void doEventMoving(engine::Node* n, RZTouchEvent* e) override {
        put("moving " + fmt(e->point));
        RZBase::doEventMoving(n, e);
    }
    void doEventMoveEnded(engine::Node* n, RZTouchEvent* e) override {
        put("moveEnded");
        RZBase::doEventMoveEnded(n, e);
    }
    void doEventSelected(engine::Node* n, bool selected) override {
        put(selected ? "selected" : "unselected");
        RZBase::doEventSelected(n, selected);
    }
    void doEventTouchEnded(engine::Node* n, RZTouchEvent* e) override {
        put("ended");
        RZBase::doEventTouchEnded(n, e);
    }
    void doEventTouchCancelled(engine::Node* n, RZTouchEvent* e) override {
        put("cancelled");
        RZBase::doEventTouchCancelled(n, e);
    }
    // These two do not call the base class: no texture is swapped, so the "_sel" picture need not
    // exist.
    void loadSpriteTextureAddSuffix(const char*, const char*, bool) override { put("look+"); }
    void loadSpriteTextureRemoveSuffix(const char*, bool) override { put("look-"); }

    // The press look shows in the log only on nodes that have a selected variant.
    void withLook() { setSelectedSpriteSuffix("_sel", "", false); }

private:
    // The name is read when the entry is written, so a node needs its setName before the first
    // touch. Otherwise its entries start with a bare colon.
    void put(const std::string& what) { _log->push_back(getName() + ":" + what); }
    Log* _log = nullptr;
};

// The touch model end to end through the host's input pump on the host clock, a frame per input.
// A running scene holds a plain node at (100, 50) with two hook nodes: A covers world x 200..300,
// B 500..600, both y 150..250.
class RZBaseDriverHooks : public ::testing::Test {
public:
    void SetUp() override {
        if (!driver.ready()) GTEST_SKIP() << "no headless GL";
        // -1 means that no finger is dragging. A value left by an earlier test could keep the
        // nodes here from taking a drag.
        RZBase::globalMovingTouchId = -1;
        engine::Scene* scene = engine::Scene::create();
        holder = engine::Node::create();
        holder->setName("holder");
        holder->setPosition(100.f, 50.f);
        scene->addChild(holder);
        a = HookNode::create(&log);
        a->setName("A");
        // The holder's (100, 50) plus this position puts A's lower left corner at world (200,
        // 150). Positions in the expected logs are in the holder's space, so they start from
        // 100,100.
        a->setPosition(100.f, 100.f);
        holder->addChild(a);
        b = HookNode::create(&log);
        b->setName("B");
        b->setPosition(400.f, 100.f);
        holder->addChild(b);
        driver.run(scene);
    }
    void TearDown() override { RZBase::globalMovingTouchId = -1; }

    // Steps separated by ';', each delivered in a frame of its own: "b0 250 200" finger 0 down at
    // a world point, "m0 265 200" moves it, "e0" lifts it where it is, "c0" cancels it; "f12"
    // steps 12 frames with no input.
    void play(const std::string& script) {
        // The asserts inside return from play alone; the caller goes on and compares whatever was
        // logged up to then. Finger ids index the array at, so they must lie in 0..3.
        std::stringstream steps(script);
        std::string step;
        while (std::getline(steps, step, ';')) {
            // For a step of blanks alone, find_first_not_of gives npos and erase empties the
            // string, so a stray or trailing ';' is skipped.
            step.erase(0, step.find_first_not_of(' '));
            if (step.empty()) continue;
            int id = 0;
            float x = 0.f, y = 0.f;
            switch (step[0]) {
                case 'b':
                case 'm':
                    ASSERT_EQ(std::sscanf(step.c_str() + 1, "%d %f %f", &id, &x, &y), 3) << step;
                    // The point is kept because "e" and "c" carry no coordinates: they end the
                    // touch where its finger was last put.
                    at[id] = Vec2(x, y);
                    driver.touch(step[0] == 'b' ? Driver::TouchCode::BEGAN : Driver::TouchCode::MOVED, id,
                                 at[id]);
                    driver.step(1);
                    break;
                case 'e':
                case 'c':
                    ASSERT_EQ(std::sscanf(step.c_str() + 1, "%d", &id), 1) << step;
                    driver.touch(step[0] == 'e' ? Driver::TouchCode::ENDED : Driver::TouchCode::CANCELLED, id,
                                 at[id]);
                    driver.step(1);
                    break;
                case 'f':
                    // The number here is a frame count, not a finger id.
                    ASSERT_EQ(std::sscanf(step.c_str() + 1, "%d", &id), 1) << step;
                    driver.step(id);
                    break;
                default:
                    FAIL() << "bad step " << step;
            }
        }
    }

    std::string recorded() const {
        std::string out;
        // Entries are parted by single blanks with none at the ends, and an empty log gives "",
        // which is what a row expecting no hook compares with.
        for (const std::string& r : log) out += (out.empty() ? "" : " ") + r;
        return out;
    }

    Driver driver;
    engine::Node* holder = nullptr;
    HookNode* a = nullptr;
    HookNode* b = nullptr;
    Log log;
    Vec2 at[4];
};

// A row sets either script or gesture; gesture is for the driver's two-finger moves, which a
// script does not cover. A null check means that the log alone decides.
struct HookCase {
    const char* name;
    std::function<void(RZBaseDriverHooks&)> setup;
    const char* script;  // null: `gesture` plays it
    std::function<void(RZBaseDriverHooks&)> gesture;
    const char* expected;
    std::function<void(RZBaseDriverHooks&)> check;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of HookCase. Without
// it, a failure would print the row as raw bytes.
void PrintTo(const HookCase& c, std::ostream* os) {
    *os << c.name;
}

void clickable(HookNode* n) {
    n->setClickAble(true);
    n->withLook();
}
void movable(HookNode* n) {
    n->setMoveAble(true);
    n->withLook();
}
void both(HookNode* n) {
    n->setClickAble(true);
    n->setMoveAble(true);
    n->withLook();
}
void doubleTaps(HookNode* n) {
    clickable(n);
    // The callback does nothing, since the "dbl" entry comes from the override in HookNode.
    n->setOnDoubleClick([](engine::Node*, RZTouchEvent*) {});
}
void vetoFirstStep(HookNode* n) {
    // The counter is captured by value and lives on in the stored callback, so each node set up
    // this way counts for itself. The first call returns false and later ones return true.
    int calls = 0;
    n->setOnWillMoveTo([calls](engine::Node*, RZTouchEvent*) mutable { return ++calls != 1; });
    n->withLook();
}
// Compares the position in the parent's space, not in the world: A at world (230, 160) is expected
// at 130, 110.
void expectAt(HookNode* n, float x, float y) {
    EXPECT_FLOAT_EQ(n->getPositionX(), x) << n->getName();
    EXPECT_FLOAT_EQ(n->getPositionY(), y) << n->getName();
}

// The first two entries belong to the finger going down and the last three to the lift. The press
// look ends before the click is reported.
constexpr const char* kTap = "A:touchAble A:look+ A:look- A:click A:ended";

// A drag adds the finger's path to the start position: from 250 to 260 in x proposes 110,100.
// Frames last 1/60 s, so lifts 15 frames apart are 250 ms apart and still make a double tap, while
// 16 frames, or 267 ms, make two clicks.
const HookCase kHookCases[] = {
    {"Tap", [](RZBaseDriverHooks& f) { clickable(f.a); }, "b0 250 200; e0", nullptr, kTap, nullptr},
    // The first lift is in frame 2; 13 idle frames put the second lift in frame 17, 250 ms later.
    {"DoubleTapAt250ms", [](RZBaseDriverHooks& f) { doubleTaps(f.a); }, "b0 250 200; e0; f13; b0 250 200; e0",
     nullptr, "A:touchAble A:look+ A:look- A:click A:ended A:touchAble A:look+ A:look- A:dbl A:ended",
     nullptr},
    {"TwoTapsAt267msAreTwoClicks", [](RZBaseDriverHooks& f) { doubleTaps(f.a); },
     "b0 250 200; e0; f14; b0 250 200; e0", nullptr,
     "A:touchAble A:look+ A:look- A:click A:ended A:touchAble A:look+ A:look- A:click A:ended", nullptr},
    {"StrayingFingerEndsTheLookAtOnceAndGivesNoClick", [](RZBaseDriverHooks& f) { clickable(f.a); },
     "b0 250 200; m0 280 200; e0", nullptr, "A:touchAble A:look+ A:look- A:look- A:ended", nullptr},
    {"DragAsksThenMovesThenEnds", [](RZBaseDriverHooks& f) { both(f.a); },
     "b0 250 200; m0 260 200; m0 280 210; e0", nullptr,
     "A:touchAble A:look+ A:willMoveTo 110,100 A:moving 110,100 A:willMoveTo 130,110 A:moving 130,110 "
     "A:look- "
     "A:moveEnded A:ended",
     [](RZBaseDriverHooks& f) { expectAt(f.a, 130.f, 110.f); }},
    {"VetoedStepIsAskedButNotMoved", [](RZBaseDriverHooks& f) { vetoFirstStep(f.a); },
     "b0 250 200; m0 270 200; m0 290 200; e0", nullptr,
     "A:touchAble A:look+ A:willMoveTo 120,100 A:willMoveTo 120,100 A:moving 120,100 A:look- A:moveEnded "
     "A:ended",
     [](RZBaseDriverHooks& f) { expectAt(f.a, 120.f, 100.f); }},
    {"VetoedStepInAbsoluteModeIsMadeUpNextStep",
     [](RZBaseDriverHooks& f) {
         vetoFirstStep(f.a);
         // Absolute mode measures from where the finger went down. After the veto at 270, the move
         // to 290 proposes 100 + 40 = 140, whereas the relative row above adds just the last 20
         // and gets 120.
         f.a->setRelativeMove(false);
     },
     "b0 250 200; m0 270 200; m0 290 200; e0", nullptr,
     "A:touchAble A:look+ A:willMoveTo 120,100 A:willMoveTo 140,100 A:moving 140,100 A:look- A:moveEnded "
     "A:ended",
     [](RZBaseDriverHooks& f) { expectAt(f.a, 140.f, 100.f); }},
    {"ClampedBeforeTheHookIsAsked",
     [](RZBaseDriverHooks& f) {
         movable(f.a);
         // Limits the position to x 50..150 and y 80..120 in the holder's space. The first move
         // would lead to 200,200 and is cut to 150,120 before the hook sees it; the second is cut
         // to 50,80.
         f.a->setMoveAbleRect(engine::Rect(50.f, 80.f, 100.f, 40.f));
     },
     "b0 250 200; m0 350 300; m0 0 0; e0", nullptr,
     "A:touchAble A:look+ A:willMoveTo 150,120 A:moving 150,120 A:willMoveTo 50,80 A:moving 50,80 A:look- "
     "A:moveEnded A:ended",
     [](RZBaseDriverHooks& f) { expectAt(f.a, 50.f, 80.f); }},
    {"HorizontalOnly",
     [](RZBaseDriverHooks& f) {
         movable(f.a);
         // The finger moves by (30, 40) but the y part is dropped before the hook is asked, so it
         // sees 130,100.
         f.a->setVerticalMove(false);
     },
     "b0 250 200; m0 280 240; e0", nullptr,
     "A:touchAble A:look+ A:willMoveTo 130,100 A:moving 130,100 A:look- A:moveEnded A:ended",
     [](RZBaseDriverHooks& f) { expectAt(f.a, 130.f, 100.f); }},
    {"VerticalOnly",
     [](RZBaseDriverHooks& f) {
         movable(f.a);
         // The same finger path with the x part dropped gives 100,140.
         f.a->setHorizontalMove(false);
     },
     "b0 250 200; m0 280 240; e0", nullptr,
     "A:touchAble A:look+ A:willMoveTo 100,140 A:moving 100,140 A:look- A:moveEnded A:ended",
     [](RZBaseDriverHooks& f) { expectAt(f.a, 100.f, 140.f); }},
    {"OneDragAtATime",
     [](RZBaseDriverHooks& f) {
         movable(f.a);
         // B could be both clicked and dragged, yet it logs nothing, not even touchAble, because
         // finger 0 is already dragging A.
         both(f.b);
     },
     "b0 250 200; m0 260 200; b1 550 200; m1 580 200; e1; e0", nullptr,
     "A:touchAble A:look+ A:willMoveTo 110,100 A:moving 110,100 A:look- A:moveEnded A:ended",
     [](RZBaseDriverHooks& f) { expectAt(f.b, 400.f, 100.f); }},
    {"ANodeWithoutTheLockTakesTheDragOver",
     [](RZBaseDriverHooks& f) {
         movable(f.a);
         both(f.b);
         // With the lock off, B accepts finger 1 while finger 0 still holds A. A never moves here,
         // but its lift still logs moveEnded.
         f.b->setTouchOneNodeOnce(false);
     },
     "b0 250 200; b1 550 200; m1 580 200; e1; e0", nullptr,
     "A:touchAble A:look+ B:touchAble B:look+ B:willMoveTo 430,100 B:moving 430,100 B:look- B:moveEnded "
     "B:ended A:look- A:moveEnded A:ended",
     [](RZBaseDriverHooks& f) {
         expectAt(f.b, 430.f, 100.f);
         // The lifts must leave no dragging finger recorded.
         EXPECT_EQ(RZBase::globalMovingTouchId, -1);
     }},
    {"EndedByCodeEndsOnceAndTheRealLiftDoesNothing",
     [](RZBaseDriverHooks& f) {
         movable(f.a);
         // Ends the touch from inside its own first step. The closing hooks follow that step, and
         // the later move and the real lift add nothing, so A stays at 120.
         f.a->setOnMoving([a = f.a](engine::Node*, RZTouchEvent* e) { a->endThisTouch(e->touch); });
     },
     "b0 250 200; m0 270 200; m0 290 200; f2; e0; f2", nullptr,
     "A:touchAble A:look+ A:willMoveTo 120,100 A:moving 120,100 A:look- A:moveEnded A:ended",
     [](RZBaseDriverHooks& f) {
         expectAt(f.a, 120.f, 100.f);
         EXPECT_EQ(RZBase::globalMovingTouchId, -1);
     }},
    {"CancelledByCodeEndsTheLookAndNothingElse",
     [](RZBaseDriverHooks& f) {
         both(f.a);
         // Unlike ending, cancelling logs just the end of the look: no moveEnded, click or ended.
         // The tap afterwards shows that the node still works; A now covers world x 220..320, so
         // 250 still hits it.
         f.a->setOnMoving([a = f.a](engine::Node*, RZTouchEvent* e) { a->cancelThisTouch(e->touch); });
     },
     "b0 250 200; m0 270 200; m0 290 200; e0; b0 250 200; e0", nullptr,
     "A:touchAble A:look+ A:willMoveTo 120,100 A:moving 120,100 A:look- A:touchAble A:look+ A:look- A:click "
     "A:ended",
     nullptr},
    {"SystemCancelEndsLikeALift", [](RZBaseDriverHooks& f) { clickable(f.a); }, "b0 250 200; c0", nullptr,
     "A:touchAble A:look+ A:cancelled A:look- A:click A:ended", nullptr},
    {"CustomRectInWorldSpace",
     [](RZBaseDriverHooks& f) {
         clickable(f.a);
         // The rect replaces the node's own area: the tap at 250,200 on its body does nothing. The
         // tap at 50,50 lies on the rect's far corner, so the edge counts as inside.
         f.a->setCustomizeTouchRect(engine::Rect(0.f, 0.f, 50.f, 50.f), false);
     },
     "b0 250 200; e0; b0 50 50; e0", nullptr, kTap, nullptr},
    {"CustomRectInNodeSpace",
     [](RZBaseDriverHooks& f) {
         // The first tap hits the body but misses the rect. The second, at world 160,110, is
         // -40,-40 from A's corner and lies inside it.
         clickable(f.a);
         // Node space -50..0 is world x 150..200 and y 100..150.
         f.a->setCustomizeTouchRect(engine::Rect(-50.f, -50.f, 50.f, 50.f), true);
     },
     "b0 250 200; e0; b0 160 110; e0", nullptr, kTap, nullptr},
    {"InvisibleAncestorTakesNoTouch",
     [](RZBaseDriverHooks& f) {
         clickable(f.a);
         // A's own visible flag stays on; the hidden parent is what keeps the touch away, before
         // touchAble is even asked.
         f.holder->setVisible(false);
     },
     "b0 250 200; e0", nullptr, "", nullptr},
    {"InvisibleTouchAbleTakesItAnyway",
     [](RZBaseDriverHooks& f) {
         clickable(f.a);
         f.holder->setVisible(false);
         f.a->setInvisibleTouchAble(true);
     },
     "b0 250 200; e0", nullptr, kTap, nullptr},
    {"PinchOutStopsAtTheMaximum",
     [](RZBaseDriverHooks& f) {
         f.a->setZoomAble(true, false);
         // Going from 20 to 500 apart would be a factor of 25, far past the limit, so the scale
         // has to end exactly on 1.5. The two fingers together log one touchAble and one ended.
         f.a->setZoomMaxScale(1.5f);
     },
     nullptr, [](RZBaseDriverHooks& f) { f.driver.pinch(Vec2(260.f, 200.f), 20.f, 500.f); },
     "A:touchAble A:ended", [](RZBaseDriverHooks& f) { EXPECT_FLOAT_EQ(f.a->getScale(), 1.5f); }},
    {"PinchInStopsAtTheMinimum",
     [](RZBaseDriverHooks& f) {
         f.a->setZoomAble(true, false);
         // Closing from 400 to 20 would shrink A to 0.05, so the lower limit decides the result.
         f.a->setZoomMinScale(0.8f);
     },
     nullptr, [](RZBaseDriverHooks& f) { f.driver.pinch(Vec2(450.f, 200.f), 400.f, 20.f); },
     "A:touchAble A:ended", [](RZBaseDriverHooks& f) { EXPECT_FLOAT_EQ(f.a->getScale(), 0.8f); }},
    {"TwistTurnsWithTheFingersAndIsNoTap", [](RZBaseDriverHooks& f) { f.a->setRotateAble(true, false); },
     nullptr,
     // Ten steps of 9 degrees: the first measures the distance, the second the angle.
     [](RZBaseDriverHooks& f) { f.driver.rotate(Vec2(290.f, 200.f), 40.f, 90.f); }, "A:touchAble A:ended",
     [](RZBaseDriverHooks& f) { EXPECT_NEAR(f.a->getRotation(), 72.f, 1e-2); }},
};

class RZBaseDriverHookTable : public RZBaseDriverHooks, public ::testing::WithParamInterface<HookCase> {};

TEST_P(RZBaseDriverHookTable, RunsTheHooksInOrder) {
    const HookCase& c = GetParam();
    c.setup(*this);
    // The setup runs first and may set off hooks of its own; clearing afterwards leaves just the
    // gesture in the log.
    log.clear();
    if (c.script)
        play(c.script);
    else
        c.gesture(*this);
    EXPECT_EQ(recorded(), c.expected);
    if (c.check) c.check(*this);
}

INSTANTIATE_TEST_SUITE_P(Gestures, RZBaseDriverHookTable, ::testing::ValuesIn(kHookCases),
                         [](const ::testing::TestParamInfo<HookCase>& info) {
                             // GoogleTest builds the test name from this, so row names must be
                             // unique and hold letters, digits or underscores, with no blanks.
                             return std::string(info.param.name);
                         });

// A follower keeps to the dragged node frame by frame, through their different parents, and
// stays put once it lets go.
TEST_F(RZBaseDriverHooks, FollowKeepsUpWithADragEveryFrame) {
    movable(a);
    HookNode* follower = HookNode::create(&log);
    follower->setName("F");
    // The follower sits directly in the scene while A sits in the holder, so A's position has to
    // be converted between the two parents.
    driver.scene()->addChild(follower);
    follower->followNode(a, Vec2(5.f, -5.f), false, false);
    driver.step(1);
    // A's world position is the holder's (100, 50) plus its own.
    expectAt(follower, 205.f, 145.f);

    const Vec2 moves[] = {{262.f, 207.f}, {281.f, 230.f}, {330.f, 260.f}};
    driver.touch(Driver::TouchCode::BEGAN, 0, Vec2(250.f, 200.f));
    driver.step(1);
    for (const Vec2& m : moves) {
        driver.touch(Driver::TouchCode::MOVED, 0, m);
        driver.step(1);
        // 105 is the holder's 100 plus the offset 5, and 45 is 50 - 5. One frame after the touch
        // both nodes must agree, so a follower lagging by a frame would fail.
        expectAt(follower, a->getPositionX() + 105.f, a->getPositionY() + 45.f);
    }
    expectAt(a, 180.f, 160.f);
    // Lifted at the last moved point, so the lift adds no further distance.
    driver.touch(Driver::TouchCode::ENDED, 0, moves[2]);
    driver.step(1);

    // A null target lets go. The follower then stays at 180 + 105 = 285 and 160 + 45 = 205 while A
    // is dragged on to 130.
    follower->followNode(nullptr, Vec2::ZERO, false, false);
    EXPECT_EQ(follower->getFollowingNode(), nullptr);
    driver.drag(a, Vec2(-50.f, 0.f));
    driver.step(1);
    expectAt(a, 130.f, 160.f);
    expectAt(follower, 285.f, 205.f);
}

}  // namespace
