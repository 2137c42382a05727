/*
 * Checks the scene graph's base node: transforms, drawing order, cascading colour and opacity,
 * lifecycle calls, ownership, timers and actions. The trees are built by hand and mostly driven
 * without a stage, by calling visit, onEnter, onExit or the managers' update directly. Helper
 * nodes report back what the engine did to them, through a shared event list, a flag set on
 * destruction or a recorded matrix. Nodes start out owned by the autorelease pool, so a test that
 * clears the pool or takes nodes out of the tree first retains those it still needs.
 */
#include "engine/node/Node.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveBy.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/events/Touch.h"
#include "engine/node/Camera.h"
#include "engine/node/Layer.h"
#include "engine/node/Scene.h"

namespace engine {
namespace {

// Shared by all the probes, so its order is the order of calls across the whole tree. The fixture
// empties it before each test; a test with several steps clears it in between.
std::vector<std::string> g_events;

// Records its draws and lifecycle calls in g_events.
class Probe : public Node {
public:
    static Probe* create(const std::string& name) {
        Probe* probe = new Probe();
        probe->init();
        probe->setName(name);
        probe->autorelease();
        return probe;
    }
    ~Probe() override {
        // Sets a flag that belongs to the test, which therefore has to outlive the probe. It is
        // the only way to see the destruction, as the probe cannot be asked afterwards.
        if (destroyed) *destroyed = true;
    }
    // Uses neither the renderer nor the transform, which lets tests visit probes with a null
    // renderer.
    void draw(Renderer*, const Mat4&, uint32_t) override { g_events.push_back("draw " + getName()); }
    void onEnter() override {
        // Logged before the base call, because the base call is what passes the event on to the
        // children. The other way round, children would appear ahead of their parent. The
        // overrides below keep the same order.
        g_events.push_back("enter " + getName());
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        g_events.push_back("entered " + getName());
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        g_events.push_back("leaving " + getName());
        Node::onExitTransitionDidStart();
    }
    void onExit() override {
        g_events.push_back("exit " + getName());
        Node::onExit();
    }
    void cleanup() override {
        g_events.push_back("cleanup " + getName());
        Node::cleanup();
    }
    bool* destroyed = nullptr;
};

class NodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The director is a singleton, so it is reset on both sides of a test to keep one test's
        // state from reaching the next.
        Director::getInstance()->resetForTests();
        g_events.clear();
    }
    void TearDown() override { Director::getInstance()->resetForTests(); }
};

