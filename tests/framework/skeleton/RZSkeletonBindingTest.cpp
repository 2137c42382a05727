#include <gtest/gtest.h>

#include "SkeletonTestFiles.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/node/Node.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "skeleton/Runtime.h"

using engine::Node;
using engine::Vec2;

namespace {

class RZSkeletonBindingTest : public rzskeltest::HeroNodeTest {
protected:
    void SetUp() override {
        HeroNodeTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        node->setPosition(300.f, 200.f);
        // The bound nodes live under another parent, moved and scaled by 2.
        parent = keep(Node::create());
        parent->setPosition(100.f, 50.f);
        parent->setScale(2.f);
    }
    Node* child() {
        // Held by the parent alone once the frame ends.
        Node* n = Node::create();
        parent->addChild(n);
        engine::AutoreleasePool::getInstance()->clear();
        return n;
    }
    Node* parent = nullptr;
};

void expectNear(const Vec2& got, const Vec2& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

}  // namespace

TEST_F(RZSkeletonBindingTest, BoundNodesFollowTheBoneInTheirOwnParentsSpace) {
    Node* plain = child();
    Node* scaled = child();
    Node* turned = child();
    ASSERT_TRUE(node->bindNodeToBone(plain, "arm"));
    ASSERT_TRUE(node->bindNodeToBone(scaled, "arm", Vec2(5.f, 0.f), false, 0.f, true, 1.f));
    ASSERT_TRUE(node->bindNodeToBone(turned, "arm", Vec2::ZERO, true, 10.f, false, 1.f));
    EXPECT_FALSE(node->bindNodeToBone(child(), "wing"));
    EXPECT_FALSE(node->bindNodeToBone(nullptr, "arm"));

    node->update(0.f);
    // The arm bone is at (20, 40) in the skeleton: (320, 240) on screen, ((320 - 100) / 2, (240 - 50) / 2)
    // in the parent; the offset is in the skeleton's units.
    expectNear(plain->getPosition(), Vec2(110.f, 95.f), "plain");
    expectNear(scaled->getPosition(), Vec2(112.5f, 95.f), "offset");
    // Bone and skeleton unscaled, the parent scaled by 2: the node shrinks to look the bone's size.
    EXPECT_FLOAT_EQ(scaled->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(scaled->getScaleY(), 0.5f);
    EXPECT_FLOAT_EQ(plain->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(turned->getRotation(), 10.f);

    // Half way through "idle" the arm is turned by 45 degrees and the body moved 5 to the right.
    node->playAnimation("idle", true);
    node->setRotation(20.f);
    parent->setRotation(30.f);
    node->update(0.5f);
    EXPECT_NEAR(turned->getRotation(), -45.f + 10.f + 20.f - 30.f, 1e-3);
    EXPECT_FLOAT_EQ(plain->getRotation(), 0.f);
    Vec2 world = node->convertToWorldSpace(Vec2(25.f, 40.f));
    expectNear(plain->getPosition(), parent->convertToNodeSpace(world), "animated");
}

TEST_F(RZSkeletonBindingTest, UnboundRemovedAndDestroyedNodesAreLeftAlone) {
    Node* first = child();
    Node* orphan = keep(Node::create());  // no parent: not moved
    orphan->setPosition(7.f, 7.f);
    ASSERT_TRUE(node->bindNodeToBone(first, "head"));
    ASSERT_TRUE(node->bindNodeToBone(orphan, "head"));
    ASSERT_TRUE(node->bindNodeToBone(first, "arm"));  // a second binding of the same node
    node->update(0.f);
    EXPECT_EQ(orphan->getPosition(), Vec2(7.f, 7.f));
    expectNear(first->getPosition(), Vec2(110.f, 95.f), "the later binding places it last");

    node->removeBindNode(first);  // the first binding (head) goes, the arm one stays
    first->setPosition(0.f, 0.f);
    node->update(0.f);
    expectNear(first->getPosition(), Vec2(110.f, 95.f), "arm binding kept");
    node->removeBindNode(first);
    first->setPosition(0.f, 0.f);
    node->update(0.f);
    EXPECT_EQ(first->getPosition(), Vec2::ZERO);

    // A bound node destroyed without unbinding drops its binding; the others keep following.
    Node* doomed = child();
    Node* survivor = child();
    ASSERT_TRUE(node->bindNodeToBone(doomed, "head"));
    ASSERT_TRUE(node->bindNodeToBone(survivor, "arm"));
    parent->removeChild(doomed);  // its last reference
    doomed = nullptr;
    node->update(0.f);
    expectNear(survivor->getPosition(), Vec2(110.f, 95.f), "survivor");
}
