/*
 * Plays the motions of TipArrowSprite in a headless engine and samples visibility, opacity,
 * position and rotation at chosen moments. A test adds an arrow, starts a motion, calls restart()
 * to set the frame count to zero, and then moves on with stepTo(), whose times count from that
 * restart. Between motions the arrow has to be hidden and back at its home place and angle, which
 * most of the checks come down to.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/bubble/TipArrowSprite.h"
#include "core/kit/UnionData.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/node/Scene.h"
#include "support/Driver.h"

#ifdef MIREL_PACK_DIR

namespace {

const char* const kArrow = "game/general/tipArrow.png";
const engine::Vec2 kHome(500.f, 400.f);

class TipArrow : public ::testing::Test {
protected:
    void SetUp() override {
        driver = std::make_unique<testsupport::Driver>();
        if (!driver->ready()) GTEST_SKIP() << "no headless GL";
        engine::FileUtils::getInstance()->addSearchPath(std::string(MIREL_PACK_DIR) + "/", true);
        scene = engine::Scene::create();
        driver->run(scene);
    }
    void TearDown() override { driver.reset(); }

    // The arrow starts at kHome and is put in the scene but not started; the caller picks the
    // motion.
    TipArrowSprite* addArrow(float rotation = 0.f) {
        TipArrowSprite* arrow = TipArrowSprite::create(kArrow, kHome, rotation, 1.f);
        EXPECT_NE(arrow, nullptr);
        if (arrow) scene->addChild(arrow);
        return arrow;
    }
    // Steps until `seconds` have passed since the last call of restart(), in whole frames.
    void stepTo(float seconds) {
        // Works from the total time rather than from the last step, so rounding errors don't add
        // up: 0.5 s is frame 30 and 1.6 s frame 96, which steps 66. Moments must therefore be
        // given in rising order.
        const int frame = static_cast<int>(std::lround(seconds * 60.f));
        driver->step(frame - _frame);
        _frame = frame;
    }
    // Only resets the count and runs no frame. Call it right after starting a motion: in a loop
    // whose last moment was 5.6 s (frame 336), stepTo(0.5f) would otherwise ask for 30 - 336
    // frames.
    void restart() { _frame = 0; }

    std::unique_ptr<testsupport::Driver> driver;
    engine::Scene* scene = nullptr;
    int _frame = 0;
};

}  // namespace

TEST_F(TipArrow, EachMotionShowsTheArrowAndEndsHiddenAtHome) {
    struct Case {
        int type;
        float during;  // a moment when the arrow shows
        float length;  // when the motion has ended
    } cases[] = {{0, 0.5f, 1.6f}, {1, 0.5f, 1.6f}, {2, 0.5f, 4.6f}, {3, 0.5f, 4.6f}, {4, 1.f, 5.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TipArrowSprite* arrow = addArrow(30.f);
        ASSERT_NE(arrow, nullptr);
        EXPECT_FALSE(arrow->isVisible());
        EXPECT_EQ(arrow->getOpacity(), 0);
        arrow->playTipAniNotRapeat(c.type);
        restart();
        stepTo(c.during);
        EXPECT_TRUE(arrow->isVisible());
        EXPECT_GT(arrow->getOpacity(), 0);
        stepTo(c.length);
        EXPECT_FALSE(arrow->isVisible());
        EXPECT_NEAR(arrow->getPositionX(), kHome.x, 0.01f);
        EXPECT_NEAR(arrow->getPositionY(), kHome.y, 0.01f);
        // Four more seconds outlast the three second pause between repeats, so a motion that
        // wrongly repeated would be showing again.
        stepTo(c.length + 4.f);
        EXPECT_FALSE(arrow->isVisible()) << "played once";
        arrow->removeFromParent();
    }
}

TEST_F(TipArrow, TheSlideGoesItsDistanceBackAlongTheArrowWhicheverSignIsGiven) {
    for (float given : {30.f, -30.f}) {
        TipArrowSprite* arrow = addArrow(90.f);  // pointing down the screen
        ASSERT_NE(arrow, nullptr);
        arrow->resetMoveDistance(given);
        // The distance is kept as a negative number for either sign, so 30 and -30 both slide the
        // arrow backwards.
        EXPECT_FLOAT_EQ(arrow->getmoveDistance(), -30.f);
        // The correction must not bend the path. Sliding back 15 along 105 degrees instead of 90
        // would shift x by about 3.9, well outside the 0.5 allowed below.
        arrow->correctArrowRotation(15.f);
        arrow->playTipAniNotRapeat(TQAniTypeArrowSlide);
        restart();
        stepTo(0.5f);
        EXPECT_FLOAT_EQ(arrow->getRotation(), 105.f) << "the correction turns only what is shown";
        // Half way: 15 along (0, 30) for a 90 degree arrow, that is up the screen.
        EXPECT_NEAR(arrow->getPositionX(), kHome.x, 0.5f) << given;
        EXPECT_NEAR(arrow->getPositionY(), kHome.y + 15.f, 1.f) << given;
        arrow->stopTipAni();
        // Compared exactly: stopping in mid-slide must restore the stored place, and the angle
        // without the correction.
        EXPECT_EQ(arrow->getPosition(), kHome);
        EXPECT_FLOAT_EQ(arrow->getRotation(), 90.f);
        EXPECT_FALSE(arrow->isVisible());
        arrow->removeFromParent();
    }
}

TEST_F(TipArrow, AFlippedArrowSwingsTheOtherWay) {
    for (bool flipped : {false, true}) {
        TipArrowSprite* arrow = addArrow(10.f);
        ASSERT_NE(arrow, nullptr);
        arrow->setFlippedX(flipped);
        arrow->playTipAni(TQAniTypeArrowSwing, false, 0.f, 3.f, 1.f);
        restart();
        stepTo(0.5f);
        // The swing is 22.5 degrees away from rest here: 32.5 for the plain arrow, -12.5 for the
        // flipped one.
        EXPECT_NEAR(arrow->getRotation(), flipped ? 10.f - 22.5f : 10.f + 22.5f, 1.f) << flipped;
        arrow->removeFromParent();
    }
}

TEST_F(TipArrow, ADelayedRepeatWaitsThenPokesEveryThreeSecondsAfterEachRun) {
    TipArrowSprite* arrow = addArrow();
    ASSERT_NE(arrow, nullptr);
    arrow->playTipAniDelay(TQAniTypeArrowPoke, 2.f);
    restart();
    // The moments bracket each change: the first poke starts at 2 s and lasts about 1.5 s, then
    // three hidden seconds follow, so later pokes start near 6.5 s and 11 s.
    struct Moment {
        float at;
        bool visible;
    } moments[] = {{1.9f, false}, {2.3f, true}, {3.4f, true},  {3.6f, false}, {6.4f, false},
                   {6.6f, true},  {7.9f, true}, {8.1f, false}, {11.1f, true}};
    for (const Moment& m : moments) {
        stepTo(m.at);
        EXPECT_EQ(arrow->isVisible(), m.visible) << m.at;
    }
    // A new motion replaces the running one.
    arrow->playTipAniDefault(TQAniTypeArrowPulse, UnionData::create(false));
    restart();
    stepTo(0.3f);
    EXPECT_FLOAT_EQ(arrow->getRotation(), 0.f);
    // This is 16.1 s on the old count. A poke left running would have started again near 15.5 s
    // and would show the arrow now.
    stepTo(5.f);
    EXPECT_FALSE(arrow->isVisible());
}

TEST_F(TipArrow, APlaceholderGivesItsPlaceAndAnUnknownMotionPlaysNothing) {
    RZSprite* placeholder = RZSprite::create(kArrow, true);
    ASSERT_NE(placeholder, nullptr);
    placeholder->setPosition(engine::Vec2(200.f, 100.f));
    placeholder->setRotation(45.f);
    scene->addChild(placeholder, 7);
    // The arrow takes over place, angle and z-order and the placeholder leaves the scene, but the
    // arrow itself is not attached; the test adds it below with the order it carries.
    TipArrowSprite* arrow = TipArrowSprite::create(placeholder);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(placeholder->getParent(), nullptr);
    EXPECT_EQ(arrow->getLocalZOrder(), 7);
    EXPECT_EQ(arrow->getPosition(), engine::Vec2(200.f, 100.f));
    EXPECT_FLOAT_EQ(arrow->getRotation(), 45.f);
    EXPECT_FALSE(arrow->isVisible());
    scene->addChild(arrow, arrow->getLocalZOrder());

    engine::LogSink::setCapture(true);
    // Empties the log, so that the count below covers only the unknown motion.
    engine::LogSink::takeRecords();
    arrow->playTipAniNotRapeat(9);
    driver->step(30);
    EXPECT_FALSE(arrow->isVisible());
    EXPECT_EQ(engine::LogSink::countContaining("motion 9", "TipArrowSprite"), 1u);
    // Capture is switched through a static call and would otherwise stay on for the tests that
    // follow.
    engine::LogSink::setCapture(false);
    EXPECT_EQ(TipArrowSprite::create("game/general/none_such.png", kHome, 0.f, 1.f), nullptr);
}

#endif