// Allows a small error, since rotations go through float sines and cosines and rarely land on
// exact values.
void expectNear(const Vec2& actual, const Vec2& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

// Each row sets up a 100 x 50 node and names one point in its own space and in its parent's. The
// loop maps the point both ways, so a row also checks that the inverse agrees.
TEST_F(NodeTest, NodeToParentTransformMapsPointsAsComputedByHand) {
    struct Case {
        const char* what;
        std::function<void(Node*)> setUp;
        Vec2 local;
        Vec2 parent;
    };
    const Case cases[] = {
        {"anchor is the pivot at the position",
         [](Node* n) {
             // The anchor is the point (50, 25) of the box and lands on (200, 100), so the corner
             // (0, 0) lies at (150, 75).
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setPosition(200.f, 100.f);
         },
         Vec2(0.f, 0.f), Vec2(150.f, 75.f)},
        {"rotation is clockwise: x axis turns down",
         [](Node* n) {
             n->setPosition(10.f, 20.f);
             // A quarter turn clockwise takes (1, 0) to (0, -1); added to the position that is
             // (10, 19).
             n->setRotation(90.f);
         },
         Vec2(1.f, 0.f), Vec2(10.f, 19.f)},
        {"rotation is clockwise: y axis turns right",
         [](Node* n) {
             n->setPosition(10.f, 20.f);
             n->setRotation(90.f);
         },
         Vec2(0.f, 1.f), Vec2(11.f, 20.f)},
        {"rotation skew X turns only the y axis", [](Node* n) { n->setRotationSkewX(30.f); }, Vec2(0.f, 2.f),
         Vec2(1.f, 1.7320508f)},
        {"rotation skew X leaves the x axis", [](Node* n) { n->setRotationSkewX(30.f); }, Vec2(1.f, 0.f),
         Vec2(1.f, 0.f)},
        {"rotation skew Y turns only the x axis", [](Node* n) { n->setRotationSkewY(30.f); }, Vec2(2.f, 0.f),
         Vec2(1.7320508f, -1.f)},
        {"rotation skew Y leaves the y axis", [](Node* n) { n->setRotationSkewY(30.f); }, Vec2(0.f, 1.f),
         Vec2(0.f, 1.f)},
        {"negative scale mirrors about the anchor",
         [](Node* n) {
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             // The corner is (-50, -25) from the anchor. Scaling makes that (-100, 25), and the
             // anchor itself sits at the origin.
             n->setScale(2.f, -1.f);
         },
         Vec2(0.f, 0.f), Vec2(-100.f, 25.f)},
        {"negative scale mirrors about the anchor, far corner",
         [](Node* n) {
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setScale(2.f, -1.f);
         },
         Vec2(100.f, 50.f), Vec2(100.f, -25.f)},
        {"ignored anchor: position names the lower-left corner",
         [](Node* n) {
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setIgnoreAnchorPointForPosition(true);
             // Without the ignore flag the corner would land at (10 - 50, 10 - 25) = (-40, -15).
             n->setPosition(10.f, 10.f);
         },
         Vec2(0.f, 0.f), Vec2(10.f, 10.f)},
        {"ignored anchor: the anchor stays the pivot",
         [](Node* n) {
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setIgnoreAnchorPointForPosition(true);
             n->setPosition(10.f, 10.f);
             // The pivot is at (10 + 50, 10 + 25) = (60, 35). Half a turn takes the corner from
             // (-50, -25) to (50, 25) relative to it, which is (110, 60).
             n->setRotation(180.f);
         },
         Vec2(0.f, 0.f), Vec2(110.f, 60.f)},
        {"skew X shears x by y", [](Node* n) { n->setSkewX(45.f); }, Vec2(0.f, 50.f), Vec2(50.f, 50.f)},
        {"skew Y shears y by x", [](Node* n) { n->setSkewY(45.f); }, Vec2(100.f, 0.f), Vec2(100.f, 100.f)},
        {"scale then rotate about the anchor",
         [](Node* n) {
             n->setAnchorPoint(Vec2(0.5f, 0.5f));
             n->setPosition(50.f, 50.f);
             n->setScale(2.f);
             // The point is (50, 0) from the anchor. Scaled it is (100, 0), turned clockwise (0,
             // -100), and from the position (50, 50) that gives (50, -50).
             n->setRotation(90.f);
         },
         Vec2(100.f, 25.f), Vec2(50.f, -50.f)},
    };
    for (const Case& c : cases) {
        // A fresh node for each row, so that no setting carries over from the one before.
        Node* node = Node::create();
        node->setContentSize(Size(100.f, 50.f));
        c.setUp(node);
        expectNear(node->getNodeToParentTransform().transformPoint(c.local), c.parent, c.what);
        expectNear(node->getParentToNodeTransform().transformPoint(c.parent), c.local, c.what);
    }
}

TEST_F(NodeTest, ConversionsWalkTheWholeChain) {
    Node* root = Node::create();
    Node* parent = Node::create();
    Node* child = Node::create();
    root->addChild(parent);
    parent->addChild(child);
    parent->setPosition(100.f, 100.f);
    parent->setScale(2.f);
    child->setContentSize(Size(20.f, 10.f));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10.f, 0.f);
    // The parent keeps its anchor at (0, 0), so only its position and scale count; the child adds
    // its own anchor, position and rotation.
    child->setRotation(90.f);

    // Child point (11, 5) is one unit right of its anchor (10, 5): down one in the parent, two on screen.
    expectNear(child->convertToWorldSpace(Vec2(11.f, 5.f)), Vec2(120.f, 98.f), "to world");
    // The AR calls below measure from the anchor (10, 5), so the same child point is (1, 0) to
    // them.
    expectNear(child->convertToNodeSpace(Vec2(120.f, 98.f)), Vec2(11.f, 5.f), "to node");
    expectNear(child->convertToWorldSpaceAR(Vec2(1.f, 0.f)), Vec2(120.f, 98.f), "to world, from anchor");
    expectNear(child->convertToNodeSpaceAR(Vec2(120.f, 98.f)), Vec2(1.f, 0.f), "to node, from anchor");

    // Touches arrive in UI space (y down); their design-space location is converted.
    Touch touch;
    // The UI y is counted from the top of a 768 high design space, so a design y of 98 goes in as
    // 670.
    touch.setTouchInfo(0, 120.f, 768.f - 98.f);
    expectNear(child->convertTouchToNodeSpace(&touch), Vec2(11.f, 5.f), "touch");
    expectNear(child->convertTouchToNodeSpaceAR(&touch), Vec2(1.f, 0.f), "touch, from anchor");

    // Moving an ancestor moves the world transform without touching the child.
    parent->setPosition(0.f, 0.f);
    // The child was converted before the move, so a world transform kept from then would still
    // answer (120, 98). Now the parent adds nothing but its scale: (10, -1) * 2 = (20, -2).
    expectNear(child->convertToWorldSpace(Vec2(11.f, 5.f)), Vec2(20.f, -2.f), "after the parent moved");
}

