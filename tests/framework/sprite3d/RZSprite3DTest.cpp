/*
 * Checks how RZSprite3D decides whether a touch hits it, and how it behaves without a model:
 * clicks, cloning, camera ownership and the debug outline. The sprites that tests put on stage are
 * model-less and get their touch box by hand. Most touch tests pick a point in the node's space,
 * turn it into a world point and feed that in as a device touch, so the expected answer does not
 * depend on how the node is placed.
 */
#include "framework/sprite3d/RZSprite3D.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/events/Touch.h"
#include "engine/math/Mat4.h"
#include "engine/node/Camera.h"
#include "engine/node/Scene.h"
#include "framework/sprite3d/DrawNode3D.h"
#include "support/Driver.h"

using engine::AABB;
using engine::Vec2;
using engine::Vec3;

namespace {

// A 100 x 60 x 20 touch box with its lower left front corner at the node's origin.
const AABB kBox(Vec3(0, 0, -10), Vec3(100, 60, 10));

class RZSprite3DTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!driver.ready()) GTEST_SKIP() << "no headless GL";
        scene = engine::Scene::create();
        driver.run(scene);
    }

    // A sprite without a model has no box of its own, so one is set here. The node's origin lands
    // at (400, 300), which the pixel probes below count from. The scene holds the sprite; callers
    // that take it off stage must retain it first.
    RZSprite3D* staged(const AABB& box) {
        RZSprite3D* sprite = RZSprite3D::createWithoutModel(nullptr);
        EXPECT_NE(sprite, nullptr);
        sprite->setCustomizeTouchAABB(box);
        sprite->setPosition(400, 300);
        scene->addChild(sprite);
        return sprite;
    }
    // A finger at a design point (y up), as the device reports it (y down).
    static engine::Touch* touchAt(Vec2 point) {
        // The autorelease pool takes over the reference from new, so the touch is good for
        // immediate use and must not be kept across frames.
        auto* touch = new engine::Touch();
        touch->autorelease();
        const float height = engine::Director::getInstance()->getWinSize().height;
        // On a screen 640 high, a point at y 330 is passed in as 640 - 330 = 310.
        touch->setTouchInfo(0, point.x, height - point.y);
        return touch;
    }

    testsupport::Driver driver;
    engine::Scene* scene = nullptr;
};

TEST_F(RZSprite3DTest, TheTouchRayMeetsTheBoxWhereverTheNodeIsTurned) {
    struct Probe {
        Vec2 inNode;  // where the finger lands, in the node's space
        bool hit;
    };
    struct Case {
        const char* what;
        AABB box;
        std::function<void(RZSprite3D*)> place;
        std::vector<Probe> probes;
    };
    // The hits include points 1 unit inside two opposite corners, and the misses lie 5 units
    // outside each side. As they are in node space, the same list serves each placement below.
    const std::vector<Probe> usual = {
        {{50, 30}, true},   {{1, 1}, true},    {{99, 59}, true},  {{-5, 30}, false},
        {{105, 30}, false}, {{50, 65}, false}, {{50, -5}, false},
    };
    const Case cases[] = {
        {"plain", kBox, [](RZSprite3D*) {}, usual},
        {"scaled", kBox, [](RZSprite3D* s) { s->setScale(2.f, 0.5f); }, usual},
        {"turned", kBox, [](RZSprite3D* s) { s->setRotation(45.f); }, usual},
        {"turned inside a moved parent", kBox,
         [](RZSprite3D* s) {
             // The sprite is moved from the scene to a new parent that is itself shifted, turned
             // and scaled, so the hit test has to work through two transforms. The retain keeps
             // the sprite alive between leaving the scene and joining the parent, which then holds
             // it.
             engine::Node* parent = engine::Node::create();
             parent->setPosition(-150, 40);
             parent->setRotation(-30.f);
             parent->setScale(1.5f);
             s->retain();
             s->removeFromParent();
             parent->addChild(s);
             s->release();
             engine::Director::getInstance()->getRunningScene()->addChild(parent);
         },
         usual},
        {"flat box", AABB(Vec3(0, 0, 0), Vec3(100, 60, 0)), [](RZSprite3D*) {}, usual},
    };
    for (const Case& c : cases) {
        scene->removeAllChildren();
        // The flat box has the same front face as the others but no depth, so a test that needs a
        // distance between entering and leaving the box would fail on it.
        RZSprite3D* sprite = staged(c.box);
        c.place(sprite);
        for (const Probe& p : c.probes) {
            // Converted only after the case has placed the sprite, since the world point depends
            // on the final transform.
            const Vec2 world = sprite->convertToWorldSpace(p.inNode);
            EXPECT_EQ(sprite->containsTouchLocation(touchAt(world)), p.hit)
                << c.what << ": (" << p.inNode.x << ", " << p.inNode.y << ") in the node";
        }
    }
}

