/*
 * Checks that Touch keeps its points in UI space, where y grows downward, and answers getLocation
 * and getDelta in design space, where y grows upward. The first two tests feed setTouchInfo
 * directly and read back both forms; the last sends a began, moved and ended batch through an
 * EventDispatcher and records what the listener is handed.
 */
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/MultiTouchListener.h"
#include "engine/events/Touch.h"

using namespace engine;

namespace {

void expectVec(const Vec2& actual, float x, float y) {
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
}

}  // namespace

TEST(Touch, KeepsUiPointsAndAnswersInDesignSpace) {
    Touch touch;
    touch.setTouchInfo(3, 100, 200);
    EXPECT_EQ(touch.getID(), 3);
    expectVec(touch.getLocationInView(), 100, 200);
    expectVec(touch.getLocation(), 100, 568);  // y flipped against the 768-high design space
    // A fresh touch starts where it is and has not moved.
    expectVec(touch.getPreviousLocation(), 100, 568);
    expectVec(touch.getStartLocation(), 100, 568);
    expectVec(touch.getDelta(), 0, 0);

    // Two further updates are needed to tell the previous point from the start point, which would
    // be equal after one. Each update shifts the last point into previous, while start stays at
    // the first call.
    touch.setTouchInfo(3, 110, 190);
    touch.setTouchInfo(3, 125, 170);
    expectVec(touch.getLocation(), 125, 598);
    expectVec(touch.getPreviousLocation(), 110, 578);
    expectVec(touch.getStartLocation(), 100, 568);
    // x gives 125 - 110 = 15, and the flipped y values give 598 - 578 = 20, although the UI y fell
    // from 190 to 170.
    expectVec(touch.getDelta(), 15, 20);  // up the screen is positive y
    expectVec(touch.getPreviousLocationInView(), 110, 190);
    expectVec(touch.getStartLocationInView(), 100, 200);
}

TEST(Touch, CopyIsIndependentWithItsOwnReference) {
    Touch original;
    original.setTouchInfo(1, 10, 20);
    // Raises the original's count first, so a copy that took the count along would not report 1.
    // The release at the end balances it.
    original.retain();
    Touch copy(original);
    EXPECT_EQ(copy.getReferenceCount(), 1u);
    EXPECT_EQ(copy.getID(), 1);
    expectVec(copy.getLocation(), 10, 748);

    copy.setTouchInfo(1, 50, 60);
    expectVec(original.getLocationInView(), 10, 20);
    expectVec(copy.getPreviousLocationInView(), 10, 20);  // the copy carries the history on
    expectVec(copy.getStartLocationInView(), 10, 20);
    original.release();
}

// Hosts report design-space points; listeners see the same points back through getLocation and the
// UI form through getLocationInView, on one Touch object per finger from began to ended.
TEST(Touch, HostBatchesStoreDesignPointsThroughUiSpace) {
    EventDispatcher dispatcher;
    auto* listener = MultiTouchListener::create();
    std::vector<Touch*> seen;
    std::vector<Vec2> locations, views, deltas;
    // Values are read inside the callback because the same Touch is updated by later batches. The
    // stored pointers serve only to compare identity.
    auto record = [&](const std::vector<Touch*>& touches, Event*) {
        for (Touch* t : touches) {
            seen.push_back(t);
            locations.push_back(t->getLocation());
            views.push_back(t->getLocationInView());
            deltas.push_back(t->getDelta());
        }
    };
    listener->onTouchesBegan = record;
    listener->onTouchesMoved = record;
    listener->onTouchesEnded = record;
    dispatcher.addEventListenerWithFixedPriority(listener, 1);

    const int ids[] = {7};
    const Vec2 down[] = {{200, 100}}, move[] = {{230, 140}}, up[] = {{240, 150}};
    dispatcher.handleTouches(EventTouch::EventCode::BEGAN, 1, ids, down);
    dispatcher.handleTouches(EventTouch::EventCode::MOVED, 1, ids, move);
    dispatcher.handleTouches(EventTouch::EventCode::ENDED, 1, ids, up);

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[1], seen[2]);
    expectVec(locations[0], 200, 100);
    expectVec(views[0], 200, 668);
    expectVec(locations[1], 230, 140);
    expectVec(deltas[1], 30, 40);
    expectVec(locations[2], 240, 150);
    // 768 - 150 = 618, the same flip that turned 100 into 668.
    expectVec(views[2], 240, 618);
    AutoreleasePool::getInstance()->clear();
}