TEST_F(NodeTest, BoundingBoxIsTheContentThroughTheTransform) {
    Node* node = Node::create();
    node->setContentSize(Size(100.f, 50.f));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(10.f, 20.f);
    // The anchor at the centre puts the left edge at 10 - 50 and the bottom at 20 - 25. No
    // rotation is involved, so the values compare exactly.
    EXPECT_EQ(node->getBoundingBox(), Rect(-40.f, -5.f, 100.f, 50.f));
    node->setRotation(90.f);
    // The box turns about its centre (10, 20), which stays put while width and height change
    // places: 10 - 25 = -15 and 20 - 50 = -30.
    Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.getMinX(), -15.f, 1e-3f);
    EXPECT_NEAR(box.getMinY(), -30.f, 1e-3f);
    EXPECT_NEAR(box.size.width, 50.f, 1e-3f);
    EXPECT_NEAR(box.size.height, 100.f, 1e-3f);
}

// Children with a negative z are drawn before the node itself, the rest after it. Equal z keeps
// the order in which the children were added, as b and e show below the root, and a and c above
// it.
TEST_F(NodeTest, VisitDrawsByLocalZWithTiesInOrderOfArrival) {
    Probe* root = Probe::create("root");
    auto add = [&](const char* name, int z) {
        Probe* p = Probe::create(name);
        root->addChild(p, z);
        return p;
    };
    Probe* a = add("a", 0);
    add("b", -1);
    Probe* c = add("c", 0);
    add("d", 1);
    add("e", -1);
    Probe* hidden = add("hidden", 0);
    // An invisible node takes its whole subtree out of the visit, so neither it nor the probe
    // under it may appear in the events.
    hidden->setVisible(false);
    hidden->addChild(Probe::create("under hidden"));
    root->addProtectedChild(Probe::create("p-under"), -5);
    root->addProtectedChild(Probe::create("p-over"), 0);

    // No stage is needed: the visit starts here from an identity transform and no flags.
    root->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(g_events, (std::vector<std::string>{"draw p-under", "draw b", "draw e", "draw root",
                                                  "draw p-over", "draw a", "draw c", "draw d"}));

    // A child whose z changes counts as arriving now; setting the same z changes nothing.
    g_events.clear();
    // Setting the z that c already has must not count as a new arrival. Giving a the z of d must,
    // so a ends up behind d although it was added first.
    c->setLocalZOrder(0);
    a->setLocalZOrder(1);
    root->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(g_events, (std::vector<std::string>{"draw p-under", "draw b", "draw e", "draw root",
                                                  "draw p-over", "draw c", "draw d", "draw a"}));
    // getChildren reflects the drawing order once sorted; protected children stay out of it.
    EXPECT_EQ(root->getChildren().back(), a);
    // The six are a to e and the hidden one; the two protected children are not counted.
    EXPECT_EQ(root->getChildrenCount(), 6u);
}