TEST_F(RZSprite3DTest, ATurnedBoxIsMissedInTheCornersOfItsWorldRectangle) {
    // The box is tested as turned, not as the upright rectangle around it.
    RZSprite3D* sprite = staged(kBox);
    sprite->setRotation(45.f);
    // Turned by 45 degrees, a 100 x 60 box needs an upright rectangle with sides of (100 + 60) *
    // cos 45, about 113. The probe (-10, 30) is 60 from the centre, which becomes about 42 along
    // each axis: within the half side of 57, yet 10 units outside the box itself.
    const engine::Rect around =
        engine::RectApplyTransform(engine::Rect(0, 0, 100, 60), sprite->getNodeToWorldTransform());
    for (const Vec2 inNode : {Vec2(-10, 30), Vec2(105, 30), Vec2(50, -10), Vec2(50, 70)}) {
        const Vec2 world = sprite->convertToWorldSpace(inNode);
        ASSERT_TRUE(around.containsPoint(world)) << "the probe must lie inside the upright rectangle";
        EXPECT_FALSE(sprite->containsTouchLocation(touchAt(world))) << inNode.x << ", " << inNode.y;
    }
}

TEST_F(RZSprite3DTest, TheBoxAndTheCameraDecideWhetherTouchesCount) {
    RZSprite3D* sprite = staged(kBox);
    // Worked out while the sprite is on stage and used again after it has left; its own position
    // does not change in between.
    const Vec2 inside = sprite->convertToWorldSpace(Vec2(50, 30));
    EXPECT_TRUE(sprite->containsTouchLocation(touchAt(inside))) << "the scene's camera";
    // A null touch counts as a miss.
    EXPECT_FALSE(sprite->containsTouchLocation(nullptr));

    sprite->cancelCustomizeTouchAABB();
    EXPECT_TRUE(sprite->getTouchAABB().isEmpty()) << "no model, so no box of its own";
    // The same touch that hit a moment ago now misses, because an empty box cannot be hit.
    EXPECT_FALSE(sprite->containsTouchLocation(touchAt(inside)));
    sprite->setCustomizeTouchAABB(kBox);

    // Off stage with no running scene, only a camera of its own lets it take touches.
    sprite->retain();
    // Once the scene lets go, the reference taken just before keeps the sprite alive through the
    // director reset; the release at the end of the test gives it back.
    sprite->removeFromParent();
    engine::Director::getInstance()->resetForTests();
    ASSERT_EQ(engine::Director::getInstance()->getRunningScene(), nullptr);
    EXPECT_FALSE(sprite->containsTouchLocation(touchAt(inside)));
    engine::Camera* camera = engine::Camera::create();
    // Compared with the count at this point rather than a fixed number, so only what the sprite
    // adds is measured: one reference while the camera is set, none after it is set to null.
    const unsigned held = camera->getReferenceCount();
    sprite->setCamera3d(camera);
    EXPECT_EQ(camera->getReferenceCount(), held + 1);
    EXPECT_EQ(sprite->getCamera3d(), camera);
    EXPECT_TRUE(sprite->containsTouchLocation(touchAt(inside)));
    sprite->setCamera3d(nullptr);
    EXPECT_EQ(camera->getReferenceCount(), held);
    sprite->release();
}

TEST_F(RZSprite3DTest, ATapInsideTheBoxClicks) {
    RZSprite3D* sprite = staged(kBox);
    sprite->setRotation(30.f);
    int clicks = 0;
    sprite->setOnClick([&clicks](engine::Node*, RZTouchEvent*) { ++clicks; });
    driver.tap(sprite->convertToWorldSpace(Vec2(50, 30)));
    // Frames are run after each tap before counting, so a click delivered a little later is still
    // seen, as would be a wrong one from the tap that misses.
    driver.step(20);
    EXPECT_EQ(clicks, 1);
    // 50 units past the box's right edge, so the count must stay at 1.
    driver.tap(sprite->convertToWorldSpace(Vec2(150, 30)));
    driver.step(20);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(RZBase::nodeRZInstanceType(sprite), RZBase::kTypeSprite3D);
}

