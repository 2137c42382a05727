/*
 * Checks a timer that shows part of a sprite according to a percentage. The same two-coloured bar
 * serves every test that looks at the picture: its colours tell a cut bar from a squeezed one.
 * Clamping and geometry are read straight from the timer, the latter as the corners of its quad,
 * while the last test draws the bar enlarged and probes pixels on both sides of the cut. There a
 * frame must run after each change before the screen is read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/misc/ProgressTimer.h"
#include "engine/sprites/Sprite.h"
#include "engine/textures/Image.h"
#include "engine/textures/Texture2D.h"
#include "platform/engine/StageFixture.h"

using namespace engine;
using testsupport::describe;
using testsupport::near;
using testsupport::screenPixelAt;

namespace {

// 100 x 20: red on the left half, blue on the right half.
Sprite* barSprite() {
    std::vector<uint8_t> px;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
            px.insert(px.end(), {uint8_t(x < 50 ? 255 : 0), 0, uint8_t(x < 50 ? 0 : 255), 255});
    Image image;
    image.initWithRawData(px.data(), px.size(), 100, 20, 8, true);
    auto* texture = new Texture2D();
    texture->initWithImage(&image);
    // Nearest sampling keeps the border between red and blue sharp when the bar is drawn at four
    // times its size.
    texture->setAliasTexParameters();
    texture->autorelease();
    return Sprite::createWithTexture(texture);
}

class ProgressTimerTest : public StageFixture {};

TEST_F(ProgressTimerTest, PercentageIsClamped) {
    ProgressTimer* timer = ProgressTimer::create(barSprite());
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->getPercentage(), 0.f);
    struct Case {
        float set, get;
    } cases[] = {{30.f, 30.f},      {-10.f, 0.f},    {100.f, 100.f},
                 {150.f, 100.f},    {0.5f, 0.5f},    {std::numeric_limits<float>::quiet_NaN(), 0.f},
                 {INFINITY, 100.f}, {-INFINITY, 0.f}};
    // One timer runs through all the cases, so each value follows the last: NaN comes after 0.5
    // and must give 0, not leave 0.5 standing.
    for (const Case& c : cases) {
        timer->setPercentage(c.set);
        EXPECT_EQ(timer->getPercentage(), c.get) << c.set;
    }
    EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
}

TEST_F(ProgressTimerTest, BarGrowsFromTheMidpointAlongTheRatedAxes) {
    struct Case {
        const char* what;
        Vec2 midpoint, rate;
        float percentage;
        float x0, x1, y0, y1;
    } cases[] = {
        {"from the left", {0, 1}, {1, 0}, 30, 0, 30, 0, 20},
        {"from the right", {1, 0}, {1, 0}, 30, 70, 100, 0, 20},
        {"from the centre, both axes", {0.5f, 0.5f}, {1, 1}, 50, 25, 75, 5, 15},
        {"from the bottom", {0, 0}, {0, 1}, 25, 0, 100, 0, 5},
        {"full", {0, 1}, {1, 0}, 100, 0, 100, 0, 20},
    };
    // On a rated axis the visible length is that percentage of the size, placed about the
    // midpoint; an axis with rate 0 stays whole. Half of 100 x 20 about the centre is 50 x 10, so
    // x runs from 25 to 75 and y from 5 to 15.
    for (const Case& c : cases) {
        ProgressTimer* timer = ProgressTimer::create(barSprite());
        timer->setType(ProgressTimer::Type::BAR);
        timer->setMidpoint(c.midpoint);
        timer->setBarChangeRate(c.rate);
        timer->setPercentage(c.percentage);
        const V3F_C4B_T2F_Quad& q = timer->getQuad();
        EXPECT_FLOAT_EQ(q.bl.vertices.x, c.x0) << c.what;
        EXPECT_FLOAT_EQ(q.tr.vertices.x, c.x1) << c.what;
        EXPECT_FLOAT_EQ(q.bl.vertices.y, c.y0) << c.what;
        EXPECT_FLOAT_EQ(q.tr.vertices.y, c.y1) << c.what;
        // The picture is cut, not squeezed: texture follows the vertices.
        EXPECT_FLOAT_EQ(q.bl.texCoords.u, c.x0 / 100.f) << c.what;
        EXPECT_FLOAT_EQ(q.tr.texCoords.u, c.x1 / 100.f) << c.what;
        // v runs down from the top of the picture, so a top edge at y = 15 gives 1 - 15 / 20 =
        // 0.25.
        EXPECT_FLOAT_EQ(q.tr.texCoords.v, 1.f - c.y1 / 20.f) << c.what;
    }
    ProgressTimer* timer = ProgressTimer::create(barSprite());
    timer->setMidpoint(Vec2(0, 1));
    timer->setBarChangeRate(Vec2(1, 0));
    timer->setPercentage(0.f);
    EXPECT_TRUE(timer->isEmpty());
}

TEST_F(ProgressTimerTest, ThirtyPercentMatchesItsGolden) {
    ProgressTimer* timer = ProgressTimer::create(barSprite());
    ASSERT_NE(timer, nullptr);
    timer->setType(ProgressTimer::Type::BAR);
    timer->setMidpoint(Vec2(0, 1));
    timer->setBarChangeRate(Vec2(1, 0));
    timer->setPercentage(30.f);
    timer->setScale(4.f);
    timer->setPosition(600, 400);  // its 400 x 80 box from (400, 360)
    scene->addChild(timer);
    EXPECT_TRUE(testsupport::matchesGolden(frames(1), golden("progress_30"), 1));
    EXPECT_TRUE(near(screenPixelAt(405, 400), Color4B::RED, 1)) << describe(screenPixelAt(405, 400));
    // 30% of the 400 wide box is 120, which puts the cut at x = 520, between this probe and the
    // next.
    EXPECT_TRUE(near(screenPixelAt(515, 400), Color4B::RED, 1)) << describe(screenPixelAt(515, 400));
    EXPECT_TRUE(near(screenPixelAt(525, 400), Color4B::BLACK, 0)) << describe(screenPixelAt(525, 400));

    timer->setPercentage(80.f);
    frames(1);
    // At 80% the cut is at 400 + 320 = 720. The colours change at x = 600, so 700 is blue and
    // still inside.
    EXPECT_TRUE(near(screenPixelAt(700, 400), Color4B::BLUE, 1)) << describe(screenPixelAt(700, 400));
    EXPECT_TRUE(near(screenPixelAt(725, 400), Color4B::BLACK, 0)) << describe(screenPixelAt(725, 400));
    timer->setOpacity(128);
    frames(1);
    // Full red at opacity 128 over black gives 255 * 128 / 255 = 128.
    EXPECT_TRUE(near(screenPixelAt(405, 400), Color4B(128, 0, 0, 255), 1))
        << describe(screenPixelAt(405, 400));
}

}  // namespace
