/*
 * Checks how a scrolling list adds, removes and clicks its entries by running it in the test
 * driver frame by frame. The item tests share a staged five-entry list, its original nodes and a
 * counter of finished callbacks. A call changes the entry count and order at once while positions
 * settle over later frames, so tests look right after the call, then step past the duration and
 * look again. At 1/60 s a frame, 0.2 s takes 12 frames. The click test builds its own list from
 * given items and taps it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScrollFixture.h"

using engine::Node;
using engine::Vec2;

namespace {

// Entries coming and going: five entries of 100 in a 400 window unless a test says otherwise.
class RZScrollLayerItemsTest : public ScrollFixture {
protected:
    void SetUp() override {
        ScrollFixture::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so without this check
        // the list would be built on a fixture that was not set up.
        if (IsSkipped()) return;
        list = stage(makeList(horizontal, 5));
        // An index into cells is the entry's starting place and stays fixed: after entry 1 goes,
        // cells[3] is entry 2. The pointers hold no reference, so a node dropped by a removal must
        // not be read through them.
        for (int i = 0; i < 5; ++i) cells.push_back(list->getItem(i)->getContentNode());
    }

    // The callback receives the list, not the entry concerned. It writes to this fixture, so it
    // must not run after the test has ended.
    RZScrollLayer::ItemCallback recordDone() {
        return [this](Node* node) {
            EXPECT_EQ(node, list);
            ++done;
        };
    }
    // The length runs along the scroll axis; the other side is 200.
    static RZLayer* newCell(float length, bool horizontal) {
        RZLayer* cell = RZLayer::create();
        cell->setContentSize(horizontal ? engine::Size(length, 200.f) : engine::Size(200.f, length));
        return cell;
    }

    bool horizontal = true;
    RZScrollLayer* list = nullptr;
    std::vector<Node*> cells;
    int done = 0;
};

TEST_F(RZScrollLayerItemsTest, RemovingSlidesTheLaterEntriesBack) {
    list->removeItem(1, 0.2f, true, recordDone());
    EXPECT_EQ(list->getChildByName("cell1"), nullptr);
    EXPECT_EQ(list->getItemCount(), 4);
    // A tag is the entry's index and is renumbered before anything slides: cells[3] goes from 3 to
    // 2 here.
    for (int i = 2; i < 5; ++i) EXPECT_EQ(cells[i]->getTag(), i - 1);
    EXPECT_EQ(list->getItemIndex(cells[3]), 2);
    // Half of the 12 frames: cells[2] is still on its way from x 200 to 100.
    driver.step(6);
    EXPECT_EQ(done, 0);
    EXPECT_GT(cells[2]->getPositionX(), 100.f);
    driver.step(8);
    EXPECT_EQ(done, 1);
    for (int i = 2; i < 5; ++i) {
        EXPECT_FLOAT_EQ(cells[i]->getPositionX(), 100.f * (i - 1));
        // The saved position has to follow the slide too, not just the visible one.
        EXPECT_EQ(RZBase::convertToRZBase(cells[i])->getSavedPosition(), cells[i]->getPosition());
    }
    EXPECT_FLOAT_EQ(cells[0]->getPositionX(), 0.f);
    EXPECT_FLOAT_EQ(list->getContentWidth(), 400.f);
    // More frames show that the callback is not repeated.
    driver.step(20);
    EXPECT_EQ(done, 1);
}

TEST_F(RZScrollLayerItemsTest, RemovingTheLastEntryMovesNothingButStillFinishes) {
    list->removeItem(cells[4], 0.2f, false, recordDone());
    EXPECT_EQ(cells[4]->getParent(), list);  // the node stays, the entry goes
    EXPECT_EQ(list->getItemCount(), 4);
    // The callback still comes after the duration although no later entry has to slide, so a
    // caller can wait for it.
    driver.step(14);
    EXPECT_EQ(done, 1);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(cells[i]->getPositionX(), 100.f * i);
    EXPECT_FLOAT_EQ(list->getContentWidth(), 400.f);
}

TEST_F(RZScrollLayerItemsTest, RemovingWhatIsNotThereDoesNothing) {
    Node* stranger = newCell(100.f, true);
    stranger->setTag(2);  // an entry's index, but not an entry
    // Valid indexes are 0 to 4, so these two just miss on either side. Removal ignores them,
    // whereas insertion takes a negative index as the front.
    list->removeItem(-1, 0.f, true, recordDone());
    list->removeItem(5, 0.f, true, recordDone());
    list->removeItem(stranger, 0.f, true, recordDone());
    // The cast picks the overload, since a bare nullptr would fit both the node and the item
    // versions.
    list->removeItem(static_cast<RZScrollItem*>(nullptr), 0.f, true, recordDone());
    driver.step(3);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(list->getItemCount(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(cells[i]->getParent(), list);
}

TEST_F(RZScrollLayerItemsTest, InsertingOpensAGapAfterTheDelayThenAddsTheNode) {
    engine::Scene* elsewhere = engine::Scene::create();
    // This scene is not staged, so the test holds it, and the cell in it, across the frames until
    // the release at the end.
    elsewhere->retain();
    RZLayer* cell = newCell(100.f, true);
    cell->setPositionY(7.f);
    elsewhere->addChild(cell);
    const Vec2 place =
        list->insertItem(1, RZScrollItem::create(cell, 100.f, 200.f), 0.2f, recordDone(), 0.1f);
    // Slot 1 starts at 100 and the cell is centred in it, 100 + 100 / 2 = 150; the y of 7 set
    // beforehand is kept.
    EXPECT_EQ(place, Vec2(150.f, 7.f));
    EXPECT_EQ(list->getItemCount(), 6);
    EXPECT_EQ(list->getItem(1)->getContentNode(), cell);
    for (int i = 1; i < 5; ++i) EXPECT_EQ(cells[i]->getTag(), i + 1);
    driver.step(5);  // still in the delay
    EXPECT_FLOAT_EQ(cells[1]->getPositionX(), 100.f);
    EXPECT_EQ(cell->getParent(), elsewhere);
    // 19 frames in all, 317 ms, pass the 0.1 s delay plus the 0.2 s slide.
    driver.step(14);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(cell->getParent(), list);
    EXPECT_EQ(cell->getPosition(), place);
    EXPECT_EQ(cell->getSavedPosition(), place);
    for (int i = 1; i < 5; ++i) EXPECT_FLOAT_EQ(cells[i]->getPositionX(), 100.f * (i + 1));
    EXPECT_FLOAT_EQ(list->getContentWidth(), 600.f);
    elsewhere->release();
}

TEST_F(RZScrollLayerItemsTest, InsertsInTheSameFrameAllFinish) {
    // The last entry sits at the far end of its slot: 500 + 100 - 60 / 2.
    RZLayer* narrow = newCell(60.f, true);
    RZLayer* wide = newCell(100.f, true);
    const Vec2 atEnd = list->addItem(RZScrollItem::create(narrow, 100.f, 200.f), 0.1f, recordDone(), 0.f);
    EXPECT_FLOAT_EQ(atEnd.x, 570.f);
    // The index -3 is taken as 0. This insert starts while the first is pending, and neither may
    // cancel the other's callback or node.
    const Vec2 first =
        list->insertItem(-3, RZScrollItem::create(wide, 100.f, 200.f), 0.1f, recordDone(), 0.f);
    EXPECT_FLOAT_EQ(first.x, 50.f);
    EXPECT_EQ(list->getItem(0)->getContentNode(), wide);
    driver.step(10);
    EXPECT_EQ(done, 2);
    EXPECT_EQ(narrow->getParent(), list);
    EXPECT_EQ(wide->getParent(), list);
    EXPECT_FLOAT_EQ(list->getContentWidth(), 700.f);
}

TEST_F(RZScrollLayerItemsTest, AListThatGoesWithAnInsertPendingLetsGoOfTheNode) {
    RZLayer* cell = newCell(100.f, true);
    cell->retain();
    driver.step();  // the test's hold is the only one left
    const unsigned int held = cell->getReferenceCount();
    // Delay and slide add up to 1 s, or 60 frames, so the 70 steps below run past the moment this
    // insert would have finished.
    list->insertItem(0, RZScrollItem::create(cell, 100.f, 200.f), 0.5f, recordDone(), 0.5f);
    driver.run(engine::Scene::create());  // the list leaves the stage and is dropped
    driver.step(70);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(cell->getReferenceCount(), held);
    cell->release();
}

class RZVScrollLayerItemsTest : public RZScrollLayerItemsTest {
protected:
    void SetUp() override {
        // The base SetUp reads the direction when it makes the list, so it must be set first.
        horizontal = false;
        RZScrollLayerItemsTest::SetUp();
    }
};

TEST_F(RZVScrollLayerItemsTest, VerticalEntriesSlideUpAndDown) {
    // Entries run down from the top (y 300, 200, ...).
    list->removeItem(0, 0.1f, true, recordDone());
    driver.step(8);
    for (int i = 1; i < 5; ++i) EXPECT_FLOAT_EQ(cells[i]->getPositionY(), 300.f - 100.f * (i - 1));
    RZLayer* cell = newCell(100.f, false);
    const Vec2 place = list->insertItem(1, RZScrollItem::create(cell, 200.f, 100.f), 0.1f, recordDone(), 0.f);
    // With four entries left the content is 400 high; slot 1 spans y 300 down to 200, so its
    // centre is 250.
    EXPECT_FLOAT_EQ(place.y, 400.f - 100.f - 50.f);
    driver.step(8);
    EXPECT_EQ(done, 2);
    EXPECT_FLOAT_EQ(cells[1]->getPositionY(), 300.f);
    // The list grows downwards: cells[1] stays at the top, cells[2] moves from 200 to 100 and
    // cells[4] ends at -100.
    for (int i = 2; i < 5; ++i) EXPECT_FLOAT_EQ(cells[i]->getPositionY(), 300.f - 100.f * i);
    EXPECT_FLOAT_EQ(list->getContentHeight(), 500.f);
}

// Lists built from given items: entries that take taps.
class RZScrollLayerClickTest : public ScrollFixture {};

TEST_F(RZScrollLayerClickTest, TapsInsideTheTouchRectangleClickAndSelect) {
    RZHScrollLayer* list = RZHScrollLayer::create();
    std::vector<RZScrollItem*> items;
    std::vector<RZLayer*> cells;
    for (int i = 0; i < 3; ++i) {
        RZLayer* cell = RZLayer::create();
        cell->setContentSize(engine::Size(100.f, 100.f));
        // With the anchor counted, a position is the cell's centre, so y 150 puts it in the middle
        // of the window's 100 .. 200.
        cell->setIgnoreAnchorPointForPosition(false);
        cell->setPositionY(150.f);
        cells.push_back(cell);
        items.push_back(RZScrollItem::create(cell, 100.f, 100.f));
    }
    list->selectable = true;
    // Window 100 .. 400 across; taps count only up to x 250.
    list->initWithItems(items, engine::Rect(100.f, 100.f, 300.f, 100.f),
                        engine::Rect(100.f, 100.f, 150.f, 100.f), false, 200, engine::Color3B(166, 166, 166),
                        true, false, true, 0.f, 0.f);
    EXPECT_FLOAT_EQ(list->getContentWidth(), 300.f);
    // Entries start at the window's left edge: 100 + 100 + 100 / 2 = 250.
    EXPECT_FLOAT_EQ(cells[1]->getPositionX(), 250.f);
    std::vector<Node*> clicked;
    list->setOnItemClick([&clicked](Node* node, RZTouchEvent*) { clicked.push_back(node); });
    stage(list);

    driver.tap(Vec2(150.f, 150.f));
    EXPECT_EQ(list->getSelectedItem(), 0);
    EXPECT_TRUE(cells[0]->isSelected());
    driver.step(20);
    // The second entry spans 200 .. 300, and x 240 is on the part inside the touch rectangle.
    driver.tap(Vec2(240.f, 150.f));
    EXPECT_EQ(list->getSelectedItem(), 1);
    EXPECT_EQ(list->getPreSelectedItem(), 0);
    EXPECT_FALSE(cells[0]->isSelected());
    EXPECT_TRUE(cells[1]->isSelected());
    driver.step(20);
    driver.tap(Vec2(350.f, 150.f));  // on the third entry, outside the touch rectangle
    // The third entry lies inside the window at 300 .. 400, yet its tap adds no click and leaves
    // the selection alone.
    EXPECT_EQ(clicked, (std::vector<Node*>{cells[0], cells[1]}));
    EXPECT_EQ(list->getSelectedItem(), 1);
    // The list itself did not move under the taps.
    EXPECT_EQ(list->getPosition(), Vec2::ZERO);
}

}  // namespace
