/*
 * Drives horizontal and vertical lists through flings, page changes, lazy loading and background
 * swaps, and checks where they come to rest and what they report. makeList lays the entries out,
 * stage puts the list in a running scene and so shows its first page, and driver steps then move
 * time on. Settings that must shape the first page therefore go in before stage, and the rest
 * position of a moving list is read after settle. Free scrolling stops with the last entry at the
 * window's edge, while page mode counts in whole windows of 400 from kFirst.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ScrollFixture.h"
#include "framework/scroll/RZTrackBar.h"

using engine::Vec2;

namespace {

class RZScrollLayerPagingTest : public ScrollFixture {
protected:
    // Forty steps are enough for the flings and page moves started in these tests to come to rest.
    void settle() { driver.step(40); }
};

// One release of the list: it sits at start along its axis, is moved by d over ms, and must come
// to rest at settled. The other coordinate stays at kFirst.
struct FlingCase {
    bool horizontal;
    float start;
    float d;
    int64_t ms;
    float settled;
};

// The distance flung is d times the whole part of 200 / ms: 150 gives 1, not 1.33, so a d of -40
// carries the list 40 points. With ms at 1 the product is 8000 points, which the ends of the list
// cut short.
TEST_F(RZScrollLayerPagingTest, ReleaseFlingsByWholeStepsOfSpeed) {
    // Bounds -500 .. 100 across, 100 .. 700 down; the window is 1363 x 768.
    const FlingCase cases[] = {
        {true, 0.f, -40.f, 100, -80.f},                                 // 200 / 100 = 2
        {true, 0.f, -40.f, 150, -40.f},                                 // 200 / 150 = 1
        {true, 0.f, -40.f, 300, 0.f},                                   // too slow to fling
        {true, 0.f, -40.f, 0, 0.f},                                     // no time, no fling
        {true, 0.f, -30.f, 100, 0.f},                                   // too short to fling
        {true, 0.f, -31.f, 100, -62.f},   {true, 0.f, 40.f, 1, 100.f},  // far past the start: back to it
        {true, 0.f, -40.f, 1, -500.f},                                  // far past the end
        {false, 300.f, 40.f, 100, 380.f}, {false, 300.f, -40.f, 150, 260.f},
        {false, 300.f, 40.f, 1, 700.f},   {false, 300.f, -40.f, 1, 100.f},
    };
    for (const FlingCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.horizontal ? "H" : "V") << " d " << c.d << " ms " << c.ms);
        RZScrollLayer* list = stage(makeList(c.horizontal));
        list->setPosition(c.horizontal ? Vec2(c.start, kFirst) : Vec2(kFirst, c.start));
        list->updateScrollPosition(c.d, c.ms);
        settle();
        EXPECT_NEAR(along(list), c.settled, 1e-3);
    }
}

TEST_F(RZScrollLayerPagingTest, AFlingIsClampedToOneScreenPastTheEnd) {
    // Flung 8000 points past the end: the list still goes only 50 past it before settling.
    RZScrollLayer* list = stage(makeList(true));
    list->setPosition(0.f, kFirst);
    list->updateScrollPosition(-40.f, 1);
    float farthest = 0.f;
    // The overshoot is gone again once the list settles, so the extreme has to be sampled after
    // every step. The same 40 steps also bring the list back to its end, 100 + 400 - 1000 = -500.
    for (int i = 0; i < 40; ++i) {
        driver.step();
        farthest = std::min(farthest, list->getPositionX());
    }
    EXPECT_NEAR(farthest, -550.f, 0.5f);
    EXPECT_NEAR(list->getPositionX(), -500.f, 1e-3);
}

// Pages are the list's length over the window, rounded up unless the part above a whole number is
// under 0.05. 816 leaves 0.04 and stays at 2, 824 leaves 0.06 and becomes 3, and a lone entry of
// 10 is 0.025 of a window, which makes 0 pages.
TEST_F(RZScrollLayerPagingTest, PageCountDropsSliversUnderFivePercent) {
    struct Case {
        int entries;
        float entry;
        float pages;
    };
    // The window is 400: 816 is 2.04 windows, 824 is 2.06.
    const Case cases[] = {{8, 102.f, 2.f}, {8, 103.f, 3.f}, {8, 100.f, 2.f}, {4, 100.f, 1.f}, {1, 10.f, 0.f}};
    for (bool horizontal : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (horizontal ? "H " : "V ") << c.entries << " x " << c.entry);
            // Length and page count are known as soon as makeList has laid out the entries, so the
            // list needs no stage here.
            RZScrollLayer* list = makeList(horizontal, c.entries, c.entry);
            EXPECT_FLOAT_EQ(horizontal ? list->getContentWidth() : list->getContentHeight(),
                            c.entries * c.entry);
            EXPECT_FLOAT_EQ(list->getPageCount(), c.pages);
        }
}

// 1000 points in a 400 window are 2.5 windows, hence pages 0 to 2. With the flag on, a page
// outside that range becomes the nearest end; with it off the pages go round, -1 to 2 and 3 to 0.
TEST_F(RZScrollLayerPagingTest, OutOfRangePagesClampOrWrap) {
    struct Case {
        bool scrollEnabled;
        float asked;
        float shown;
    };
    const Case cases[] = {{true, -1.f, 0.f},  {true, 3.f, 2.f},  {true, 7.f, 2.f},
                          {false, -1.f, 2.f}, {false, 3.f, 0.f}, {false, 1.f, 1.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "enabled " << c.scrollEnabled << " page " << c.asked);
        RZScrollLayer* list = stage(makeList(true));
        list->setPageMode(true);
        list->setIsPageScrollAni(c.scrollEnabled);
        EXPECT_EQ(list->isMoveAble(), c.scrollEnabled);
        list->showPage(c.asked, false, false);
        // The jump is complete when showPage returns, so no step is needed before reading. Page 2
        // lies at 100 - 800 = -700, beyond the -500 where free scrolling ends: page mode is not
        // held to that end.
        EXPECT_FLOAT_EQ(list->getCurrentPage(), c.shown);
        // Pages start 400 apart from the first page's position.
        EXPECT_FLOAT_EQ(list->getPositionX(), kFirst - 400.f * c.shown);
    }
}

// The callback gets the new page and the one it left, and runs only when the two differ. Showing
// the current page again, or asking for the next one on page 2, adds no pair.
TEST_F(RZScrollLayerPagingTest, PageChangesReachTheCallbackAndTheDots) {
    RZScrollLayer* list = stage(makeList(true));
    list->setPageMode(true);
    RZTrackBar* dots = RZTrackBar::create();
    dots->retain();  // outlives the first list
    // The bar takes its count and selection from the list as it is attached: three pages, the
    // first one current.
    list->setPageChangedTrackbar(dots);
    EXPECT_TRUE(dots->isVisible());
    EXPECT_EQ(dots->getCount(), 3);
    EXPECT_EQ(dots->getSelectedIndex(), 0);
    std::vector<std::pair<float, float>> changes;
    list->setOnPageChange([&](engine::Node* node, float page, float previous) {
        EXPECT_EQ(node, list);
        changes.emplace_back(page, previous);
    });
    list->showNextPage();
    list->showCurrPage(true);
    list->showNextPage();
    list->showNextPage();  // already on the last page
    list->showPrevPage();
    // No step runs between the calls above, so each one starts from the page last asked for and
    // not from how far the list has moved. It ends on page 1, at 100 - 400 = -300.
    settle();
    EXPECT_EQ(changes, (std::vector<std::pair<float, float>>{{1.f, 0.f}, {2.f, 1.f}, {1.f, 2.f}}));
    EXPECT_EQ(dots->getSelectedIndex(), 1);
    EXPECT_NEAR(list->getPositionX(), -300.f, 1e-3);

    // One page: the dots are hidden.
    RZScrollLayer* shortList = stage(makeList(true, 4));
    shortList->setPageChangedTrackbar(dots);
    EXPECT_FALSE(dots->isVisible());
    dots->release();
}

TEST_F(RZScrollLayerPagingTest, PageItemsAndLazyLoadingCoverTheNeighbours) {
    // 20 entries, five pages of four.
    RZScrollLayer* list = makeList(true, 20);
    // Both modes are set before stage, because showing the first page is also the first lazy load.
    list->setLazyLoad(true);
    list->setPageMode(true);
    stage(list);
    int first = -1, last = -1;
    float offset = 0.f;
    // Both indices are inclusive. Entry 4 begins 400 along the list, and 400 - 100 gives the
    // offset of 300.
    list->getPageItems(1.f, &first, &last, &offset);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(last, 7);
    EXPECT_FLOAT_EQ(offset, 300.f);  // entry 4's left edge less the first page's x

    // Reads what is loaded from the visibility of the entries' content. The indices come out in
    // rising order, so front and back are the lowest and highest loaded entry.
    auto shown = [&] {
        std::vector<int> on;
        for (int i = 0; i < list->getItemCount(); ++i)
            if (list->getItem(i)->getContentNode()->isVisible()) on.push_back(i);
        return on;
    };
    // On stage the first page and the next one are loaded.
    EXPECT_EQ(shown().front(), 0);
    EXPECT_EQ(shown().back(), 7);
    list->showPage(2.f, false, false);
    // From the first entry of page 1 to the last of page 3.
    EXPECT_EQ(shown(), (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    // The last page has no page after it, so the range runs from the first entry of page 3 to the
    // end of the list.
    list->showPage(4.f, false, false);
    EXPECT_EQ(shown().front(), 12);
    EXPECT_EQ(shown().back(), 19);

    // This call keeps no neighbours: only the asked page stays visible, and it becomes the current
    // one.
    list->showPageAndHideOther(1.f);
    EXPECT_EQ(shown(), (std::vector<int>{4, 5, 6, 7}));
    EXPECT_EQ(list->getCurrentPageFirstItem(), list->getItem(4));
}

// Outside page mode the page is a fraction, the distance from the first position over the window:
// (300 - 100) / 400 = 0.5. A position of 5000 would give 12.25.
TEST_F(RZScrollLayerPagingTest, FreeListsReportPagesFromThePosition) {
    RZScrollLayer* list = stage(makeList(false));
    list->setPosition(kFirst, 300.f);
    EXPECT_FLOAT_EQ(list->getCurrentPage(), 0.5f);
    EXPECT_FLOAT_EQ(list->getPageFromPosition(5000.f), 2.f);  // capped at the last page
    // The last position brings the end of the list to the end of the window: 100 + 600 = 700 for a
    // vertical list, 100 - 600 = -500 for a horizontal one.
    list->showLast(false, false);
    settle();
    EXPECT_FLOAT_EQ(list->getPositionY(), 700.f);
    EXPECT_EQ(list->getLastPagePosition(), Vec2(kFirst, 700.f));

    RZScrollLayer* across = stage(makeList(true));
    across->showLast(false, false);
    settle();
    EXPECT_FLOAT_EQ(across->getPositionX(), -500.f);
    // The first space is added at the start, 100 + 20 = 120, and the second beyond the end, -500 -
    // 30 = -530.
    across->setScrollFirstLastSpace(20.f, 30.f);
    EXPECT_FLOAT_EQ(across->getMinPosition(), -530.f);
    EXPECT_FLOAT_EQ(across->getMaxPosition(), 120.f);
}

// With a window of 0 a page number worked out by division has no finite value, hence the isfinite
// check. Paging forward, back or to the end must leave such a list at its first position, on page
// 0.
TEST_F(RZScrollLayerPagingTest, EmptyAndWindowlessListsStayPut) {
    for (bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
        // A layout list with nothing in it, and one with no size at all.
        for (float window : {400.f, 0.f}) {
            RZScrollLayer* list = stage(makeList(horizontal, 0, 100.f, window));
            EXPECT_FLOAT_EQ(list->getPageCount(), 0.f);
            EXPECT_FLOAT_EQ(horizontal ? list->getContentWidth() : list->getContentHeight(), 0.f);
            EXPECT_EQ(list->getCurrentPageFirstItem(), nullptr);
            EXPECT_TRUE(std::isfinite(list->getPageFromPosition(-250.f)));
            list->setPageMode(true);
            list->showNextPage();
            list->showPrevPage();
            list->showLast(true, true);
            settle();
            EXPECT_EQ(list->getPosition(), Vec2(kFirst, kFirst));
            EXPECT_FLOAT_EQ(list->getCurrentPage(), 0.f);
        }
    }
}

// The picture moves against the list to hold its place in the window: 300 - 100 = 200 with the
// list at 100, and 300 + 300 = 600 with the list at -300. Only the child with the background tag
// is moved; the one tagged 7 stays at zero.
TEST_F(RZScrollLayerPagingTest, LayoutBackgroundStaysCentredInTheWindow) {
    RZScrollLayer* list = makeList(true);
    engine::Node* picture = engine::Node::create();
    list->getProtectedNode()->addChild(picture, 0, RZScrollLayer::kLayoutBackgroundTag);
    engine::Node* other = engine::Node::create();
    list->getProtectedNode()->addChild(other, 0, 7);
    list->lockLayerJsonBackground();
    stage(list);
    driver.step();
    // The window's centre (300, 200) in the list's own space.
    EXPECT_EQ(picture->getPosition(), Vec2(200.f, 100.f));
    list->setPosition(-300.f, kFirst);
    driver.step();
    EXPECT_EQ(picture->getPosition(), Vec2(600.f, 100.f));
    EXPECT_EQ(other->getPosition(), Vec2::ZERO);
}

TEST_F(RZScrollLayerPagingTest, BackgroundIsReplacedAndSitsUnderTheEntries) {
    RZScrollLayer* list = stage(makeList(true, 2));
    RZLayer* first = RZLayer::create();
    list->setBackground(first, 5.f, 6.f);
    EXPECT_EQ(first->getParent(), list);
    EXPECT_EQ(first->getLocalZOrder(), -1000);
    EXPECT_EQ(first->getPosition(), Vec2(5.f, 6.f));
    driver.step();                         // the list holds it alone now
    // The list must not let go of the old background before it has hold of the new one: here they
    // are the same node, and dropping the last reference would free it before it is added again.
    list->setBackground(first, 1.f, 2.f);  // the same one again
    EXPECT_EQ(first->getParent(), list);
    EXPECT_EQ(first->getPosition(), Vec2(1.f, 2.f));
    RZLayer* second = RZLayer::create();
    // The extra references keep both nodes alive, so their parents can still be read after the
    // list has dropped them.
    first->retain();
    second->retain();
    list->setBackground(second, 0.f, 0.f);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(list->getBackground(), second);
    first->release();
    list->setBackground(nullptr, 0.f, 0.f);
    EXPECT_EQ(second->getParent(), nullptr);
    EXPECT_EQ(list->getBackground(), nullptr);
    second->release();
}

// Game code may take the background out itself; the list still holds it, so replacing it later
// lets go of a live node rather than a freed one.
TEST_F(RZScrollLayerPagingTest, ABackgroundRemovedByTheGameCanStillBeReplaced) {
    RZScrollLayer* list = stage(makeList(true, 2));
    RZLayer* first = RZLayer::create();
    list->setBackground(first, 0.f, 0.f);
    driver.step();  // only the list and its children hold it now
    first->removeFromParentAndCleanup(true);
    driver.step();
    // The old background has no parent by now, so the swap cannot count on finding it among the
    // list's children.
    RZLayer* second = RZLayer::create();
    list->setBackground(second, 3.f, 4.f);
    EXPECT_EQ(list->getBackground(), second);
    EXPECT_EQ(second->getParent(), list);
}

}  // namespace
