#include <gtest/gtest.h>

#include "../FrameworkStage.h"
#include "framework/scroll/RZTrackBar.h"

using engine::Node;
using engine::Vec2;

namespace {

class RZTrackBarTest : public FrameworkStage {
protected:
    void SetUp() override {
        FrameworkStage::SetUp();
        if (IsSkipped()) return;
        writeImages({{"dot.png", 10, 10, {255, 0, 0, 255}}, {"marker.png", 12, 12, {0, 0, 255, 255}}});
        bar = RZTrackBar::create();
        scene->addChild(bar);
    }

    // The dots that show, by index.
    std::vector<int> shownDots() const {
        std::vector<int> shown;
        for (int i = 0; i < bar->getCount(); ++i)
            if (Node* dot = bar->getChildByTag(i); dot && dot->isVisible()) shown.push_back(i);
        return shown;
    }

    RZTrackBar* bar = nullptr;
};

TEST_F(RZTrackBarTest, DotsInARowWithTheMarkerOverTheSelectedOne) {
    bar->setSpriteFile("dot.png", "marker.png", 1.f, 4.f);
    bar->setCount(3);
    // Dots step by the marker's width plus the spacing.
    EXPECT_EQ(bar->getContentSize(), engine::Size(12.f * 3 + 4.f * 2, 12.f));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bar->getChildByTag(i)->getPosition(), Vec2(16.f * i, 0.f));
    Node* marker = bar->getChildByTag(RZTrackBar::kMarkerTag);
    ASSERT_NE(marker, nullptr);
    // A new row starts on its second dot.
    EXPECT_EQ(bar->getSelectedIndex(), 1);
    EXPECT_EQ(shownDots(), (std::vector<int>{0, 2}));
    EXPECT_TRUE(marker->isVisible());
    EXPECT_EQ(marker->getPosition(), Vec2(16.f, 0.f));
    // Drawn, centred on the bar's position (left edge at 278): the marker over dot 1, the other
    // dots beside it.
    bar->setPosition(300.f, 300.f);
    EXPECT_TRUE(testsupport::near(drawnAt(300, 300), {0, 0, 255, 255}));
    EXPECT_TRUE(testsupport::near(drawnAt(283, 300), {255, 0, 0, 255}));
    EXPECT_TRUE(testsupport::near(drawnAt(315, 300), {255, 0, 0, 255}));

    bar->setSelectIndex(2);
    EXPECT_EQ(shownDots(), (std::vector<int>{0, 1}));
    EXPECT_EQ(marker->getPosition(), Vec2(32.f, 0.f));
    for (int ignored : {-1, 3}) {
        bar->setSelectIndex(ignored);
        EXPECT_EQ(bar->getSelectedIndex(), 2);
    }
    bar->setCount(0);
    EXPECT_EQ(bar->getCount(), 3);
    EXPECT_EQ(bar->getSelectedIndex(), 2);

    // A single dot has no index 1: nothing is selected, the marker stays hidden and the dot shows.
    bar->setCount(1);
    EXPECT_EQ(bar->getSelectedIndex(), -1);
    EXPECT_EQ(bar->getChildrenCount(), 2u);
    marker = bar->getChildByTag(RZTrackBar::kMarkerTag);
    ASSERT_NE(marker, nullptr);
    EXPECT_FALSE(marker->isVisible());
    EXPECT_EQ(shownDots(), (std::vector<int>{0}));
    EXPECT_TRUE(testsupport::near(drawnAt(300, 300), {255, 0, 0, 255}));

    // Growing the row again starts over on dot 1, whatever was selected before.
    bar->setCount(2);
    EXPECT_EQ(bar->getSelectedIndex(), 1);
    EXPECT_EQ(shownDots(), (std::vector<int>{0}));
}

TEST_F(RZTrackBarTest, CloneKeepsFilesCountAndSelection) {
    bar->setSpriteFile("dot.png", "marker.png", 2.f, 1.f);
    bar->setCount(4);
    bar->setSelectIndex(3);
    auto* copy = dynamic_cast<RZTrackBar*>(bar->clone(false, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getCount(), 4);
    EXPECT_EQ(copy->getSelectedIndex(), 3);
    EXPECT_EQ(copy->getContentSize(), bar->getContentSize());
    EXPECT_EQ(copy->getChildByTag(3)->getPosition(), Vec2(3 * (24.f + 1.f), 0.f));
    EXPECT_FALSE(copy->getChildByTag(3)->isVisible());
}

}  // namespace
