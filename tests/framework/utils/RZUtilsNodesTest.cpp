/*
 * Checks the RZUtils helpers that need no platform: conversion between design and screen
 * coordinates, angles and rectangles, searches and measurements in a node tree, and copies of
 * point lists. The screen test changes the shared GL view and puts it back. The node tests share a
 * small tree whose scales, rotations, tags and names are chosen so that a wrong order or a skipped
 * ancestor changes the result.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/node/Node.h"
#include "framework/utils/RZUtils.h"

using engine::Node;
using engine::Rect;
using engine::Vec2;

namespace {

constexpr float kPi = 3.14159265f;

TEST(RZUtilsScreenTest, DesignToScreenFollowsScaleAndViewport) {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    // The view is shared by all tests in the process, so its frame size is remembered here and set
    // again at the end.
    const engine::Size frame = view->getFrameSize();
    // A 2646 x 1536 frame scales the design area by 2 and centres it at x = -40.
    view->setFrameSize(2646.f, 1536.f);
    // The numbers below are worked out for this scale and offset, so the test stops here if they
    // do not hold.
    ASSERT_FLOAT_EQ(view->getScaleX(), 2.f);
    ASSERT_FLOAT_EQ(view->getViewPortRect().origin.x, -40.f);

    // Design 100 becomes 200 at scale 2. Left alignment adds no offset, centre adds the viewport's
    // -40 to give 160, and right adds it twice to give 120.
    EXPECT_EQ(RZUtils::design2RuntimeX(100, RZAlignmentLeftBottom), 200);
    EXPECT_EQ(RZUtils::design2RuntimeX(100, RZAlignmentCenter), 160);
    EXPECT_EQ(RZUtils::design2RuntimeX(100, RZAlignmentRightTop), 120);
    EXPECT_EQ(RZUtils::design2RuntimeY(100, RZAlignmentCenter),
              200 + static_cast<int>(view->getViewPortRect().origin.y));
    EXPECT_EQ(RZUtils::design2RuntimeW(37), 74);
    EXPECT_EQ(RZUtils::design2RuntimeH(37), 74);
    // The way back returns a float and keeps halves: 75 / 2 is 37.5.
    EXPECT_FLOAT_EQ(RZUtils::runtime2DesignW(75), 37.5f);
    EXPECT_FLOAT_EQ(RZUtils::runtime2DesignH(3), 1.5f);
    view->setFrameSize(frame.width, frame.height);
}

TEST(RZUtilsGeometryTest, AnglesAndDirections) {
    // The result is the shorter way round without a sign: 350 and 10 lie 340 apart one way and 20
    // the other.
    EXPECT_FLOAT_EQ(RZUtils::subDegree(350, 10), 20);
    EXPECT_FLOAT_EQ(RZUtils::subDegree(10, 350), 20);
    EXPECT_FLOAT_EQ(RZUtils::subDegree(90, 0), 90);
    EXPECT_FLOAT_EQ(RZUtils::subDegree(0, 90), 90);
    EXPECT_NEAR(RZUtils::radianToDegree(kPi), 180.f, 1e-3f);
    EXPECT_NEAR(RZUtils::degreeToRadian(90.f), kPi / 2.f, 1e-6f);

    // Direction of the first point as seen from the second.
    struct Case {
        Vec2 a;
        Vec2 b;
        float radians;
    };
    // Angles run from 0 up to a full turn, so straight down is 3π/2 and not -π/2. The last row has
    // neither point at the origin: (3,4) minus (2,3) is (1,1), hence π/4.
    const Case cases[] = {
        {{0, -1}, {0, 0}, 3.f * kPi / 2.f},
        {{-1, 0}, {0, 0}, kPi},
        {{1, 0}, {0, 0}, 0.f},
        {{0, 1}, {0, 0}, kPi / 2.f},
        {{1, 1}, {0, 0}, kPi / 4.f},
        {{-1, 1}, {0, 0}, 3.f * kPi / 4.f},
        {{-1, -1}, {0, 0}, 5.f * kPi / 4.f},
        {{1, -1}, {0, 0}, 7.f * kPi / 4.f},
        {{5, 5}, {5, 5}, kPi},  // equal points
        {{3, 4}, {2, 3}, kPi / 4.f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(RZUtils::twoPointRadianNormal(c.a, c.b), c.radians, 1e-5f) << c.a.x << "," << c.a.y;
        EXPECT_NEAR(RZUtils::twoPointDegreeNormal(c.a, c.b), c.radians * 57.29578f, 1e-3f);
    }
    EXPECT_FLOAT_EQ(RZUtils::twoPointRadian({0, 2}, {0, 0}), kPi / 2.f);
    EXPECT_FLOAT_EQ(RZUtils::twoPointRadian({2, 0}, {0, 0}), 0.f);

    // Zooming keeps the centre: (10,10,20,40) is centred at (20,30), and half its size around that
    // point starts at (15,20).
    Rect zoomed = RZUtils::zoomRect(Rect(10, 10, 20, 40), 0.5f);
    EXPECT_EQ(zoomed, Rect(15, 20, 10, 20));
}

// Builds root with the children mid and sibling, and leaf below mid. Root has no parent to hold
// it, so the fixture retains it and the release in TearDown lets the tree go.
class RZUtilsNodeTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = Node::create();
        root->retain();
        root->setPosition(100, 50);
        root->setScale(2.f);
        root->setRotation(10.f);
        mid = Node::create();
        mid->setName("panel");
        mid->setTag(5);
        mid->setScale(3.f, 0.5f);
        // Turns the Y axis alone, so the X and Y rotations summed up the tree differ.
        mid->setRotationSkewY(20.f);
        root->addChild(mid);
        leaf = Node::create();
        leaf->setName("buttonOk");
        leaf->setTag(7);
        leaf->setContentSize(engine::Size(10, 20));
        leaf->setPosition(5, 5);
        leaf->setRotation(30.f);
        mid->addChild(leaf);
        sibling = Node::create();
        // Shares the tag 7 and the prefix "button" with leaf but is added after mid, so which of
        // the two is found reveals the search order.
        sibling->setName("buttonNo");
        sibling->setTag(7);
        root->addChild(sibling);
    }
    void TearDown() override { root->release(); }
    Node* root = nullptr;
    Node* mid = nullptr;
    Node* leaf = nullptr;
    Node* sibling = nullptr;
};

TEST_F(RZUtilsNodeTreeTest, WorldScaleRotationAndVisibility) {
    // Scales multiply up the tree: x is 2 * 3 * 1 = 6, y is 2 * 0.5 * 1 = 1. Rotations add: x is
    // 10 + 0 + 30 = 40, y is 10 + 20 + 30 = 60.
    EXPECT_EQ(RZUtils::getNodeToWorldScale(leaf), Vec2(6.f, 1.f));
    EXPECT_FLOAT_EQ(RZUtils::getNodeToWorldRotation(leaf), 40.f);
    EXPECT_EQ(RZUtils::getNodeToWorldRotationXY(leaf), Vec2(40.f, 60.f));

    EXPECT_TRUE(RZUtils::isVisibleInParent(leaf));
    EXPECT_TRUE(RZUtils::isVisibleInParent(nullptr));
    // Only the ancestor is hidden; leaf's own flag stays set, so the answer must come from walking
    // up the parents.
    mid->setVisible(false);
    EXPECT_FALSE(RZUtils::isVisibleInParent(leaf));
    EXPECT_TRUE(RZUtils::isVisibleInParent(sibling));
}

TEST_F(RZUtilsNodeTreeTest, FindsChildrenDirectFirstThenDepthFirst) {
    EXPECT_EQ(RZUtils::findChildByTag(root, 7), sibling) << "a direct child wins over a deeper one";
    EXPECT_EQ(RZUtils::findChildByTag(mid, 7), leaf);
    EXPECT_EQ(RZUtils::findChildByTag(root, 99), nullptr);
    EXPECT_EQ(RZUtils::findChildByNameStartWith(root, "button"), sibling);
    // The longer prefix rules out "buttonNo", so the search has to go down into mid.
    EXPECT_EQ(RZUtils::findChildByNameStartWith(root, "buttonO"), leaf);
    EXPECT_EQ(RZUtils::findChildByNameStartWith(root, "x"), nullptr);
    EXPECT_EQ(RZUtils::findChildByNameStartWith(nullptr, "x"), nullptr);
}

TEST_F(RZUtilsNodeTreeTest, WorldBoxes) {
    root->setRotation(0.f);
    mid->setRotationSkewY(0.f);
    leaf->setRotation(0.f);
    // leaf box (5, 5, 10, 20) in mid; mid scales (3, 0.5); root scales 2 and sits at (100, 50).
    Rect box = RZUtils::calculateAABBInWorld(leaf);
    // x is 100 + 2 * 3 * 5 = 130, y is 50 + 2 * 0.5 * 5 = 55, and the size 10 x 20 becomes 60 x
    // 20.
    EXPECT_NEAR(box.origin.x, 130.f, 1e-3f);
    EXPECT_NEAR(box.origin.y, 55.f, 1e-3f);
    EXPECT_NEAR(box.size.width, 60.f, 1e-3f);
    EXPECT_NEAR(box.size.height, 20.f, 1e-3f);
    // Without a parent the box is the node's own.
    EXPECT_EQ(RZUtils::calculateAABBInWorld(root), root->getBoundingBox());

    // The union reaches from the given box's left edge, 0, to leaf's right edge, 130 + 60 = 190.
    Rect both = RZUtils::combineAABBInWorld(Rect(0, 0, 10, 10), leaf);
    EXPECT_NEAR(both.getMaxX(), 190.f, 1e-3f);
    EXPECT_NEAR(both.origin.x, 0.f, 1e-3f);
    // The list has no length, so the null pointer ends it. Naming a node twice does not enlarge
    // the box.
    Node* list[] = {leaf, leaf, nullptr};
    EXPECT_EQ(RZUtils::combineAABBInWorld(list), box);
}

TEST_F(RZUtilsNodeTreeTest, ReanchoringKeepsContentInPlace) {
    leaf->setRotation(0.f);
    Rect before = leaf->getBoundingBox();
    // With the anchor moved to the middle of a 10 x 20 node, the position has to move by (5, 10)
    // for the box to stay.
    RZUtils::setNodeAnchorPoint(leaf, Vec2(0.5f, 0.5f));
    EXPECT_EQ(leaf->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(leaf->getBoundingBox(), before);

    Node* other = Node::create();
    other->setContentSize(engine::Size(10, 20));
    other->setPosition(5, 5);
    mid->addChild(other);
    // The parents are rotated and skewed here, so a corner is compared in world space, where any
    // slip in the correction would show.
    Vec2 cornerBefore = other->convertToWorldSpace(Vec2(0, 0));
    RZUtils::setNodeAnchorPoint2(other, Vec2(1.f, 1.f));
    Vec2 cornerAfter = other->convertToWorldSpace(Vec2(0, 0));
    EXPECT_NEAR(cornerAfter.x, cornerBefore.x, 1e-3f);
    EXPECT_NEAR(cornerAfter.y, cornerBefore.y, 1e-3f);
}

TEST(RZUtilsPointArrayTest, ClonesAreIndependentCopies) {
    std::vector<Vec2*> list{new Vec2(1, 2), new Vec2(3, 4)};
    std::vector<Vec2*>* copy = RZUtils::clonePointArray(list);
    ASSERT_EQ(copy->size(), 2u);
    // Different addresses show that the points themselves were copied, not just the pointers; the
    // change to the original below must not reach the copy.
    EXPECT_NE((*copy)[0], list[0]);
    list[0]->x = 9;
    EXPECT_EQ(*(*copy)[0], Vec2(1, 2));
    RZUtils::clearPointArray(list);
    EXPECT_TRUE(list.empty());
    RZUtils::releasePointArray(copy);
}

}  // namespace