TEST_F(NodeTest, VisitComposesModelViewFromTheParentTransform) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setPosition(5.f, 6.f);
    child->setPosition(1.f, 2.f);
    // A shift in x alone, so the result shows each part: 100 + 5 + 1 = 106 across and 6 + 2 = 8
    // up.
    Mat4 base = Mat4::createTranslation(100.f, 0.f, 0.f);
    parent->visit(nullptr, base, 0);
    EXPECT_EQ(child->getModelViewTransform().transformPoint(Vec2(0.f, 0.f)), Vec2(106.f, 8.f));

    // visit() takes the top of the model-view stack, as inside a render texture's begin/end.
    Director* director = Director::getInstance();
    director->pushMatrix(MatrixStackType::MODELVIEW);
    director->loadMatrix(MatrixStackType::MODELVIEW, Mat4::createTranslation(0.f, 50.f, 0.f));
    // Neither node has moved since the first visit. The child has to follow the changed base all
    // the same: 50 + 6 + 2 = 58 up, and no trace of the earlier 100 across.
    parent->visit();
    director->popMatrix(MatrixStackType::MODELVIEW);
    EXPECT_EQ(child->getModelViewTransform().transformPoint(Vec2(0.f, 0.f)), Vec2(6.f, 58.f));
    // Still the identity after the pop, so the visit has left nothing of its own on the stack.
    EXPECT_TRUE(director->getMatrix(MatrixStackType::MODELVIEW).isIdentity());
}

// A draw that reads the director's model-view stack, as code drawing with its own GL calls or
// visiting other nodes with visit() does; it records the top it found.
class StackReader : public Node {
public:
    static StackReader* create(bool declares) {
        auto* node = new StackReader();
        node->init();
        // The declaration is the only difference between the two kinds of reader; both look at the
        // stack in the same way when drawn.
        node->setDrawReadsMatrixStack(declares);
        node->autorelease();
        return node;
    }
    void draw(Renderer*, const Mat4&, uint32_t) override {
        seen = Director::getInstance()->getMatrix(MatrixStackType::MODELVIEW);
    }
    // Holds what the last draw found; a test compares it with the node's own model-view or with
    // what was on the stack before.
    Mat4 seen;
};

// Visits leave the stack alone, except around a draw that says it reads it: that draw finds its own
// model-view there, however deep it sits below nodes that do not load theirs, and the stack is as
// before once the visit is done.
TEST_F(NodeTest, OnlyDrawsThatReadTheMatrixStackFindTheirModelViewThere) {
    Director* director = Director::getInstance();
    Node* root = Node::create();
    Node* middle = Node::create();
    StackReader* reader = StackReader::create(true);
    StackReader* plain = StackReader::create(false);
    root->addChild(middle);
    middle->addChild(reader);
    middle->addChild(plain);
    Node* underReader = Node::create();
    // A child below the reader shows that loading the matrix for one draw does not disturb the
    // transforms handed further down.
    reader->addChild(underReader);
    root->setPosition(10.f, 20.f);
    middle->setPosition(1.f, 2.f);
    reader->setPosition(100.f, 0.f);
    plain->setPosition(0.f, 300.f);
    underReader->setPosition(0.f, 5.f);

    // The stack gets a shift that the visit is not given, since the visit starts from the
    // identity. A matrix seen during a draw thus tells where it came from: outer, or the node's
    // own model-view.
    const Mat4 outer = Mat4::createTranslation(0.f, 1000.f, 0.f);
    director->pushMatrix(MatrixStackType::MODELVIEW);
    director->loadMatrix(MatrixStackType::MODELVIEW, outer);
    root->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_EQ(director->getMatrix(MatrixStackType::MODELVIEW), outer);
    director->popMatrix(MatrixStackType::MODELVIEW);

    EXPECT_EQ(reader->seen, reader->getModelViewTransform());
    // Sum of the positions down the chain: 10 + 1 + 100 across and 20 + 2 + 0 up. The 1000 of
    // outer plays no part in it.
    EXPECT_EQ(reader->seen.transformPoint(Vec2(0.f, 0.f)), Vec2(111.f, 22.f));
    EXPECT_EQ(plain->seen, outer);  // nothing was loaded for it
    EXPECT_EQ(underReader->getModelViewTransform().transformPoint(Vec2(0.f, 0.f)), Vec2(111.f, 27.f));
    EXPECT_EQ(plain->getModelViewTransform().transformPoint(Vec2(0.f, 0.f)), Vec2(11.f, 322.f));
    EXPECT_TRUE(director->getMatrix(MatrixStackType::MODELVIEW).isIdentity());
}

