/*
 * Plays scripted touches on one or two framework nodes and compares the callbacks they fire, in
 * order, with an expected line of text. The parameterised test takes one table row at a time: it
 * runs the row's setup on a fresh RZTouchFixture, sends the script through the dispatcher, joins
 * the recorded events and then runs an optional check on state the log can't show, such as scale
 * or the static moving touch id. Setup has to come before the script, because the callbacks it
 * installs write the log. Scripts use world points, while logged move points are in the holder's
 * space, lower by 100 and 50.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "RZTouchFixture.h"
#include "engine/director/Director.h"

using engine::Vec2;

namespace {

// check may be null, setup may not, since the test calls it without asking.
struct TouchCase {
    const char* name;
    std::function<void(RZTouchFixture&)> setup;
    const char* script;
    const char* expected;
    std::function<void(RZTouchFixture&)> check;
};

// GoogleTest picks this up when it prints a parameter; without it a failure would show the struct
// as raw bytes.
void PrintTo(const TouchCase& c, std::ostream* os) {
    *os << c.name;
}

void clickAndEnd(RZTouchFixture& f) {
    f.logClick(f.a);
    f.logEnded(f.a);
}

// Neither this nor clickAndEnd sets a flag: with the callbacks alone in place, A already takes
// drags or taps.
void movable(RZTouchFixture& f) {
    f.logMoving(f.a);
    f.logMoveEnded(f.a);
}

void expectPosition(RZTouchFixture&, TestRZNode* node, float x, float y) {
    EXPECT_FLOAT_EQ(node->getPositionX(), x) << node->getName();
    EXPECT_FLOAT_EQ(node->getPositionY(), y) << node->getName();
}

// Second finger landing and moving while the first holds A at (250, 200).
const char* const kPinchStart = "b0 250 200; b1 270 200; m1 270 200;";

// Touches take no virtual time, so only a w step puts a gap between taps. The first rows measure
// the click slop per axis: (14.9, 14.9) is about 21 units from the start in a straight line and
// still clicks, while 15 on one axis does not, and coming back doesn't undo that.
const TouchCase kCases[] = {
    {"TapIsAClick", clickAndEnd, "b0 250 200; e0", "A:click A:ended", nullptr},
    {"TapJustInsideTheSlop", clickAndEnd, "b0 250 200; m0 264.9 214.9; e0", "A:click A:ended", nullptr},
    {"FifteenUnitsIsNoClick", clickAndEnd, "b0 250 200; m0 265 200; e0", "A:ended", nullptr},
    {"FifteenUnitsOnYIsNoClick", clickAndEnd, "b0 250 200; m0 250 185; e0", "A:ended", nullptr},
    {"ReturningToTheStartStaysNoClick", clickAndEnd, "b0 250 200; m0 280 200; m0 250 200; e0", "A:ended",
     nullptr},
    {"TouchOutsideIsLeftAlone", clickAndEnd, "b0 350 200; e0", "", nullptr},
    {"EdgesOfTheContentCount", clickAndEnd, "b0 200 150; e0; b0 300 250; e0",
     "A:click A:ended A:click A:ended", nullptr},
    {"DoubleTapWithin250ms",
     [](RZTouchFixture& f) {
         // A gap of exactly 250 ms still counts as a pair, and its second tap reports dbl in place
         // of click, not both.
         clickAndEnd(f);
         f.logDoubleClick(f.a);
     },
     "b0 250 200; e0; w250; b0 250 200; e0", "A:click A:ended A:dbl A:ended", nullptr},
    {"TapsAfter251msAreTwoClicks",
     [](RZTouchFixture& f) {
         clickAndEnd(f);
         f.logDoubleClick(f.a);
     },
     "b0 250 200; e0; w251; b0 250 200; e0", "A:click A:ended A:click A:ended", nullptr},
    {"ThreeQuickTapsClickDoubleDouble",
     [](RZTouchFixture& f) {
         // A double doesn't use up its tap: the third one, 100 ms after the second, pairs with it
         // and is a double again.
         clickAndEnd(f);
         f.logDoubleClick(f.a);
     },
     "b0 250 200; e0; w100; b0 250 200; e0; w100; b0 250 200; e0",
     "A:click A:ended A:dbl A:ended A:dbl A:ended", nullptr},
    {"WithoutADoubleCallbackEveryTapClicks", clickAndEnd, "b0 250 200; e0; w100; b0 250 200; e0",
     "A:click A:ended A:click A:ended", nullptr},
    {"ClickableAndMovableTappedClicksOnly",
     [](RZTouchFixture& f) {
         clickAndEnd(f);
         movable(f);
     },
     "b0 250 200; e0", "A:click A:ended", nullptr},
    {"ClickableAndMovableDraggedMovesOnly",
     [](RZTouchFixture& f) {
         // The first move, 10 units, is reported although it lies within the click slop, so
         // dragging has no dead zone. At 280, 210 the offset is 30, 10 and A stands at 130, 110.
         clickAndEnd(f);
         movable(f);
     },
     "b0 250 200; m0 260 200; m0 280 210; e0", "A:moving 110,100 A:moving 130,110 A:moveEnded A:ended",
     [](RZTouchFixture& f) { expectPosition(f, f.a, 130.f, 110.f); }},
    {"MovableOnlyEndsAMoveOnEveryRelease",
     [](RZTouchFixture& f) {
         // Without a click callback even a still release ends a move.
         movable(f);
         f.logEnded(f.a);
     },
     "b0 250 200; e0", "A:moveEnded A:ended", nullptr},
    {"VetoInRelativeModeLosesTheStep",
     [](RZTouchFixture& f) {
         movable(f);
         int calls = 0;
         // The counter lives in the closure, hence mutable, and only the first call refuses.
         // Relative steps are measured from the previous touch point, so the refused 20 units are
         // gone: 270 to 290 adds 20 and A ends at 120.
         f.a->setOnWillMoveTo([calls](engine::Node*, RZTouchEvent*) mutable { return ++calls != 1; });
     },
     "b0 250 200; m0 270 200; m0 290 200; e0", "A:moving 120,100 A:moveEnded",
     [](RZTouchFixture& f) { expectPosition(f, f.a, 120.f, 100.f); }},
    {"VetoInAbsoluteModeJumpsToTheFullOffset",
     [](RZTouchFixture& f) {
         movable(f);
         // Absolute mode measures from where the touch began, so the next move makes up for the
         // refused one: 290 - 250 = 40 takes A from 100 to 140.
         f.a->setRelativeMove(false);
         int calls = 0;
         f.a->setOnWillMoveTo([calls](engine::Node*, RZTouchEvent*) mutable { return ++calls != 1; });
     },
     "b0 250 200; m0 270 200; m0 290 200; e0", "A:moving 140,100 A:moveEnded",
     [](RZTouchFixture& f) { expectPosition(f, f.a, 140.f, 100.f); }},
    {"WillMoveToMayChangeThePoint",
     [](RZTouchFixture& f) {
         movable(f);
         f.a->setOnWillMoveTo([](engine::Node*, RZTouchEvent* e) {
             // The callback edits the proposed position before it is applied: 120, 130 becomes 0,
             // 130 for both the node and the log.
             e->point.x = 0.f;
             return true;
         });
     },
     "b0 250 200; m0 270 230; e0", "A:moving 0,130 A:moveEnded",
     [](RZTouchFixture& f) { expectPosition(f, f.a, 0.f, 130.f); }},
    {"ClampIntoTheMoveAbleRect",
     [](RZTouchFixture& f) {
         movable(f);
         // The rect limits the node's position in the holder, x to 50..150 and y to 80..120. The
         // first move asks for 200, 200 and gets 150, 120; the second stops at the opposite
         // corner.
         f.a->setMoveAbleRect(engine::Rect(50.f, 80.f, 100.f, 40.f));
     },
     "b0 250 200; m0 350 300; m0 0 0; e0", "A:moving 150,120 A:moving 50,80 A:moveEnded", nullptr},
    {"ZeroWidthRectPinsX",
     [](RZTouchFixture& f) {
         movable(f);
         f.a->setMoveAbleRect(engine::Rect(100.f, 0.f, 0.f, 300.f));
     },
     "b0 250 200; m0 300 240; e0", "A:moving 100,140 A:moveEnded", nullptr},
    {"HorizontalOnly",
     [](RZTouchFixture& f) {
         movable(f);
         f.a->setVerticalMove(false);
     },
     "b0 250 200; m0 280 240; e0", "A:moving 130,100 A:moveEnded", nullptr},
    {"VerticalOnly",
     [](RZTouchFixture& f) {
         movable(f);
         f.a->setHorizontalMove(false);
     },
     "b0 250 200; m0 280 240; e0", "A:moving 100,140 A:moveEnded", nullptr},
    {"NeitherAxisReportsTheTouchPoint",
     [](RZTouchFixture& f) {
         movable(f);
         // With both axes off A stays put but moves are still reported, now with the finger's
         // place in the holder: 280 - 100 = 180 and 240 - 50 = 190.
         f.a->setHorizontalMove(false);
         f.a->setVerticalMove(false);
     },
     "b0 250 200; m0 280 240; e0", "A:moving 180,190 A:moveEnded",
     [](RZTouchFixture& f) { expectPosition(f, f.a, 100.f, 100.f); }},
    {"PinchOneWindowWidthClampsToTheMaximum",
     [](RZTouchFixture& f) {
         clickAndEnd(f);
         // The repeated m1 at 270 is needed: the first two-finger move only takes the starting
         // distance, and the next is measured against it.
         f.a->setZoomAble(true, false);
     },
     // distance 20, then 20 + 1363: factor 3, clamped to 2.
     "b0 250 200; b1 270 200; m1 270 200; m1 1633 200; e1; e0", "A:ended",
     [](RZTouchFixture& f) {
         EXPECT_FLOAT_EQ(f.a->getScaleX(), 2.f);
         EXPECT_FLOAT_EQ(f.a->getScaleY(), 2.f);
     }},
    {"PinchKeepsAMirroredNodeMirrored",
     [](RZTouchFixture& f) {
         f.logEnded(f.a);
         f.a->setZoomAble(true, false);
         // The limit applies to the size and leaves the sign alone, so factor 3 ends at -2.
         f.a->setScale(-1.f);
         // Mirrored, A spans world x 100..200 and y 50..150.
     },
     "b0 150 100; b1 170 100; m1 170 100; m1 1533 100; e1; e0", "A:ended",
     [](RZTouchFixture& f) { EXPECT_FLOAT_EQ(f.a->getScale(), -2.f); }},
    {"PinchWithinTheBounds",
     [](RZTouchFixture& f) {
         f.logEnded(f.a);
         f.a->setZoomAble(true, false);
         // Halving y shrinks A to world y 150..200, so the first finger lands at 175. The second
         // starts outside A and counts all the same.
         f.a->setScale(1.f, 0.5f);
     },
     // distance 100 to 236.3: factor 1.2 on both axes.
     "b0 250 175; b1 350 175; m1 350 175; m1 486.3 175; e1; e0", "A:ended",
     [](RZTouchFixture& f) {
         // The factor grows by twice the change over 1363: 1 + 2 * 136.3 / 1363 = 1.2. Multiplying
         // both axes keeps their ratio.
         EXPECT_NEAR(f.a->getScaleX(), 1.2f, 1e-4);
         EXPECT_NEAR(f.a->getScaleY(), 0.6f, 1e-4);
     }},
    {"PinchInStopsAtTheMinimum",
     [](RZTouchFixture& f) {
         f.logEnded(f.a);
         // Closing from 1000 units to none would give 1 - 2000 / 1363, about -0.47, at that same
         // rate; the lower limit of 0.5 keeps the node from flipping.
         f.a->setZoomAble(true, false);
     },
     "b0 250 200; b1 1250 200; m1 1250 200; m1 250 200; e1; e0", "A:ended",
     [](RZTouchFixture& f) { EXPECT_FLOAT_EQ(f.a->getScale(), 0.5f); }},
    {"TwistRotatesWithTheFingers",
     [](RZTouchFixture& f) {
         f.logEnded(f.a);
         f.a->setRotateAble(true, false);
     },
     // First step takes the distance; 90 degrees is then recorded; turning on to 180 degrees
     // counter-clockwise turns the node 90 degrees the same way (engine rotation is clockwise).
     "b0 250 200; b1 350 200; m1 350 200; m1 250 300; m1 150 200; e1; e0", "A:ended",
     [](RZTouchFixture& f) { EXPECT_FLOAT_EQ(f.a->getRotation(), 270.f); }},
    {"SecondFingerMeansNoClickAtTheEnd",
     [](RZTouchFixture& f) {
         clickAndEnd(f);
         // Neither finger moves, so the mere landing of the second one costs the click.
         f.a->setZoomAble(true, false);
     },
     "b0 250 200; b1 260 200; e1; e0", "A:ended", nullptr},
    {"OneDragLockRefusesASecondNode",
     [](RZTouchFixture& f) {
         movable(f);
         // B's callbacks are there to show that they stay silent while finger 0 drags A.
         f.logMoving(f.b);
         f.logEnded(f.b);
     },
     "b0 250 200; m0 260 200; b1 550 200; m1 580 200; e1; e0", "A:moving 110,100 A:moveEnded",
     [](RZTouchFixture& f) { expectPosition(f, f.b, 400.f, 100.f); }},
    {"LockOffTakesTheTouchOver",
     [](RZTouchFixture& f) {
         movable(f);
         f.logMoving(f.b);
         f.logEnded(f.b);
         // B alone opts out of the lock, which is enough to claim finger 1 while finger 0 is down
         // on A. Both fingers stay down so that the moving id can still be read; TearDown cancels
         // them.
         f.b->setTouchOneNodeOnce(false);
     },
     "b0 250 200; b1 550 200; m1 580 200;", "B:moving 430,100",
     [](RZTouchFixture&) { EXPECT_EQ(RZBase::globalMovingTouchId, 1); }},
    {"LockIsFreeAfterTheDragEnds",
     [](RZTouchFixture& f) {
         movable(f);
         f.logClick(f.b);
         f.logEnded(f.b);
     },
     "b0 250 200; e0; b1 550 200; e1", "A:moveEnded B:click B:ended", nullptr},
    {"RefusingTouchAbleLeavesTheTouch",
     [](RZTouchFixture& f) {
         clickAndEnd(f);
         // A refusal must leave the lock untaken, so the moving id is still -1 afterwards.
         f.a->setOnTouchAble([](engine::Node*, RZTouchEvent*) { return false; });
     },
     "b0 250 200; e0", "", [](RZTouchFixture&) { EXPECT_EQ(RZBase::globalMovingTouchId, -1); }},
    {"DisabledTakesNoTouch",
     [](RZTouchFixture& f) {
         clickAndEnd(f);
         f.a->setEnabled(false, false);
     },
     "b0 250 200; e0", "", nullptr},
    {"InvisibleAncestorHidesTheNode",
     [](RZTouchFixture& f) {
         clickAndEnd(f);
         f.holder->setVisible(false);
     },
     "b0 250 200; e0", "", nullptr},
    {"InvisibleTouchAbleTakesItAnyway",
     [](RZTouchFixture& f) {
         clickAndEnd(f);
         f.holder->setVisible(false);
         f.a->setInvisibleTouchAble(true);
     },
     "b0 250 200; e0", "A:click A:ended", nullptr},
    {"CustomRectInWorldSpace",
     [](RZTouchFixture& f) {
         clickAndEnd(f);
         // The custom rect replaces the content area instead of adding to it, so only one of the
         // two taps counts.
         f.a->setCustomizeTouchRect(engine::Rect(0.f, 0.f, 50.f, 50.f), false);
     },
     "b0 250 200; e0; b0 50 50; e0", "A:click A:ended", nullptr},
    {"CustomRectInNodeSpace",
     [](RZTouchFixture& f) {
         clickAndEnd(f);
         f.a->setCustomizeTouchRect(engine::Rect(-50.f, -50.f, 50.f, 50.f), true);
     },
     // node space (-50..0) is world 150..200 on x and 100..150 on y.
     "b0 250 200; e0; b0 160 110; e0", "A:click A:ended", nullptr},
    {"CancelledCustomRectFallsBackToTheContent",
     [](RZTouchFixture& f) {
         clickAndEnd(f);
         f.a->setCustomizeTouchRect(engine::Rect(0.f, 0.f, 50.f, 50.f), false);
         f.a->cancelCustomizeTouchRect();
     },
     "b0 50 50; e0; b0 250 200; e0", "A:click A:ended", nullptr},
    {"SystemCancelEndsLikeALiftTapIncluded",
     [](RZTouchFixture& f) {
         clickAndEnd(f);
         // A cancel reports itself first and then takes the same way out as a lift, so an unmoved
         // touch still clicks.
         f.logCancelled(f.a);
     },
     "b0 250 200; c0", "A:cancelled A:click A:ended", nullptr},
    {"ClearingTheOnlyClickCallbackStopsTaps",
     [](RZTouchFixture& f) {
         clickAndEnd(f);
         f.a->setOnClick(nullptr);
     },
     "b0 250 200; e0", "", [](RZTouchFixture& f) { EXPECT_FALSE(f.a->isClickAble()); }},
    {"ClearingTheClickFlagInACallbackSuppressesTheClick",
     [](RZTouchFixture& f) {
         clickAndEnd(f);
         f.a->setOnTouchAble([](engine::Node*, RZTouchEvent* e) {
             // This callback runs before the release decides about the click, and the cleared flag
             // holds until then.
             e->setIsClick(false);
             return true;
         });
     },
     "b0 250 200; e0", "A:ended", nullptr},
};

// WithParamInterface is used because RZTouchFixture already derives from Test; TestWithParam would
// bring in a second Test base.
class RZBaseTouchTable : public RZTouchFixture, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(RZBaseTouchTable, RecordsTheGesture) {
    const TouchCase& c = GetParam();
    c.setup(*this);
    // A malformed step ends run but not this body, so the comparison still shows how far the
    // script got.
    run(c.script);
    EXPECT_EQ(recorded(), c.expected);
    if (c.check) c.check(*this);
}

// These names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Gestures, RZBaseTouchTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TouchCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
