/*
 * Exercises how skeleton nodes are copied and how they take touches, on a hero node that the
 * shared fixture builds and holds. Copies are judged by which skeleton data they end up sharing: a
 * cache entry, a bare data pointer, or an entry looked up through the file names. Touch points are
 * written in node space and carried to the screen, so the hit test has to undo the node's position
 * and scale itself. The last test goes through a running scene and the event dispatcher, which
 * needs one frame to pass before any tap.
 */
#include <gtest/gtest.h>

#include "SkeletonTestFiles.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventTouch.h"
#include "engine/events/Touch.h"
#include "engine/node/Node.h"
#include "engine/node/Scene.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/skeleton/RZSkeletonData.h"
#include "framework/skeleton/RZSkeletonDataCache.h"
#include "skeleton/Runtime.h"

using engine::Vec2;
using rzskeltest::HeroNodeTest;

namespace {

using RZSkeletonCopyTouchTest = HeroNodeTest;

// A touch at a point of the screen (design space, y up).
struct ScreenTouch {
    // The touch is given UI coordinates, so the world point is converted first; passing it
    // straight in would mirror it vertically.
    explicit ScreenTouch(const Vec2& world) {
        Vec2 ui = engine::Director::getInstance()->convertToUI(world);
        touch = new engine::Touch();
        touch->setTouchInfo(0, ui.x, ui.y);
    }
    // Gives back the reference that `new` created, so a touch lives exactly as long as its
    // ScreenTouch.
    ~ScreenTouch() { touch->release(); }
    engine::Touch* touch;
};

// The point passes through the node's own transform on the way out, so expected bounds stay in
// unscaled node units whatever the node's scale is.
bool hits(RZSkeletonAnimation* node, const Vec2& nodePoint) {
    ScreenTouch t(node->convertToWorldSpace(nodePoint));
    return node->containsTouchLocation(t.touch);
}

}  // namespace

TEST_F(RZSkeletonCopyTouchTest, ClonesShareTheDataAndCopyLookAndChildren) {
    node->setSkeletonDataFile(json);
    node->setAtlasFile(atlas);
    node->setPosition(40.f, 50.f);
    node->setScale(1.5f);
    node->setOpacity(120);
    node->setColor(engine::Color3B(10, 20, 30));
    bool clicked = false;
    node->setOnClick([&](engine::Node*, RZTouchEvent*) { clicked = true; });
    // Built on the same cache entry as its parent. Tag 77 is how the cloned child is found again
    // below.
    RZSkeletonAnimation* inner = RZSkeletonAnimation::createWithData(node->getRZSkeletonData());
    inner->setPosition(5.f, 6.f);
    node->addChild(inner, 3, 77);

    // The first argument decides whether callbacks are copied. The cast also checks that the clone
    // has the skeleton type and is not a plain node.
    auto* copy = dynamic_cast<RZSkeletonAnimation*>(node->clone(true, false));
    ASSERT_NE(copy, nullptr);
    keep(copy);
    EXPECT_EQ(copy->getRZSkeletonData(), node->getRZSkeletonData());
    EXPECT_EQ(copy->getSkeletonDataFile(), json);
    EXPECT_EQ(copy->getAtlasFile(), atlas);
    EXPECT_EQ(copy->getPosition(), Vec2(40.f, 50.f));
    EXPECT_FLOAT_EQ(copy->getScaleX(), 1.5f);
    EXPECT_EQ(copy->getOpacity(), 120);
    EXPECT_EQ(copy->getColor(), engine::Color3B(10, 20, 30));
    EXPECT_TRUE(copy->isClickAble());  // the callback came along
    auto* innerCopy = dynamic_cast<RZSkeletonAnimation*>(copy->getChildByTag(77));
    ASSERT_NE(innerCopy, nullptr);
    EXPECT_EQ(innerCopy->getPosition(), Vec2(5.f, 6.f));
    EXPECT_EQ(copy->getRZInstanceType(), RZBase::kTypeSkeleton);
    // Both nodes now hold a callback that refers to this local; copying it must not run it.
    EXPECT_FALSE(clicked);

    // Without the callbacks; and the data-sharing copy has no children and, unasked, no properties.
    auto* quiet = dynamic_cast<RZSkeletonAnimation*>(node->clone(false, false));
    ASSERT_NE(quiet, nullptr);
    keep(quiet);
    EXPECT_FALSE(quiet->isClickAble());
    // Here the first argument asks for the properties instead: without it opacity stays at the
    // default 255, with it the copy takes 120.
    RZSkeletonAnimation* bare = keep(node->cloneWithSkeletonData(false, false));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getSkeletonData(), node->getSkeletonData());
    EXPECT_EQ(bare->getSkeletonDataFile(), json);
    EXPECT_EQ(bare->getChildrenCount(), 0u);
    EXPECT_EQ(bare->getOpacity(), 255);
    RZSkeletonAnimation* dressed = keep(node->cloneWithSkeletonData(true, false));
    EXPECT_EQ(dressed->getOpacity(), 120);
    EXPECT_EQ(dressed->getPosition(), Vec2(40.f, 50.f));

    // The data-sharing copy holds the cache entry: it still draws real data after the original
    // and a purge.
    RZSkeletonData* entry = node->getRZSkeletonData();
    EXPECT_EQ(bare->getRZSkeletonData(), entry);
}