// A displayed value is the node's own value times the parent's displayed value over 255, rounded
// down, wherever the parent cascades. The node's own value is never changed by this, so switching
// the cascade off can bring it back.
TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhereSwitchedOn) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    parent->setOpacity(128);
    child->setOpacity(128);
    grandchild->setOpacity(200);
    EXPECT_EQ(child->getDisplayedOpacity(), 128) << "plain nodes do not cascade";

    parent->setCascadeOpacityEnabled(true);
    // 128 * 128 / 255 = 64.25, cut to 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(child->getOpacity(), 128);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 200) << "the child itself does not cascade";

    child->setCascadeOpacityEnabled(true);
    // The factor is the child's displayed 64, not its own 128, so the cascade builds up through
    // the levels: 200 * 64 / 255 gives 50.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 200 * 64 / 255);
    parent->setOpacity(255);
    // A change at the top has to travel two levels. With the parent at 255 the child shows its
    // full 128 again, and the grandchild 200 * 128 / 255 = 100.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 200 * 128 / 255);

    // Switching off resets the children; a child added to a cascading parent picks up its value.
    parent->setOpacity(51);
    // The switch on a node governs what it passes down, not what it receives. Turning it off here
    // frees the grandchild, while the child stays dimmed by the parent.
    child->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 128 * 51 / 255) << "still under its cascading parent";
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 200);
    Node* late = Node::create();
    parent->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 51);
    late->removeFromParent();
    // Leaving the parent must undo the dimming, or a node that is moved elsewhere would keep its
    // old parent's opacity.
    EXPECT_EQ(late->getDisplayedOpacity(), 255);

    parent->setColor(Color3B(255, 128, 0));
    child->setColor(Color3B(128, 255, 255));
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 255, 255));
    parent->setCascadeColorEnabled(true);
    // Each channel is worked out by itself: 128 * 255 / 255, 255 * 128 / 255 and 255 * 0 / 255.
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 128, 0));
    EXPECT_EQ(child->getColor(), Color3B(128, 255, 255));
    parent->setCascadeColorEnabled(false);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 255, 255));
}

TEST_F(NodeTest, CascadeReachesProtectedChildren) {
    Node* parent = Node::create();
    Node* back = Node::create();
    parent->addProtectedChild(back);
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(100);
    EXPECT_EQ(back->getDisplayedOpacity(), 100);
    // The protected child was reached although it is not in the ordinary list, so the cascade has
    // to walk both.
    EXPECT_TRUE(parent->getChildren().empty());
}

TEST_F(NodeTest, LifecycleCallsReachTheSubtreeInOrder) {
    Probe* root = Probe::create("root");
    Probe* child = Probe::create("child");
    root->addChild(child);
    child->addChild(Probe::create("grandchild"));
    root->addProtectedChild(Probe::create("protected"));

    // The root has no parent and no scene, so the test makes by hand the calls that a stage would
    // make.
    root->onEnter();
    root->onEnterTransitionDidFinish();
    // The whole subtree enters before the first node hears that the transition is over. In each
    // pass a parent comes before its children, and protected children before ordinary ones.
    EXPECT_EQ(g_events, (std::vector<std::string>{"enter root", "enter protected", "enter child",
                                                  "enter grandchild", "entered root", "entered protected",
                                                  "entered child", "entered grandchild"}));
    EXPECT_TRUE(child->isRunning());

    // A child added to a running node enters at once, transition included.
    g_events.clear();
    root->addChild(Probe::create("late"));
    EXPECT_EQ(g_events, (std::vector<std::string>{"enter late", "entered late"}));

    g_events.clear();
    // Removal makes three full passes over the subtree: leaving, exit, then cleanup. Cleanup comes
    // last, when none of the nodes is running any more.
    child->removeFromParent();
    EXPECT_EQ(g_events, (std::vector<std::string>{"leaving child", "leaving grandchild", "exit child",
                                                  "exit grandchild", "cleanup child", "cleanup grandchild"}));
    EXPECT_FALSE(child->isRunning());

    g_events.clear();
    // With cleanup off the third pass is missing. The protected child is not in the events either,
    // as only the ordinary list is emptied.
    root->removeAllChildrenWithCleanup(false);
    EXPECT_EQ(g_events, (std::vector<std::string>{"leaving late", "exit late"}));
    root->onExitTransitionDidStart();
    root->onExit();
    root->cleanup();
}

