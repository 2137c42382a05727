/*
 * Plays scripted touches against nodes that end their own touch, leave the scene or are destroyed
 * while a gesture or a deferred end is pending, and compares the callbacks that were recorded. In
 * a script, b, m, e and c begin, move, lift and cancel the numbered finger, f lets a frame pass
 * and w waits. Ending a touch from code merely schedules the end, so a test must let a frame pass
 * before it looks for the result. RZBase::globalMovingTouchId is shared by the nodes and holds the
 * dragging finger, so many tests check that it has gone back to -1. Later tests cover following,
 * re-anchoring, priorities, the event record and its drag-out checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "RZTouchFixture.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"

using engine::Vec2;

namespace {

using RZBaseLifetimeTest = RZTouchFixture;

// The dispatcher is shared, so listener counts are compared with a count taken beforehand, not
// with fixed totals.
engine::EventDispatcher* dispatcher() {
    return engine::Director::getInstance()->getEventDispatcher();
}

// The numbers of the "EndTouchId" keys the node has scheduled.
std::vector<int> endKeys(engine::Node* node) {
    // Probes the key names one by one, in rising order, which the test on consecutive numbers
    // relies on. A key numbered 10000 or more would be missed.
    std::vector<int> keys;
    for (int n = 1; n < 10000; ++n)
        if (node->isScheduled("EndTouchId" + std::to_string(n))) keys.push_back(n);
    return keys;
}

// Keeps the touch that began on the node, for code that ends it from outside a callback.
engine::Touch** keepTouch(TestRZNode* node) {
    // Static because the hook writes to it after this function has returned, and the caller holds
    // its address. There is one slot for all callers, so a second call clears what the first one
    // kept.
    static engine::Touch* kept = nullptr;
    kept = nullptr;
    node->setOnTouchAble([](engine::Node*, RZTouchEvent* e) {
        kept = e->touch;
        return true;
    });
    return &kept;
}

// The move by 30 starts a drag, and its callback asks for the end. Until the frame passes there is
// just one scheduled key and no end callback.
TEST_F(RZBaseLifetimeTest, TouchEndedByCodeEndsOnceOnTheNextTickAndTheRealLiftDoesNothing) {
    logMoveEnded(a);
    logEnded(a);
    bool ended = false;
    a->setOnMoving([this, &ended](engine::Node* n, RZTouchEvent* e) {
        record.push_back(n->getName() + ":moving");
        // Asks once, so that one key is expected even if the callback were to run again.
        if (!ended) {
            ended = true;
            a->endThisTouch(e->touch);
        }
    });
    run("b0 250 200; m0 280 200");
    EXPECT_EQ(recorded(), "A:moving");
    ASSERT_EQ(endKeys(a).size(), 1u);
    run("m0 300 200; f");
    EXPECT_EQ(recorded(), "A:moving A:moveEnded A:ended");
    EXPECT_TRUE(endKeys(a).empty());
    run("m0 320 200; e0");
    EXPECT_EQ(recorded(), "A:moving A:moveEnded A:ended");
    // 100 plus the 30 moved before the end was requested. The moves to 300 and 320 add nothing,
    // although the first of them comes before the tick.
    EXPECT_EQ(a->getPositionX(), 130.f);
    EXPECT_EQ(RZBase::globalMovingTouchId, -1);
}

// Two requests for one touch get two keys with consecutive numbers, but the click and the end are
// still reported once, and the later lift adds nothing.
TEST_F(RZBaseLifetimeTest, EndKeysCountUpAndTwoCallsStillEndOnce) {
    logClick(a);
    logEnded(a);
    // Holds the address of the slot, as the touch itself is not known until the script has begun
    // it.
    engine::Touch** touch = keepTouch(a);
    run("b0 250 200");
    a->endThisTouch(*touch);
    a->endThisTouch(*touch);
    std::vector<int> keys = endKeys(a);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[1], keys[0] + 1);
    run("f; e0");
    EXPECT_EQ(recorded(), "A:click A:ended");
}

// The hook accepts the touch by returning true, yet the end it has already requested wins: neither
// the tick nor the lift may report a click or an end.
TEST_F(RZBaseLifetimeTest, ATouchEndedByCodeInsideTheBeginHookProducesNothing) {
    logClick(a);
    logEnded(a);
    a->setOnTouchAble([this](engine::Node*, RZTouchEvent* e) {
        a->endThisTouch(e->touch);
        return true;
    });
    run("b0 250 200; f; e0; f");
    EXPECT_EQ(recorded(), "");
    EXPECT_EQ(RZBase::globalMovingTouchId, -1);
}

TEST_F(RZBaseLifetimeTest, ADeferredEndOnANodeThatDiesFirstNeverRuns) {
    // The pending end has to vanish with the node whether or not the removal also cleans up.
    for (bool cleanup : {true, false}) {
        record.clear();
        TestRZNode* node = TestRZNode::create();
        node->setName("N");
        node->setPosition(100.f, 100.f);
        holder->addChild(node);
        // After a frame the holder is left with the one reference, so the retain and release below
        // decide exactly when the node dies.
        frame();
        logEnded(node);
        node->setOnMoving([this](engine::Node* n, RZTouchEvent* e) {
            record.push_back("N:moving");
            static_cast<TestRZNode*>(n)->endThisTouch(e->touch);
        });
        run("b0 250 200; m0 280 200");
        node->retain();
        holder->removeChild(node, cleanup);
        node->release();  // the last reference: the node is gone before the tick
        run("f; f; e0");
        EXPECT_EQ(recorded(), "N:moving") << cleanup;
        EXPECT_EQ(RZBase::globalMovingTouchId, -1) << cleanup;
    }
}

// The finger is still down when the node dies, so nothing will lift the drag lock through the
// node's own touch handling. Its destruction has to do that.
TEST_F(RZBaseLifetimeTest, AFixedPriorityNodeThatDiesTakesItsListenersAndTheDragLockWithIt) {
    size_t before = dispatcher()->getListenerCount();
    TestRZNode* node = TestRZNode::create();
    node->setName("N");
    node->setPosition(100.f, 100.f);
    node->setTouchPriority(-3);
    // Keeps logMoving from registering a listener by itself. The explicit call below then accounts
    // for the whole increase of one.
    node->setAutoRegisterTouchEventListener(false, false);
    logMoving(node);
    node->addTouchEventListener(true, false);
    holder->addChild(node);
    frame();
    EXPECT_EQ(dispatcher()->getListenerCount(), before + 1);
    logClick(b);
    logEnded(b);
    // A move of 10 is enough to start the drag, so the lock holds finger 0.
    run("b0 250 200; m0 260 200");
    EXPECT_EQ(RZBase::globalMovingTouchId, 0);
    size_t withNode = dispatcher()->getListenerCount();
    holder->removeChild(node, true);  // destroyed while the finger is down
    EXPECT_EQ(dispatcher()->getListenerCount(), withNode - 1);
    // The rest of finger 0's gesture reaches no callback. Finger 1 then taps B, which would fail
    // if the lock were still held.
    run("m0 270 200; e0; b1 550 200; e1");
    EXPECT_EQ(recorded(), "N:moving 110,100 B:click B:ended");
}

// With no parent to convert through, positions are world coordinates: from (50, 50) to (80, 90)
// the node moves by (30, 40). The test retains the node itself since no parent does.
TEST_F(RZBaseLifetimeTest, ANodeWithoutAParentDragsInWorldSpace) {
    TestRZNode* loose = TestRZNode::create();
    loose->retain();
    loose->setName("L");
    loose->setTouchPriority(-1);
    logMoving(loose);
    logMoveEnded(loose);
    loose->addTouchEventListener(true, false);
    run("b0 50 50; m0 80 90; e0");
    EXPECT_EQ(recorded(), "L:moving 30,40 L:moveEnded");
    EXPECT_EQ(loose->getPosition(), Vec2(30.f, 40.f));
    loose->release();
}

TEST_F(RZBaseLifetimeTest, FollowPlacesTheNodeEachFrameAndLetsGoWhenTheFollowedNodeDies) {
    a->setScale(1.5f);
    a->setRotation(20.f);
    TestRZNode* follower = TestRZNode::create();
    scene->addChild(follower);
    // The two flags make the follower copy scale and rotation as well. A stands at (200, 150) in
    // the world, and the offset is added unscaled, giving (210, 155).
    follower->followNode(a, Vec2(10.f, 5.f), true, true);
    EXPECT_EQ(follower->getFollowingNode(), a);
    frame();
    EXPECT_EQ(follower->getPosition(), Vec2(210.f, 155.f));
    EXPECT_FLOAT_EQ(follower->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(follower->getRotationSkewX(), 20.f);
    a->setPosition(120.f, 100.f);
    frame();
    EXPECT_EQ(follower->getPosition(), Vec2(230.f, 155.f));

    holder->removeChild(a, true);  // destroyed
    // The fixture's pointer would dangle from here on.
    a = nullptr;
    frame(2);
    EXPECT_EQ(follower->getFollowingNode(), nullptr);
    EXPECT_EQ(follower->getPosition(), Vec2(230.f, 155.f));
}

TEST_F(RZBaseLifetimeTest, FollowWaitsWhileEitherNodeIsOffStage) {
    TestRZNode* follower = TestRZNode::create();
    scene->addChild(follower);
    follower->followNode(b, Vec2::ZERO, false, false);
    // Keeps B alive between leaving the holder and returning to it.
    b->retain();
    holder->removeChild(b, false);
    frame();
    EXPECT_EQ(follower->getPosition(), Vec2::ZERO);
    holder->addChild(b);
    b->release();
    frame();
    EXPECT_EQ(follower->getPosition(), Vec2(500.f, 150.f));
    // Following null ends the following, so the last position stays when B moves away.
    follower->followNode(nullptr, Vec2::ZERO, false, false);
    b->setPosition(0.f, 0.f);
    frame();
    EXPECT_EQ(follower->getPosition(), Vec2(500.f, 150.f));
}

// The second finger moves the anchor to the midpoint of the two, (260, 210). The node's corner is
// at (200, 150), so the anchor is 60 / 100 = 0.6 on both axes. The position must be corrected by
// the same amount or the node would jump.
TEST_F(RZBaseLifetimeTest, ReAnchoringAtTheFingersKeepsTheNodeInPlace) {
    struct Row {
        engine::Size size;
        Vec2 anchor;
    };
    // A node with no width or height has nothing to divide by on that axis: it keeps that anchor.
    for (Row row : {Row{engine::Size(100.f, 100.f), Vec2(0.6f, 0.6f)},
                    Row{engine::Size(0.f, 100.f), Vec2(0.f, 0.6f)}}) {
        TestRZNode* node = TestRZNode::create(row.size);
        node->setPosition(100.f, 100.f);
        // A node without width has no area to hit, so both rows take touches in this rectangle
        // instead.
        node->setCustomizeTouchRect(engine::Rect(200.f, 150.f, 100.f, 100.f), false);
        holder->addChild(node);
        frame();
        logEnded(node);
        node->setZoomAble(true, true);
        Vec2 corner = node->convertToWorldSpace(Vec2::ZERO);
        run("b0 250 200; b1 270 220");
        EXPECT_TRUE(std::isfinite(node->getAnchorPoint().x));
        EXPECT_NEAR(node->getAnchorPoint().x, row.anchor.x, 1e-5);
        EXPECT_NEAR(node->getAnchorPoint().y, row.anchor.y, 1e-5);
        Vec2 after = node->convertToWorldSpace(Vec2::ZERO);
        EXPECT_NEAR(after.x, corner.x, 1e-3);
        EXPECT_NEAR(after.y, corner.y, 1e-3);
        run("e1; e0");
        holder->removeChild(node, true);
    }
}

TEST_F(RZBaseLifetimeTest, TouchPriorityIsFixedOnceASceneGraphListenerExists) {
    logClick(a);  // registered at scene-graph priority
    // Ignored, because A already listens at scene-graph priority and stays at 0.
    a->setTouchPriority(-5);
    EXPECT_EQ(a->getTouchPriority(), 0);
    TestRZNode* node = TestRZNode::create();
    // Set before the listener is registered, so the node gets a fixed priority, and that may still
    // be changed afterwards.
    node->setTouchPriority(-3);
    logClick(node);
    node->addTouchEventListener(true, false);
    node->setTouchPriority(-7);
    EXPECT_EQ(node->getTouchPriority(), -7);
    node->removeTouchEventListener();
}

TEST_F(RZBaseLifetimeTest, ANonSwallowingNodeLetsTheOneBelowTakeTheTouchToo) {
    for (bool swallow : {true, false}) {
        record.clear();
        b->setPosition(100.f, 100.f);  // on top of A
        logClick(a);
        logClick(b);
        b->setTouchSwallowsTouches(swallow);
        run("b0 250 200; e0");
        EXPECT_EQ(recorded(), swallow ? "B:click" : "B:click A:click");
    }
}

TEST_F(RZBaseLifetimeTest, TheEventRecordTracksOffsetsAndTurns) {
    RZTouchEvent last;
    // Copies the record, since it is read after the callback has returned.
    a->setOnMoving([&last](engine::Node*, RZTouchEvent* e) { last = *e; });
    run("b0 250 200; w40; m0 280 200; w40; m0 255 190");
    // Measured from the start at (250, 200), while stepOffset below is measured from the previous
    // point, (280, 200). The maximum keeps the largest distance per axis without its sign, here 30
    // and 10.
    EXPECT_EQ(last.worldOffset, Vec2(5.f, -10.f));
    EXPECT_EQ(last.maxWorldOffset, Vec2(30.f, 10.f));
    EXPECT_EQ(last.stepOffset, Vec2(-25.f, -10.f));
    EXPECT_EQ(last.elapsed, 80);
    // Where the drag puts the node: its start (100, 100) plus the offset (5, -10).
    EXPECT_EQ(last.point, Vec2(105.f, 90.f));
    EXPECT_EQ(last.node, static_cast<RZBase*>(a));
    // That step turned the drag left at (280, 200); the next record measures from there.
    EXPECT_EQ(last.directionOffset, Vec2(5.f, -10.f));
    run("m0 245 190");
    EXPECT_EQ(last.directionOffset, Vec2(-35.f, -10.f));
    run("e0");
}

TEST_F(RZBaseLifetimeTest, ANodeMayRemoveItselfFromAnyOfItsCallbacks) {
    struct Row {
        const char* where;
        const char* script;
    };
    const Row rows[] = {{"touchAble", "b0 250 200; e0"},
                        {"click", "b0 250 200; e0"},
                        {"moving", "b0 250 200; m0 290 200; e0"},
                        {"moveEnded", "b0 250 200; m0 290 200; e0"},
                        {"ended", "b0 250 200; e0"}};
    for (const Row& row : rows) {
        TestRZNode* node = TestRZNode::create();
        node->setPosition(100.f, 100.f);
        holder->addChild(node);
        frame();  // the holder now has the only reference
        std::string where = row.where;
        // Records first and removes last, as the removal may destroy the node along with the
        // callbacks that hold these captures.
        auto leave = [node, where, this](const char* hook) {
            record.push_back(hook);
            if (where == hook) node->removeFromParentAndCleanup(true);
        };
        node->setOnTouchAble([leave](engine::Node*, RZTouchEvent*) {
            leave("touchAble");
            return true;
        });
        if (where == "click") node->setOnClick([leave](engine::Node*, RZTouchEvent*) { leave("click"); });
        if (where == "moving" || where == "moveEnded") {
            node->setOnMoving([leave](engine::Node*, RZTouchEvent*) { leave("moving"); });
            node->setOnMoveEnded([leave](engine::Node*, RZTouchEvent*) { leave("moveEnded"); });
        }
        // An empty click handler gives these rows a tap to handle without adding to the record.
        if (where == "ended" || where == "touchAble") node->setOnClick([](engine::Node*, RZTouchEvent*) {});
        node->setOnTouchEnded([leave](engine::Node*, RZTouchEvent*) { leave("ended"); });
        record.clear();
        run(row.script);
        EXPECT_NE(std::find(record.begin(), record.end(), where), record.end()) << row.where;
        EXPECT_EQ(RZBase::globalMovingTouchId, -1) << row.where;
        EXPECT_EQ(b->getParent(), holder);
    }
}

// A node that is both clickable and zoomable reports the cancel twice, once as a single touch and
// once as a multi-touch.
TEST_F(RZBaseLifetimeTest, SystemCancelsAreLogged) {
    logClick(a);
    a->setZoomAble(true, false);
    engine::LogSink::setCapture(true);
    run("b0 250 200; c0");
    EXPECT_EQ(engine::LogSink::countContaining("touchCancelled: touch cancelled", "RZUtils"), 1u);
    EXPECT_EQ(engine::LogSink::countContaining("touchesCancelled: touches cancelled", "RZUtils"), 1u);
    engine::LogSink::setCapture(false);
    // Drains the captured records so they do not leak into a later test.
    engine::LogSink::takeRecords();
}

TEST(RZTouchEventTest, DragOutTests) {
    // maxOffset holds distances without sign, which is why the row that ends at -60 has 60 there.
    struct Row {
        Vec2 offset;
        Vec2 maxOffset;
        bool left, right, up, down;
    };
    const Row rows[] = {
        {Vec2(-60.f, 5.f), Vec2(60.f, 5.f), true, false, false, false},
        {Vec2(60.f, 0.f), Vec2(60.f, 0.f), false, true, false, false},    // straight: no division by zero
        {Vec2(60.f, 5.f), Vec2(60.f, 40.f), false, false, false, false},  // wandered too far across
        {Vec2(30.f, 5.f), Vec2(30.f, 5.f), false, false, false, false},   // not far enough
        {Vec2(2.f, 70.f), Vec2(2.f, 70.f), false, false, true, false},
        {Vec2(0.f, -70.f), Vec2(0.f, 70.f), false, false, false, true},
    };
    for (const Row& row : rows) {
        RZTouchEvent e;
        e.worldOffset = row.offset;
        e.maxWorldOffset = row.maxOffset;
        // 20 limits the straying across and 50 is the distance needed: the third row fails with 40
        // across, the fourth with 30 along.
        EXPECT_EQ(e.isDragOutLeft(2.f, 20.f, 50.f), row.left) << row.offset.x << "," << row.offset.y;
        EXPECT_EQ(e.isDragOutRight(2.f, 20.f, 50.f), row.right) << row.offset.x << "," << row.offset.y;
        EXPECT_EQ(e.isDragOutUp(2.f, 20.f, 50.f), row.up) << row.offset.x << "," << row.offset.y;
        EXPECT_EQ(e.isDragOutDown(2.f, 20.f, 50.f), row.down) << row.offset.x << "," << row.offset.y;
        EXPECT_EQ(e.isDragOut(2.f, 20.f, 50.f), row.left || row.right || row.up || row.down);
    }
}

}  // namespace