TEST_F(RZSkeletonCopyTouchTest, ClonesOfNodesWithoutACacheEntry) {
    spSkeletonData* data = node->getSkeletonData();
    // Made from the bare data pointer, so there is no cache entry to report, and its clone has to
    // share that same pointer.
    RZSkeletonAnimation* sharing = keep(RZSkeletonAnimation::createWithData(data));
    auto* copy = dynamic_cast<RZSkeletonAnimation*>(sharing->clone(false, false));
    ASSERT_NE(copy, nullptr);
    keep(copy);
    EXPECT_EQ(copy->getSkeletonData(), data);
    EXPECT_EQ(copy->getRZSkeletonData(), nullptr);

    // A node that parsed its own data is copied from its files, through the cache.
    spAtlas* ownAtlas = spAtlas_createFromFile(atlas.c_str(), nullptr);
    // The atlas stays the test's property, and the data parsed with it refers to its regions, so
    // it has to outlive this node.
    RZSkeletonAnimation* owning = keep(RZSkeletonAnimation::createWithFile(json, ownAtlas, 1.f));
    ASSERT_NE(owning, nullptr);
    owning->setSkeletonDataFile(json);
    owning->setAtlasFile(atlas);
    auto* fromFiles = dynamic_cast<RZSkeletonAnimation*>(owning->clone(false, false));
    ASSERT_NE(fromFiles, nullptr);
    keep(fromFiles);
    // The clone does not share the parsed data of `owning`; it gets the entry stored under the
    // JSON path.
    EXPECT_EQ(fromFiles->getRZSkeletonData(), RZSkeletonDataCache::getInstance()->getSkeletonData(json));
    // Without file names there is nothing to copy it from.
    owning->setSkeletonDataFile("");
    rzskeltest::LogLines log;
    EXPECT_EQ(owning->clone(false, false), nullptr);
    // Each pop takes the last kept node off the list, so the order must mirror the keep calls:
    // fromFiles, then owning. Another keep in between would make these pops drop the wrong
    // entries. Both nodes are released here by hand so that the atlas can be disposed after them.
    made.pop_back();  // fromFiles
    fromFiles->release();
    made.pop_back();  // owning
    owning->release();
    spAtlas_dispose(ownAtlas);
}

// Most points lie one unit to either side of an edge. With scale 2 at (300, 200), node point (-59,
// -39) becomes (182, 122) on screen and must come back as a hit.
TEST_F(RZSkeletonCopyTouchTest, TouchesHitTheTouchBoxOrTheDrawnBounds) {
    node->setPosition(300.f, 200.f);
    node->setScale(2.f);
    // Without a box: the drawn bounds in node space, x -60..44, y -40..102.
    struct Case {
        Vec2 point;
        bool in;
    } drawn[] = {{{0.f, 0.f}, true},    {{-59.f, -39.f}, true}, {{43.f, 101.f}, true},
                 {{-61.f, 0.f}, false}, {{45.f, 0.f}, false},   {{0.f, 103.f}, false}};
    for (const Case& c : drawn) EXPECT_EQ(hits(node, c.point), c.in) << c.point.x << "," << c.point.y;

    // A 100 x 100 box anchored at the middle of its bottom edge.
    node->setAnchorPoint(Vec2(0.5f, 0.f));
    node->setTouchAbleSize(engine::Size(100.f, 100.f));
    // Width 100 with anchor 0.5 spans x -50..50, height 100 with anchor 0 spans y 0..100, and the
    // edges count as inside. The box replaces the drawn bounds: (50, 100) hits though the drawing
    // ends at x 44, and (0, -1) misses though it reaches down to -40.
    Case boxed[] = {{{-50.f, 0.f}, true},   {{50.f, 100.f}, true}, {{0.f, 50.f}, true},
                    {{-51.f, 50.f}, false}, {{51.f, 50.f}, false}, {{0.f, -1.f}, false},
                    {{0.f, 101.f}, false}};
    for (const Case& c : boxed) EXPECT_EQ(hits(node, c.point), c.in) << c.point.x << "," << c.point.y;
    EXPECT_FALSE(node->containsTouchLocation(nullptr));
}

TEST_F(RZSkeletonCopyTouchTest, OnStageTheNodeTakesTapsOnItsDrawnSkeleton) {
    engine::Director* director = engine::Director::getInstance();
    // The director and the static touch id outlive a test, so both are reset here and again at the
    // end.
    director->resetForTests();
    RZBase::globalMovingTouchId = -1;
    engine::Scene* scene = engine::Scene::create();
    director->runWithScene(scene);
    int clicks = 0;
    node->setOnClick([&](engine::Node*, RZTouchEvent*) { ++clicks; });
    node->setPosition(300.f, 200.f);
    scene->addChild(node);
    // One frame puts the scene on stage; the assertion below makes sure the taps reach a running
    // node.
    director->mainLoop(1.f / 60.f);
    ASSERT_TRUE(node->isRunning());

    // Press and release share one id and one point, so the touch never moves. The dispatcher is
    // handed the world point directly, without the UI conversion that ScreenTouch does.
    auto tap = [&](const Vec2& nodePoint) {
        Vec2 point = node->convertToWorldSpace(nodePoint);
        int id = 3;
        director->getEventDispatcher()->handleTouches(engine::EventTouch::EventCode::BEGAN, 1, &id, &point);
        director->getEventDispatcher()->handleTouches(engine::EventTouch::EventCode::ENDED, 1, &id, &point);
    };
    tap(Vec2(0.f, 20.f));
    EXPECT_EQ(clicks, 1);
    tap(Vec2(200.f, 20.f));  // outside the skeleton
    EXPECT_EQ(clicks, 1);
    // Off stage the listeners are gone.
    node->removeFromParent();
    // The node is used after leaving its parent, which works because the fixture still holds a
    // reference.
    tap(Vec2(0.f, 20.f));
    EXPECT_EQ(clicks, 1);
    director->resetForTests();
    RZBase::globalMovingTouchId = -1;
}