TEST_F(NodeTest, ChildrenAreRetainedAndReleasedOnRemoval) {
    bool destroyed = false;
    Node* parent = Node::create();
    // Without this the pool would destroy the parent when it is cleared below.
    parent->retain();
    Probe* child = Probe::create("child");
    child->destroyed = &destroyed;
    parent->addChild(child, 3, 42);
    // One reference is the pool's and one the parent's. Clearing the pool leaves the parent as the
    // only owner.
    EXPECT_EQ(child->getReferenceCount(), 2u);
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(child->getReferenceCount(), 1u);
    EXPECT_EQ(parent->getChildByTag(42), child);
    EXPECT_EQ(parent->getChildByName("child"), child);
    EXPECT_EQ(parent->getChildByTag(7), nullptr);
    EXPECT_EQ(child->getLocalZOrder(), 3);
    EXPECT_EQ(child->getParent(), parent);

    // A second parent, the node itself and an ancestor are refused.
    Node* other = Node::create();
    other->addChild(child);
    EXPECT_EQ(child->getParent(), parent);
    // Accepting this would close a loop in which parent and child each hold the other.
    child->addChild(parent);
    EXPECT_EQ(parent->getParent(), nullptr);

    // Gives up the last reference, so the child is destroyed within this call and its pointer must
    // not be used afterwards.
    parent->removeChildByTag(42);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(parent->getChildrenCount(), 0u);

    // The user object is retained until replaced.
    Node* holder = Node::create();
    holder->retain();
    Node* object = Node::create();
    holder->setUserObject(object);
    AutoreleasePool::getInstance()->clear();
    // Only the holder's reference is left. Setting the user object to null gives that one up too,
    // which ends the object's life.
    EXPECT_EQ(object->getReferenceCount(), 1u);
    holder->setUserObject(nullptr);
    holder->release();
    parent->release();
}

TEST_F(NodeTest, DestroyingAParentReleasesItsWholeSubtree) {
    bool childGone = false, protectedGone = false;
    Node* parent = Node::create();
    Probe* child = Probe::create("child");
    Probe* back = Probe::create("back");
    child->destroyed = &childGone;
    back->destroyed = &protectedGone;
    parent->addChild(child);
    parent->addProtectedChild(back);
    // Nothing here is retained, so the parent dies with the pool's reference. The children have
    // one more from the parent and go only if its destructor releases both lists.
    AutoreleasePool::getInstance()->clear();
    EXPECT_TRUE(childGone);
    EXPECT_TRUE(protectedGone);
}

