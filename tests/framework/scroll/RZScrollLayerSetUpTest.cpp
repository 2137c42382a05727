#include <gtest/gtest.h>

#include <vector>

#include "ScrollFixture.h"

using engine::Node;
using engine::Rect;
using engine::Vec2;

namespace {

class RZScrollLayerSetUpTest : public ScrollFixture {};

TEST_F(RZScrollLayerSetUpTest, LayoutChildrenShareTheGapsBetweenThem) {
    // Framework entries at 0..80 and 200..300 along the list with a plain node at 100..140 between
    // them, added out of order. Each entry reaches to the middle of the gap to its neighbours; the
    // plain node is no entry but still bounds the first one.
    for (bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
        RZScrollLayer* list = horizontal ? static_cast<RZScrollLayer*>(RZHScrollLayer::create())
                                         : static_cast<RZScrollLayer*>(RZVScrollLayer::create());
        list->setContentSize(engine::Size(400.f, 400.f));
        list->setPosition(30.f, 40.f);
        list->setTouchPriority(-5);
        // Along the list: x from the left, or the distance down from the top (y 400).
        auto place = [&](Node* node, float from, float to) {
            node->setContentSize(horizontal ? engine::Size(to - from, 50.f) : engine::Size(50.f, to - from));
            node->setPosition(horizontal ? Vec2(from, 0.f) : Vec2(0.f, 400.f - to));
            list->addChild(node);
        };
        RZLayer* last = RZLayer::create();
        place(last, 200.f, 300.f);
        Node* plain = Node::create();
        place(plain, 100.f, 140.f);
        RZLayer* first = RZLayer::create();
        place(first, 0.f, 80.f);
        ASSERT_TRUE(list->initWithSubNodes(false));

        ASSERT_EQ(list->getItemCount(), 2);
        EXPECT_EQ(list->getItem(0)->getContentNode(), first);
        EXPECT_EQ(list->getItem(1)->getContentNode(), last);
        const float lengths[] = {90.f, 160.f};  // 0..(80+100)/2, (80+200)/2..300
        for (int i = 0; i < 2; ++i) {
            RZScrollItem* item = list->getItem(i);
            EXPECT_FLOAT_EQ(horizontal ? item->getWidth() : item->getHeight(), lengths[i]);
            EXPECT_FLOAT_EQ(horizontal ? item->getHeight() : item->getWidth(), 400.f);
            EXPECT_EQ(item->getContentNode()->getTag(), i);
            EXPECT_FALSE(item->getContentBase()->isTouchSwallowsTouches());
            EXPECT_EQ(item->getContentBase()->getTouchPriority(), -6);
        }
        EXPECT_FLOAT_EQ(horizontal ? list->getContentWidth() : list->getContentHeight(), 300.f);
        EXPECT_FLOAT_EQ(horizontal ? list->getContentHeight() : list->getContentWidth(), 400.f);
        EXPECT_EQ(list->getScrollRect(), Rect(30.f, 40.f, 400.f, 400.f));
        EXPECT_EQ(list->getTouchRect(), list->getScrollRect());
        EXPECT_FALSE(list->isClipAreaEnabled());
        EXPECT_EQ(list->getFirstPagePosition(), Vec2(30.f, 40.f));
        EXPECT_FLOAT_EQ(list->getPageCount(), 1.f);  // 300 of a 400 window
        EXPECT_EQ(list->getSelectedItem(), -1);
        EXPECT_EQ(list->getPreSelectedItem(), -2);
    }
}

TEST_F(RZScrollLayerSetUpTest, GivenItemsAreLaidOutFromTheWindowStart) {
    // Window 300 long, entries of 100 with 10 between them, starting 10 in.
    for (bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
        RZScrollLayer* list = horizontal ? static_cast<RZScrollLayer*>(RZHScrollLayer::create())
                                         : static_cast<RZScrollLayer*>(RZVScrollLayer::create());
        std::vector<RZScrollItem*> items;
        std::vector<Node*> cells;
        for (int i = 0; i < 3; ++i) {
            RZLayer* cell = RZLayer::create();
            cell->setIgnoreAnchorPointForPosition(false);
            cell->setContentSize(engine::Size(100.f, 100.f));
            cell->setPosition(7.f, 7.f);
            cells.push_back(cell);
            items.push_back(RZScrollItem::create(cell, 100.f, 100.f));
        }
        const Rect window = horizontal ? Rect(100.f, 100.f, 300.f, 100.f) : Rect(100.f, 100.f, 100.f, 300.f);
        ASSERT_TRUE(list->initWithItems(items, window, Rect::ZERO, false, 255, engine::Color3B::WHITE, false,
                                        false, true, 10.f, 10.f));
        EXPECT_EQ(list->getTouchRect(), window);
        EXPECT_TRUE(list->isClipAreaEnabled());
        EXPECT_FLOAT_EQ(list->getItemSpacing(), 10.f);
        EXPECT_FLOAT_EQ(horizontal ? list->getContentWidth() : list->getContentHeight(), 330.f);
        EXPECT_FLOAT_EQ(list->getPageCount(), 2.f);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(cells[i]->getParent(), list);
            EXPECT_EQ(cells[i]->getTag(), i);
            // With spacing the entries hang from their leading edge: left, or top.
            if (horizontal) {
                EXPECT_FLOAT_EQ(cells[i]->getAnchorPoint().x, 0.f);
                EXPECT_EQ(cells[i]->getPosition(), Vec2(110.f + 110.f * i, 7.f));
            } else {
                EXPECT_FLOAT_EQ(cells[i]->getAnchorPoint().y, 1.f);
                EXPECT_EQ(cells[i]->getPosition(), Vec2(7.f, 390.f - 110.f * i));
            }
            // A white, opaque press look is no press look.
            EXPECT_FALSE(RZBase::convertToRZBase(cells[i])->getClickEffect());
            // Saved where the list put it.
            EXPECT_EQ(RZBase::convertToRZBase(cells[i])->getSavedPosition(), cells[i]->getPosition());
        }
    }
}

}  // namespace
