/*
 * Checks DrawNode3D on a headless GL context: the vertices it stores for lines and cubes, the
 * pixels those lines give, and its recovery when the app returns to the foreground. The fixture
 * puts one empty node in a running scene. Tests add lines and read the stored vertices straight
 * away, or step the driver one frame first and then read pixels and renderer counters.
 */
#include "framework/sprite3d/DrawNode3D.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/math/AABB.h"
#include "engine/node/Scene.h"
#include "engine/renderer/Renderer.h"
#include "support/Driver.h"

using engine::Color4B;
using engine::Color4F;
using engine::Vec2;
using engine::Vec3;

namespace {

const Color4B kGreen{0, 255, 0, 255};

class DrawNode3DTest : public ::testing::Test {
protected:
    // When GL is not available the skip returns before the node is made, and GoogleTest then
    // leaves out the test body, so no test meets the null node.
    void SetUp() override {
        if (!driver.ready()) GTEST_SKIP() << "no headless GL";
        scene = engine::Scene::create();
        driver.run(scene);
        node = DrawNode3D::create();
        ASSERT_NE(node, nullptr);
        scene->addChild(node);
    }

    testsupport::Driver driver;
    engine::Scene* scene = nullptr;
    DrawNode3D* node = nullptr;
};

TEST_F(DrawNode3DTest, LinesAndCubesAreKeptAsVertexPairs) {
    EXPECT_EQ(node->getBlendFunc(), engine::BlendFunc::ALPHA_PREMULTIPLIED);
    node->drawLine(Vec3(1, 2, 3), Vec3(4, 5, 6), Color4F(1.f, 0.5f, 0.f, 1.f));
    ASSERT_EQ(node->getVertexCount(), 2);
    EXPECT_EQ(node->getVertices()[0].position, Vec3(1, 2, 3));
    EXPECT_EQ(node->getVertices()[1].position, Vec3(4, 5, 6));
    EXPECT_EQ(node->getVertices()[1].color.r, 255);
    // 0.5 * 255 is 127.5, so the tolerance of 1 accepts both rounding down to 127 and up to 128.
    EXPECT_NEAR(node->getVertices()[1].color.g, 127, 1);
    EXPECT_EQ(node->getVertices()[1].color.b, 0);
    node->clear();
    EXPECT_EQ(node->getVertexCount(), 0);

    // A cube's lines are its twelve edges: each joins two corners that differ along one axis.
    Vec3 corners[8];
    engine::AABB(Vec3(-1, -2, -3), Vec3(1, 2, 3)).getCorners(corners);
    node->drawCube(corners, Color4F(0, 1, 0, 1));
    ASSERT_EQ(node->getVertexCount(), 24);
    std::set<std::pair<int, int>> edges;
    auto index = [&](const Vec3& p) {
        return static_cast<int>(std::find(corners, corners + 8, p) - corners);
    };
    for (int i = 0; i < 24; i += 2) {
        const Vec3 a = node->getVertices()[i].position, b = node->getVertices()[i + 1].position;
        // Two corners that differ on one axis share an edge; a face diagonal would give 2 and a
        // diagonal through the box 3.
        const int differing = (a.x != b.x) + (a.y != b.y) + (a.z != b.z);
        EXPECT_EQ(differing, 1) << "line " << i / 2 << " is not an edge";
        // Ordering the two indices makes an edge count as the same whichever end is drawn first.
        // minmax returns references to the two temporaries, so they must be copied in this same
        // expression, as the insert does.
        edges.insert(std::minmax(index(a), index(b)));
    }
    EXPECT_EQ(edges.size(), 12u) << "every edge once";
    // If two corners were equal, find would give both the same index and the edge count above
    // would mean nothing.
    std::set<Vec3, bool (*)(const Vec3&, const Vec3&)> distinct(
        corners, corners + 8,
        [](const Vec3& a, const Vec3& b) { return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z); });
    EXPECT_EQ(distinct.size(), 8u) << "eight different corners";
}

TEST_F(DrawNode3DTest, DrawsItsLinesWithTheDepthTestOnlyWhileDrawing) {
    node->setPosition(100, 100);
    // Through pixel centres, so each line lands on one row or column.
    node->drawLine(Vec3(0.5f, 0.5f, 0), Vec3(80.5f, 0.5f, 0), Color4F(0, 1, 0, 1));
    node->drawLine(Vec3(0.5f, 0.5f, 0), Vec3(0.5f, 60.5f, 0), Color4F(0, 1, 0, 1));
    driver.step(1);
    // With the node at (100, 100) the lines cover x 100 to 180 on row 100 and y 100 to 160 on
    // column 100. The third probe, (140, 130), lies between them.
    EXPECT_EQ(driver.pixelAt(Vec2(140, 100)), kGreen);
    EXPECT_EQ(driver.pixelAt(Vec2(100, 130)), kGreen);
    EXPECT_NE(driver.pixelAt(Vec2(140, 130)), kGreen);
    // A depth test left on would affect whatever is drawn after the node.
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    // Both lines go out together: one batch of 2 * 2 vertices.
    EXPECT_EQ(renderer->getDrawnBatches(), 1u);
    EXPECT_EQ(renderer->getDrawnVertices(), 4u);
}

TEST_F(DrawNode3DTest, GrowsPastItsFirstRoomAndComesBackWithTheForeground) {
    // 700 lines need more than the first 512 vertices; the last must still be drawn.
    for (int i = 0; i < 700; ++i) {
        // The rows repeat every 50 lines, from 0.5 to 49.5, so the blue lines stay between x 10
        // and 21, clear of the green one at 200.
        const float y = 0.5f + static_cast<float>(i % 50);
        node->drawLine(Vec3(10.5f, y, 0), Vec3(20.5f, y, 0), Color4F(0, 0, 1, 1));
    }
    node->drawLine(Vec3(200.5f, 0.5f, 0), Vec3(200.5f, 50.5f, 0), Color4F(0, 1, 0, 1));
    driver.step(1);
    // 700 blue lines and one green make 701 * 2 vertices.
    EXPECT_EQ(node->getVertexCount(), 1402);
    EXPECT_EQ(driver.pixelAt(Vec2(200, 25)), kGreen);

    // Back from the background the GL objects are made again and the lines kept.
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
        engine::EventDispatcher::EVENT_COME_TO_FOREGROUND);
    driver.step(1);
    EXPECT_EQ(node->getVertexCount(), 1402);
    EXPECT_EQ(driver.pixelAt(Vec2(200, 25)), kGreen);
    EXPECT_EQ(driver.pixelAt(Vec2(15, 25)), Color4B(0, 0, 255, 255));
}

}  // namespace