TEST_F(NodeTest, ProtectedChildrenLeaveByTheirOwnList) {
    Node* parent = Node::create();
    Node* back = Node::create();
    Node* front = Node::create();
    parent->addProtectedChild(back, -1, 32020);
    parent->addChild(front);
    EXPECT_EQ(parent->getProtectedChildByTag(32020), back);
    // The two lookups keep to their own lists, so a protected child cannot be found by mistake
    // among the ordinary ones.
    EXPECT_EQ(parent->getChildByTag(32020), nullptr);
    EXPECT_EQ(back->getParent(), parent);

    // The same call serves both kinds of child: the node has to be taken out of whichever list
    // holds it, and the ordinary child stays.
    back->removeFromParent();
    EXPECT_TRUE(parent->getProtectedChildren().empty());
    EXPECT_EQ(back->getParent(), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    parent->removeChild(back);  // not a child: nothing happens
    EXPECT_EQ(parent->getChildrenCount(), 1u);
}

// A timer runs only while its node is on stage. Leaving without cleanup pauses it and coming back
// resumes it, while leaving with cleanup removes it for good.
TEST_F(NodeTest, CleanupStopsTimersAndOffStageNodesWait) {
    Director* director = Director::getInstance();
    Scheduler* scheduler = director->getScheduler();
    Node* root = Node::create();
    root->retain();
    root->onEnter();
    Node* node = Node::create();
    // The test's own reference keeps the node alive through the spells when no parent holds it.
    node->retain();
    int fired = 0;
    // The timer counts into a local variable by reference, so it must not fire after the test has
    // ended; the removal with cleanup further down sees to that.
    node->schedule([&](float) { ++fired; }, "tick");

    scheduler->update(1.f / 60);
    EXPECT_EQ(fired, 0) << "a node off stage waits";
    root->addChild(node);
    scheduler->update(1.f / 60);
    EXPECT_EQ(fired, 1);

    node->removeFromParentAndCleanup(false);
    scheduler->update(1.f / 60);
    EXPECT_EQ(fired, 1) << "paused off stage";
    // Still registered, which is why adding the node again is enough to make it fire.
    EXPECT_TRUE(node->isScheduled("tick"));
    root->addChild(node);
    scheduler->update(1.f / 60);
    EXPECT_EQ(fired, 2);

    node->removeFromParent();
    EXPECT_FALSE(node->isScheduled("tick"));
    // Back on stage but with its timer gone: cleanup cannot be undone by adding the node again, so
    // the count stays at 2.
    root->addChild(node);
    scheduler->update(1.f / 60);
    EXPECT_EQ(fired, 2);

    // The root was entered by hand, so it has to be taken off stage by hand before it is released.
    root->onExit();
    node->release();
    root->release();
}

TEST_F(NodeTest, ActionsRunOnStageAndStopWithCleanup) {
    ActionManager* manager = Director::getInstance()->getActionManager();
    Node* root = Node::create();
    root->retain();
    root->onEnter();
    Node* node = Node::create();
    node->retain();

    // Off stage an action waits; on stage it steps.
    node->runAction(MoveBy::create(1.f, Vec2(60.f, 0.f)));
    manager->update(0.f);
    // Half a second passes off stage. If it counted, the move would already be at its end after
    // the next half second, at 60 and not at 30.
    manager->update(0.5f);
    EXPECT_EQ(node->getPositionX(), 0.f);
    root->addChild(node);
    manager->update(0.f);  // the first step starts at t = 0
    manager->update(0.5f);
    EXPECT_NEAR(node->getPositionX(), 30.f, 1e-3f);

    Action* tagged = node->runAction(DelayTime::create(5.f));
    tagged->setTag(7);
    node->runAction(DelayTime::create(5.f));
    // The half finished move and the two delays.
    EXPECT_EQ(node->getNumberOfRunningActions(), 3);
    EXPECT_EQ(node->getActionByTag(7), tagged);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2);
    EXPECT_EQ(node->runAction(nullptr), nullptr);

    // Leaving without cleanup pauses, with cleanup stops.
    node->removeFromParentAndCleanup(false);
    // A running move would go on to 45 in this quarter second. That it stays at 30 shows the
    // pause, and the count below shows that nothing was dropped.
    manager->update(0.25f);
    EXPECT_NEAR(node->getPositionX(), 30.f, 1e-3f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2);
    root->addChild(node);
    // The same removal with cleanup on, which is its default: the actions are stopped, not just
    // paused.
    node->removeFromParent();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);

    root->onExit();
    node->release();
    root->release();
}

TEST_F(NodeTest, ExitCallbacksThatEditTheTreeAreSafe) {
    // A child that removes its sibling, and one that removes itself, while the parent is emptied.
    class Remover : public Node {
    public:
        static Remover* make() {
            Remover* r = new Remover();
            r->init();
            r->autorelease();
            return r;
        }
        void onExit() override {
            // The base call comes first, so the node has already left the stage when it starts to
            // change the tree around it.
            Node::onExit();
            if (victim) victim->removeFromParent();
            if (self) removeFromParent();
        }
        Node* victim = nullptr;
        bool self = false;
    };
    Node* root = Node::create();
    root->retain();
    root->onEnter();
    Remover* first = Remover::make();
    Remover* second = Remover::make();
    Remover* third = Remover::make();
    first->victim = second;
    third->self = true;
    root->addChild(first);
    root->addChild(second);
    root->addChild(third);
    // From here on the root holds the only reference to each child, so taking one out can destroy
    // it in the middle of the walk.
    AutoreleasePool::getInstance()->clear();
    // Removing the first child calls its onExit, which removes the second from the same list
    // before the outer removal has finished. One child of three must be left, with neither removal
    // hitting the wrong one.
    first->removeFromParent();
    EXPECT_EQ(root->getChildrenCount(), 1u) << "the sibling went with it";
    EXPECT_EQ(root->getChildren()[0], third);
    third->victim = nullptr;
    // The third child asks to be removed while it is already being removed, so that inner request
    // must not take it out or release it a second time.
    root->removeAllChildren();
    EXPECT_EQ(root->getChildrenCount(), 0u);
    root->onExit();
    root->release();
}

