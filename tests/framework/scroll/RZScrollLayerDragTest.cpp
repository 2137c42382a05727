#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ScrollFixture.h"

using engine::Vec2;

namespace {

// Whole gestures through the host's input pump. The host clock moves 1/60 s a frame, so a drag of
// n moves lasts n + 1 frames from finger down to finger up: 4 moves is 83 ms, which flings with
// speed 200 / 83 = 2; 30 moves is 516 ms, which never flings.
class RZScrollLayerDragTest : public ScrollFixture {};

struct DragCase {
    const char* name;
    bool horizontal;
    bool pageMode;
    float start;   // the list's position along the axis before the drag
    float finger;  // the finger's travel along the axis
    float across;  // and across it
    int moves;
    float settled;   // where the list rests
    float farthest;  // the farthest point reached past an end while settling; NAN: never past one
};

const DragCase kDragCases[] = {
    // Free lists: bounds -500 .. 100 (horizontal) and 100 .. 700 (vertical).
    {"slowDragLeft", true, false, 100.f, -200.f, 0.f, 30, -100.f, NAN},
    {"slowDragUp", false, false, 100.f, 200.f, 0.f, 30, 300.f, NAN},
    {"diagonalDragMovesOnlyAlongTheList", true, false, 100.f, -200.f, 150.f, 30, -100.f, NAN},
    {"diagonalDragMovesOnlyAlongTheListV", false, false, 100.f, 200.f, -150.f, 30, 300.f, NAN},
    // 20 + 2 x -80; 180 + 2 x 80.
    {"fastFlickLeft", true, false, 100.f, -80.f, 0.f, 4, -140.f, NAN},
    {"fastFlickUp", false, false, 100.f, 80.f, 0.f, 4, 340.f, NAN},
    // Flung past the far end: out 50 beyond it, then back to it.
    {"flickPastTheEndOvershoots", true, false, 100.f, -240.f, 0.f, 4, -500.f, -550.f},
    {"flickPastTheEndOvershootsV", false, false, 400.f, 240.f, 0.f, 4, 700.f, 750.f},
    {"flickPastTheStartOvershoots", true, false, -300.f, 200.f, 0.f, 4, 100.f, 150.f},
    // Dragged slowly past an end: the release springs back to it without overshooting.
    {"slowDragPastTheStartBouncesBack", true, false, 100.f, 150.f, 0.f, 30, 100.f, NAN},
    {"slowDragPastTheEndBouncesBackV", false, false, 700.f, 150.f, 0.f, 30, 700.f, NAN},
    // Page views (pages at x 100, -300, -700 and y 100, 500, 900), starting on the middle page.
    {"pageNextPastThreshold", true, true, -300.f, -101.f, 0.f, 30, -700.f, NAN},
    {"pageStaysAtThreshold", true, true, -300.f, -100.f, 0.f, 30, -300.f, NAN},
    {"pagePrevPastThreshold", true, true, -300.f, 101.f, 0.f, 30, 100.f, NAN},
    {"pageStaysAtThresholdBack", true, true, -300.f, 100.f, 0.f, 30, -300.f, NAN},
    {"pageFlickTurnsOnePage", true, true, -300.f, -300.f, 0.f, 4, -700.f, NAN},
    {"pageNextPastThresholdV", false, true, 500.f, 101.f, 0.f, 30, 900.f, NAN},
    {"pageStaysAtThresholdV", false, true, 500.f, 100.f, 0.f, 30, 500.f, NAN},
    {"pagePrevPastThresholdV", false, true, 500.f, -101.f, 0.f, 30, 100.f, NAN},
    {"pageStaysAtThresholdBackV", false, true, 500.f, -100.f, 0.f, 30, 500.f, NAN},
};

TEST_F(RZScrollLayerDragTest, DragsSettleWhereTheyShould) {
    for (const DragCase& c : kDragCases) {
        SCOPED_TRACE(c.name);
        RZScrollLayer* list = stage(makeList(c.horizontal));
        list->setPageMode(c.pageMode);
        list->setPosition(c.horizontal ? Vec2(c.start, kFirst) : Vec2(kFirst, c.start));
        if (c.pageMode) list->showPage(list->getPageFromPosition(c.start), false, false);
        int stops = 0;
        list->setOnScrollStoped([&stops](engine::Node*) { ++stops; });

        const Vec2 from = inside(list);
        const Vec2 finger = c.horizontal ? Vec2(c.finger, c.across) : Vec2(c.across, c.finger);
        ASSERT_TRUE(driver.drag(from, from + finger, c.moves));
        float farthest = NAN;
        bool approaching = true;
        float gap = std::fabs(along(list) - c.settled);
        const float low = list->getMinPosition(), high = list->getMaxPosition();
        for (int frame = 0; frame < 40; ++frame) {
            driver.step();
            const float at = along(list);
            if (!c.pageMode && (at < low - 0.5f || at > high + 0.5f))
                farthest =
                    std::isnan(farthest) ? at : (at < low ? std::min(farthest, at) : std::max(farthest, at));
            const float now = std::fabs(at - c.settled);
            if (now > gap + 1e-3f) approaching = false;
            gap = now;
        }
        EXPECT_NEAR(along(list), c.settled, 1e-3);
        // Across the list nothing moved.
        EXPECT_FLOAT_EQ(c.horizontal ? list->getPositionY() : list->getPositionX(), kFirst);
        if (std::isnan(c.farthest))
            EXPECT_TRUE(approaching) << "went past where it settled";
        else
            EXPECT_NEAR(farthest, c.farthest, 0.5f);
        EXPECT_EQ(stops, 1);
        EXPECT_EQ(list->getActionByTag(RZScrollLayer::kScrollActionTag), nullptr);
    }
}

TEST_F(RZScrollLayerDragTest, DragPastAnEndIsDamped) {
    // 100 past an end, a step of 30 moves the list by 30 x 50 / 150 = 10; the next, 110 past, by
    // 30 x 50 / 160.
    for (bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
        RZScrollLayer* list = stage(makeList(horizontal));
        const float end = horizontal ? list->getMinPosition() : list->getMaxPosition();
        const float out = horizontal ? -1.f : 1.f;  // the way past that end
        list->setPosition(horizontal ? Vec2(end - 100.f, kFirst) : Vec2(kFirst, end + 100.f));
        const Vec2 from = inside(list);
        driver.touch(testsupport::Driver::TouchCode::BEGAN, 0, from);
        driver.touch(testsupport::Driver::TouchCode::MOVED, 0, from + axis(horizontal, 30.f * out));
        driver.step();
        EXPECT_NEAR(along(list), end + out * 110.f, 1e-3);
        driver.touch(testsupport::Driver::TouchCode::MOVED, 0, from + axis(horizontal, 60.f * out));
        driver.step();
        EXPECT_NEAR(along(list), end + out * (110.f + 30.f * 50.f / 160.f), 1e-3);
        // A slow release springs back to the end.
        driver.step(20);
        driver.touch(testsupport::Driver::TouchCode::ENDED, 0, from + axis(horizontal, 60.f * out));
        driver.step(30);
        EXPECT_NEAR(along(list), end, 1e-3);
    }
}

TEST_F(RZScrollLayerDragTest, OnlyTouchesThatStartInTheWindowDrag) {
    RZScrollLayer* list = stage(makeList(true));
    const Vec2 outside(60.f, 200.f);  // left of the window (100 .. 500)
    driver.drag(outside, outside + Vec2(200.f, 0.f), 30);
    EXPECT_FLOAT_EQ(list->getPositionX(), kFirst);
    // A new window: the old one no longer counts.
    list->setScrollRect(engine::Rect(0.f, 100.f, 80.f, 200.f));
    EXPECT_EQ(list->getTouchRect(), list->getScrollRect());
    driver.drag(outside, outside + Vec2(-55.f, 0.f), 30);
    EXPECT_NEAR(list->getPositionX(), kFirst - 55.f, 1e-3);
    const Vec2 before = inside(list) + Vec2(200.f, 0.f);
    driver.drag(before, before + Vec2(-100.f, 0.f), 30);
    EXPECT_NEAR(list->getPositionX(), kFirst - 55.f, 1e-3);
}

TEST_F(RZScrollLayerDragTest, ANewTouchStopsTheSettling) {
    RZScrollLayer* list = stage(makeList(true));
    const Vec2 from = inside(list);
    driver.drag(from, from + Vec2(-80.f, 0.f), 4);
    driver.step(5);
    ASSERT_NE(list->getActionByTag(RZScrollLayer::kScrollActionTag), nullptr);
    const float moving = list->getPositionX();
    driver.touch(testsupport::Driver::TouchCode::BEGAN, 0, from);
    driver.step(10);
    EXPECT_FLOAT_EQ(list->getPositionX(), moving);
    EXPECT_EQ(list->getActionByTag(RZScrollLayer::kScrollActionTag), nullptr);
    driver.touch(testsupport::Driver::TouchCode::ENDED, 0, from);
    driver.step(20);
    EXPECT_FLOAT_EQ(list->getPositionX(), moving);
}

TEST_F(RZScrollLayerDragTest, PausedListIgnoresDragsUntilResumed) {
    RZScrollLayer* list = stage(makeList(true));
    list->pauseScroll();
    EXPECT_TRUE(list->isScrollPaused());
    const Vec2 from = inside(list);
    driver.drag(from, from + Vec2(-200.f, 0.f), 30);
    EXPECT_FLOAT_EQ(list->getPositionX(), kFirst);
    list->resumeScroll();
    driver.step(3);
    EXPECT_TRUE(list->isScrollPaused());  // takes a tenth of a second
    driver.step(6);
    EXPECT_FALSE(list->isScrollPaused());
    driver.drag(from, from + Vec2(-200.f, 0.f), 30);
    EXPECT_NEAR(list->getPositionX(), -100.f, 1e-3);
}

// A pause that comes while a resume is still waiting (a dialog closes and the next opens) wins:
// the list stays paused until it is resumed again.
TEST_F(RZScrollLayerDragTest, APauseAfterAResumeKeepsTheListPaused) {
    RZScrollLayer* list = stage(makeList(true));
    list->pauseScroll();
    list->resumeScroll();
    driver.step(2);
    list->pauseScroll();
    driver.step(12);
    EXPECT_TRUE(list->isScrollPaused());
    const Vec2 from = inside(list);
    driver.drag(from, from + Vec2(-200.f, 0.f), 30);
    EXPECT_FLOAT_EQ(list->getPositionX(), kFirst);

    list->resumeScroll();
    driver.step(12);
    EXPECT_FALSE(list->isScrollPaused());
    driver.drag(from, from + Vec2(-200.f, 0.f), 30);
    EXPECT_NEAR(list->getPositionX(), -100.f, 1e-3);
}

TEST_F(RZScrollLayerDragTest, LimitedScrollHoldsTheDragAndFlingsWithoutOvershoot) {
    RZScrollLayer* list = stage(makeList(true));
    list->setLimitScroll(true, 20.f, 30.f);  // -530 .. 120
    const Vec2 from = inside(list);
    driver.drag(from, from + Vec2(80.f, 0.f), 30);
    EXPECT_FLOAT_EQ(list->getPositionX(), 120.f);  // held, not damped
    driver.step(30);
    EXPECT_NEAR(list->getPositionX(), 100.f, 1e-3);

    list->setPosition(-300.f, kFirst);
    driver.drag(from, from + Vec2(-200.f, 0.f), 4);  // flung far past -500
    float farthest = list->getPositionX();
    for (int i = 0; i < 30; ++i) {
        driver.step();
        farthest = std::min(farthest, list->getPositionX());
    }
    EXPECT_NEAR(list->getPositionX(), -500.f, 1e-3);
    EXPECT_GE(farthest, -500.001f);

    list->setLimitScroll(false, 0.f, 0.f);
    EXPECT_EQ(list->getMoveAbleRect().size.width, 0.f);
}

}  // namespace
