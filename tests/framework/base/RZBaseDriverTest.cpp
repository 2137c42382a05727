#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestRZNode.h"
#include "engine/node/Scene.h"
#include "support/Driver.h"

using engine::Vec2;

namespace {

// The gestures end to end, the way a device delivers them: through the host's input pump, a frame
// at a time, on the host's clock.
class RZBaseDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!driver.ready()) GTEST_SKIP() << "no headless GL";
        engine::Scene* scene = engine::Scene::create();
        engine::Node* root = engine::Node::create();
        root->setName("root");
        scene->addChild(root);
        node = TestRZNode::create();
        node->setName("thing");
        node->setAnchorPoint(Vec2(0.5f, 0.5f));
        node->setPosition(400.f, 300.f);
        root->addChild(node);
        driver.run(scene);
    }

    void logTaps() {
        node->setOnClick([this](engine::Node*, RZTouchEvent*) { record.push_back("click"); });
        node->setOnDoubleClick([this](engine::Node*, RZTouchEvent*) { record.push_back("dbl"); });
    }

    testsupport::Driver driver;
    TestRZNode* node = nullptr;
    std::vector<std::string> record;
};

TEST_F(RZBaseDriverTest, TapAndDoubleTapByPath) {
    logTaps();
    ASSERT_EQ(driver.find("root/thing"), node);
    driver.tap(driver.find("root/thing"));
    driver.step(20);
    driver.doubleTap(node, 6);  // 100 ms apart
    driver.step(20);
    driver.doubleTap(node, 16);  // over 250 ms apart
    EXPECT_EQ(record, (std::vector<std::string>{"click", "click", "dbl", "click", "click"}));
}

TEST_F(RZBaseDriverTest, DragMovesWithinTheRectangle) {
    int steps = 0;
    node->setOnMoving([&steps](engine::Node*, RZTouchEvent*) { ++steps; });
    node->setMoveAbleRect(engine::Rect(0.f, 0.f, 450.f, 1000.f));
    driver.drag(node, Vec2(100.f, 60.f), 10);
    EXPECT_EQ(steps, 10);
    EXPECT_FLOAT_EQ(node->getPositionX(), 450.f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 360.f);
    EXPECT_EQ(RZBase::globalMovingTouchId, -1);
}

TEST_F(RZBaseDriverTest, PinchScalesWithinTheZoomBounds) {
    logTaps();
    node->setZoomAble(true, false);
    driver.pinch(Vec2(400.f, 300.f), 60.f, 780.f);
    EXPECT_FLOAT_EQ(node->getScale(), 2.f);
    driver.step(20);
    // From 2: the first finger lands on the node at x 390, the second far to its right; twice, as
    // the window is not wide enough for one pinch to go all the way.
    driver.pinch(Vec2(870.f, 300.f), 960.f, 20.f);
    driver.step(20);
    driver.pinch(Vec2(870.f, 300.f), 960.f, 20.f);
    EXPECT_FLOAT_EQ(node->getScale(), 0.5f);
    EXPECT_TRUE(record.empty());
}

TEST_F(RZBaseDriverTest, RotateTurnsTheWayTheFingersTurn) {
    node->setRotateAble(true, false);
    // Ten steps of 9 degrees clockwise: the first measures the distance and the second the angle,
    // so eight steps turn the node.
    driver.rotate(Vec2(400.f, 300.f), 40.f, 90.f, 10);
    EXPECT_NEAR(node->getRotation(), 72.f, 1e-2);
}

}  // namespace