TEST_F(NodeTest, ASiblingThatLeavesDuringALifecycleCallDoesNotMakeTheNextOneMissIt) {
    // A child that takes itself or an earlier sibling out of the tree from inside onEnter or onExit.
    class Leaver : public Node {
    public:
        // Takes the address of a pointer that the test fills in later. As long as it holds null
        // the callbacks do nothing, which lets the tree be set up and entered undisturbed.
        static Leaver* make(Node** leaveOnEnter, Node** leaveOnExit) {
            Leaver* l = new Leaver();
            l->init();
            l->onEnterLeaves = leaveOnEnter;
            l->onExitLeaves = leaveOnExit;
            l->autorelease();
            return l;
        }
        void onEnter() override {
            Node::onEnter();
            if (onEnterLeaves && *onEnterLeaves) (*onEnterLeaves)->removeFromParent();
        }
        void onExit() override {
            Node::onExit();
            if (onExitLeaves && *onExitLeaves) (*onExitLeaves)->removeFromParent();
        }
        Node** onEnterLeaves = nullptr;
        Node** onExitLeaves = nullptr;
    };
    struct Case {
        const char* what;
        int leaver;   // which of the three children acts
        int leaving;  // which child it takes out
    };
    // Taking a child out moves the later ones up. If child 1 removes child 0, child 2 slides into
    // place 1, and a walk that simply goes on to place 2 would miss it.
    const Case cases[] = {
        {"the first child takes itself out", 0, 0},
        {"the middle child takes itself out", 1, 1},
        {"the middle child takes out the first", 1, 0},
        {"the first child takes out the middle one", 0, 1},
    };
    for (const Case& c : cases) {
        for (bool onEnter : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (onEnter ? " on enter" : " on exit"));
            Node* root = Node::create();
            root->retain();
            // Has to be null again for each run, or the first onEnter would already act.
            Node* victim = nullptr;
            Node* kids[3];
            for (int i = 0; i < 3; ++i) {
                // The leaver is given the pointer for one of the two callbacks only, so the other
                // does its usual work.
                kids[i] = i == c.leaver
                              ? Leaver::make(onEnter ? &victim : nullptr, onEnter ? nullptr : &victim)
                              : Node::create();
                // A child that is taken out must live on, because its state is checked afterwards.
                kids[i]->retain();
                root->addChild(kids[i]);
            }
            root->onEnter();
            if (!onEnter) {
                victim = kids[c.leaving];
                root->onExit();
            } else {
                // The first onEnter went by with no victim. The tree is now taken off stage and
                // entered again, and it is this second entry that is disturbed.
                victim = kids[c.leaving];
                root->onExit();
                root->onEnter();
            }
            for (int i = 0; i < 3; ++i) {
                if (i == c.leaving) continue;
                // The children that stay must have heard the last call: running after an entry,
                // not running after an exit.
                EXPECT_EQ(kids[i]->isRunning(), onEnter) << "child " << i;
            }
            // Holds in both directions. A child taken out before its turn to enter must not be
            // entered, and one that had entered has to exit on its way out.
            EXPECT_FALSE(kids[c.leaving]->isRunning());
            root->onExit();
            for (Node* kid : kids) kid->release();
            root->release();
        }
    }
}

TEST_F(NodeTest, SceneLayerAndCameraDefaults) {
    Scene* scene = Scene::create();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getContentSize(), Size(1363.f, 768.f));
    // The camera is an ordinary child, so a new scene is not empty and anything added comes after
    // it.
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<Camera*>(scene->getChildren()[0]), nullptr);
    EXPECT_EQ(scene->getDefaultCamera(), scene->getChildren()[0]);

    Layer* layer = Layer::create();
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(layer->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(layer->getContentSize(), Size(1363.f, 768.f));
    layer->setPosition(0.f, 0.f);
    // The anchor is at the centre but ignored for placing, so the box starts at the origin.
    // Otherwise it would start at (-681.5, -384).
    EXPECT_EQ(layer->getBoundingBox(), Rect(0.f, 0.f, 1363.f, 768.f));

    Node* node = Node::create();
    EXPECT_FALSE(node->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(node->getAnchorPoint(), Vec2(0.f, 0.f));
    EXPECT_FALSE(node->isCascadeOpacityEnabled());
    EXPECT_FALSE(node->isCascadeColorEnabled());
    EXPECT_EQ(node->getTag(), Node::INVALID_TAG);
    node->setCameraMask(4);
    EXPECT_EQ(node->getCameraMask(), 4);
}

}  // namespace
}  // namespace engine
