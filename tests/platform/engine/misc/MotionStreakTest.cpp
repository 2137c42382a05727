/*
 * Checks how a fading ribbon gathers, ages and drops its points, and what it puts on screen. Some
 * tests step a streak by hand with update and read its points back; others put it on the fixture's
 * stage, run frames and read pixels. The order is the same throughout: set a position, step once,
 * then look, because a point is laid during the step and not by setPosition. The ribbon's texture
 * and a subclass that edits the point states are built here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/misc/MotionStreak.h"
#include "engine/textures/Image.h"
#include "engine/textures/Texture2D.h"
#include "platform/engine/StageFixture.h"

using namespace engine;
using testsupport::describe;
using testsupport::near;
using testsupport::screenPixelAt;

namespace {

constexpr float kFrame = 1.f / 60.f;

// Opaque in the middle, fading to nothing at the ribbon's two sides.
Texture2D* ribbonTexture() {
    std::vector<uint8_t> px;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Distance of the pixel's centre from the middle of the row, as a share of the half
            // width. At x = 0 it is 7.5 / 8 = 0.9375, giving alpha 0.0625 * 2 * 255 = 31; at x = 4
            // it is 0.4375, inside the opaque half. The ramp also reaches 255 at d = 0.5, so there
            // is no jump where it begins.
            float d = std::fabs(x + 0.5f - 8.f) / 8.f;
            uint8_t a = static_cast<uint8_t>(d < 0.5f ? 255 : (1.f - d) * 2.f * 255.f);
            px.insert(px.end(), {255, 255, 255, a});
        }
    Image image;
    image.initWithRawData(px.data(), px.size(), 16, 16, 8, false);
    auto* texture = new Texture2D();
    texture->initWithImage(&image);
    texture->autorelease();
    return texture;
}

// Sees and writes the point states, as a ribbon that ends itself would.
class ClearingStreak : public MotionStreak {
public:
    static ClearingStreak* create(Texture2D* texture) {
        auto* s = new ClearingStreak();
        s->init();
        s->initWithFade(0.5f, 2.f, 8.f, Color3B::WHITE, texture);
        s->autorelease();
        return s;
    }
    // Leaves the points themselves in place, so the count drops only when the ribbon next grows.
    void clearStates() {
        for (float& state : _pointState) state = 0.f;
    }
    // Empties both lists together, since a point and its state share an index.
    void dropPoints() {
        _points.clear();
        _pointState.clear();
    }
};

class MotionStreakTest : public StageFixture {};

TEST_F(MotionStreakTest, PointsFollowTheHeadAndFade) {
    MotionStreak* streak = MotionStreak::create(0.5f, 2.f, 8.f, Color3B::WHITE, ribbonTexture());
    ASSERT_NE(streak, nullptr);
    streak->update(kFrame);
    EXPECT_EQ(streak->getNumberOfPoints(), 0u) << "nothing before a position is set";

    streak->setPosition(100.f, 100.f);
    EXPECT_EQ(streak->getPosition(), Vec2(100.f, 100.f));
    EXPECT_EQ(streak->Node::getNodeToParentTransform(), Mat4::IDENTITY) << "the node itself stays put";
    streak->update(kFrame);
    ASSERT_EQ(streak->getNumberOfPoints(), 1u);
    EXPECT_EQ(streak->getPointState(0), 1.f);

    streak->setPosition(101.f, 100.f);  // closer than minSeg
    streak->update(kFrame);
    ASSERT_EQ(streak->getNumberOfPoints(), 1u);
    // One frame costs (1/60) / 0.5 = 1/30 of a full state.
    EXPECT_NEAR(streak->getPointState(0), 1.f - kFrame / 0.5f, 1e-6f);

    streak->setPosition(103.f, 100.f);
    streak->update(kFrame);
    ASSERT_EQ(streak->getNumberOfPoints(), 2u);
    EXPECT_EQ(streak->getPointAt(1), Vec2(103.f, 100.f));
    EXPECT_EQ(streak->getPointState(1), 1.f);

    // At 1/30 a frame a full state lasts 30 frames, so 31 bring even the newer point down to 0 and
    // show that it stops there.
    for (int i = 0; i < 31; ++i) streak->update(kFrame);
    ASSERT_EQ(streak->getNumberOfPoints(), 2u) << "faded points stay while the ribbon stands still";
    EXPECT_EQ(streak->getPointState(0), 0.f);
    EXPECT_EQ(streak->getPointState(1), 0.f);

    streak->setPosition(110.f, 100.f);
    streak->update(kFrame);
    ASSERT_EQ(streak->getNumberOfPoints(), 1u) << "growing drops the faded ones";
    EXPECT_EQ(streak->getPointAt(0), Vec2(110.f, 100.f));

    streak->reset();
    EXPECT_EQ(streak->getNumberOfPoints(), 0u);
    streak->update(kFrame);
    EXPECT_EQ(streak->getNumberOfPoints(), 0u) << "after a reset it waits for a position";
}

TEST_F(MotionStreakTest, ASubclassWritesThePointStates) {
    ClearingStreak* streak = ClearingStreak::create(ribbonTexture());
    streak->setPosition(10.f, 10.f);
    streak->update(kFrame);
    streak->setPosition(20.f, 10.f);
    streak->update(kFrame);
    ASSERT_EQ(streak->getNumberOfPoints(), 2u);
    streak->clearStates();
    EXPECT_EQ(streak->getPointState(1), 0.f);
    streak->setPosition(30.f, 10.f);
    streak->update(kFrame);
    EXPECT_EQ(streak->getNumberOfPoints(), 1u);
    streak->dropPoints();
    EXPECT_EQ(streak->getNumberOfPoints(), 0u);
    // No new position is set here, unlike after a reset: the head is still known, at (30, 10).
    streak->update(kFrame);
    EXPECT_EQ(streak->getNumberOfPoints(), 1u) << "starts again at the head";
}

TEST_F(MotionStreakTest, AFixedPathMatchesItsGolden) {
    MotionStreak* streak = MotionStreak::create(0.5f, 2.f, 16.f, Color3B(255, 200, 80), ribbonTexture());
    ASSERT_NE(streak, nullptr);
    scene->addChild(streak);
    // Half a turn of a circle in 40 frames; the oldest part has faded by the end.
    for (int i = 0; i <= 40; ++i) {
        // Each step covers about pi * 250 / 40 = 19.6 units, well over the minimum of 2, so no
        // position is too close to lay a point. The path runs from (930, 300) to (430, 300).
        float a = 3.14159265f * i / 40.f;
        streak->setPosition(680.f + 250.f * std::cos(a), 300.f + 250.f * std::sin(a));
        frames(1);
    }
    EXPECT_TRUE(testsupport::matchesGolden(testsupport::readScreen(), golden("motion_streak_arc"), 2));
    // Near the head the ribbon is nearly opaque in the middle; near the start it has gone.
    Color4B head = screenPixelAt(430 + 2, 300 + 20);
    EXPECT_GT(head.r, 200) << describe(head);
    Color4B tail = screenPixelAt(930, 300);
    EXPECT_TRUE(near(tail, Color4B::BLACK, 0)) << describe(tail);
}

TEST_F(MotionStreakTest, OutsideFastModeTheRibbonReachesTheHead) {
    frames(1);  // the scene is on stage from here, so every later frame updates the ribbon
    for (bool fast : {false, true}) {
        // With a minimum of 60, going from 100 to 200 lays a second point but the 40 units on to
        // 240 do not. The pixel at 225 then shows whether the ribbon ends at its newest point or
        // at the head.
        MotionStreak* streak = MotionStreak::create(2.f, 60.f, 10.f, Color3B::WHITE, ribbonTexture());
        ASSERT_NE(streak, nullptr);
        streak->setFastMode(fast);
        EXPECT_EQ(streak->isFastMode(), fast);
        scene->addChild(streak);
        streak->setPosition(100.f, 400.f);
        frames(1);
        streak->setPosition(200.f, 400.f);
        frames(1);
        streak->setPosition(240.f, 400.f);  // less than minSeg past the newest point
        frames(1);
        ASSERT_EQ(streak->getNumberOfPoints(), 2u);
        Color4B between = screenPixelAt(150, 400), beyond = screenPixelAt(225, 400);
        EXPECT_GT(between.r, 200) << fast << " " << describe(between);
        if (fast)
            EXPECT_TRUE(near(beyond, Color4B::BLACK, 0)) << describe(beyond);
        else
            EXPECT_GT(beyond.r, 200) << describe(beyond);
        // The next streak is drawn in the same place, so this one has to go: its end would still
        // light the pixel at 225 that fast mode must leave black.
        streak->removeFromParent();
    }
}

TEST(MotionStreak, AMissingTextureGivesNull) {
    SKIP_WITHOUT_GL();
    EXPECT_EQ(
        MotionStreak::create(0.5f, 2.f, 8.f, Color3B::WHITE, testsupport::freshTempDir("streak") + "no.png"),
        nullptr);
    // The cast picks the overload that takes a texture, not the one that takes a path.
    EXPECT_EQ(MotionStreak::create(0.5f, 2.f, 8.f, Color3B::WHITE, static_cast<Texture2D*>(nullptr)),
              nullptr);
}

}  // namespace