TEST_F(RZSprite3DTest, NoModelIsReadSoModelFilesGiveNothing) {
    // With either overload a model file gives null rather than an empty sprite, so callers must
    // check the result.
    EXPECT_EQ(RZSprite3D::create("models/boat.c3b", nullptr), nullptr);
    EXPECT_EQ(RZSprite3D::create("models/boat.c3b", "models/boat.png", nullptr), nullptr);
    RZSprite3D* sprite = staged(kBox);
    // Without a model there is nothing to animate, and both overloads return null.
    EXPECT_EQ(sprite->playAnimation(0.f, 1.f, 0, true), nullptr);
    EXPECT_EQ(sprite->playAnimation("models/boat.c3b", "swim", 0.f, 1.f, 2, false), nullptr);
    EXPECT_EQ(sprite->getContentScaleSize().width, 0.f);
    EXPECT_TRUE(sprite->getModelFileName().empty());

    // A clone is another model-less node with the same look and no camera of its own.
    sprite->setCamera3d(engine::Camera::create());
    sprite->setOpacity(120);
    sprite->setColor(engine::Color3B(10, 20, 30));
    // The source has a camera at this point, so a null in the copy shows that the camera is left
    // behind, not that there was none to copy.
    auto* copy = dynamic_cast<RZSprite3D*>(sprite->clone(false, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getCamera3d(), nullptr);
    EXPECT_EQ(copy->getOpacity(), 120);
    EXPECT_EQ(copy->getColor(), engine::Color3B(10, 20, 30));
}

TEST_F(RZSprite3DTest, DebugDrawOutlinesTheTouchBox) {
    // Edges through pixel centres, so each lands on one row or column.
    RZSprite3D* sprite = staged(AABB(Vec3(0.5f, 0.5f, 0), Vec3(100.5f, 60.5f, 0)));
    sprite->setDebugDrawEnabled(true);
    DrawNode3D* drawer = sprite->getDebugDrawer();
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawer->getParent(), sprite);
    // Switching on what is already on must not add a second drawer as another child.
    sprite->setDebugDrawEnabled(true);
    EXPECT_EQ(sprite->getDebugDrawer(), drawer) << "made once";
    driver.step(1);
    // This box has no depth, so its front and back edges coincide and the four edges between them
    // shrink to points. All twelve lines are still stored, as 12 * 2 vertices.
    EXPECT_EQ(drawer->getVertexCount(), 24) << "a cube of twelve lines";
    // From the node's origin at (400, 300) the bottom edge runs along y 300.5 and the left edge
    // along x 400.5; (450, 330) is well inside the outline.
    EXPECT_EQ(driver.pixelAt(Vec2(450, 300)), engine::Color4B(0, 255, 0, 255)) << "bottom edge";
    EXPECT_EQ(driver.pixelAt(Vec2(400, 330)), engine::Color4B(0, 255, 0, 255)) << "left edge";
    EXPECT_NE(driver.pixelAt(Vec2(450, 330)), engine::Color4B(0, 255, 0, 255)) << "not filled";

    // The outline follows a box changed later.
    sprite->setCustomizeTouchAABB(AABB(Vec3(0.5f, 0.5f, 0), Vec3(40.5f, 40.5f, 0)));
    driver.step(1);
    // The new right edge is at x 440.5, from y 300.5 to 340.5. The old bottom edge now ends there
    // too, so (450, 300) must no longer be green.
    EXPECT_EQ(driver.pixelAt(Vec2(440, 320)), engine::Color4B(0, 255, 0, 255));
    EXPECT_NE(driver.pixelAt(Vec2(450, 300)), engine::Color4B(0, 255, 0, 255));

    // Switching off takes the drawer out of the sprite's children as well, so the pointer fetched
    // earlier must not be used from here on.
    sprite->setDebugDrawEnabled(false);
    EXPECT_EQ(sprite->getDebugDrawer(), nullptr);
    EXPECT_TRUE(sprite->getChildren().empty());
    driver.step(1);
    EXPECT_NE(driver.pixelAt(Vec2(440, 320)), engine::Color4B(0, 255, 0, 255));
}

}  // namespace
