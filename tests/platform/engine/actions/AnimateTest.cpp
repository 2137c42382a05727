/*
 * Plays sprite-frame animations on a sprite in a running scene and reads back which picture it
 * shows after each driver step. A picture is known by where its rectangle starts on a shared strip
 * texture, so pixels are not compared. shown() turns that position into one character, and a whole
 * run becomes a string with one character per step. The tests cover delays, loops, reversal,
 * restoring the earlier picture, a sprite that dies while animating, and targets or arguments that
 * cannot be animated. They are skipped where the driver has no GL.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/Animate.h"
#include "engine/actions/Animation.h"
#include "engine/actions/AnimationFrame.h"
#include "engine/actions/RepeatForever.h"
#include "engine/base/Log.h"
#include "engine/node/Scene.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/textures/Image.h"
#include "engine/textures/Texture2D.h"
#include "support/Driver.h"

using namespace engine;
using testsupport::Driver;

namespace {

// Frame i of the strip is the texture rectangle at x = 10 i; the sprite starts on x = 100.
constexpr float kOriginalX = 100.f;

// 110 pixels make eleven cells of 10: the last, at x = 100, is the starting picture, and the ones
// before it are free for animation frames. The pixels are all alike because only the rectangle is
// looked at.
Texture2D* strip() {
    std::vector<uint8_t> px(110 * 10 * 4, 255);
    Image image;
    image.initWithRawData(px.data(), px.size(), 110, 10, 8, true);
    auto* texture = new Texture2D();
    texture->initWithImage(&image);
    texture->autorelease();
    return texture;
}

// What the sprite shows: a frame's digit, or 'o' for the picture it had before.
char shown(const Sprite* sprite) {
    // The starting position is tested first, since 100 / 10 would not give a single digit. A frame
    // at x = 30 becomes '3', and rounding takes up small float errors.
    const float x = sprite->getTextureRect().origin.x;
    if (x == kOriginalX) return 'o';
    return static_cast<char>('0' + static_cast<int>(std::lround(x / 10.f)));
}

}  // namespace

TEST(Animate, ShowsEachFrameForItsDelayUnitsLoopsReversesAndRestores) {
    Driver driver;
    if (!driver.ready()) GTEST_SKIP() << "no headless GL";
    Texture2D* texture = strip();
    auto frame = [texture](int i) {
        return SpriteFrame::createWithTexture(texture, Rect(i * 10.f, 0, 10, 10));
    };

    struct Case {
        const char* what;
        std::vector<float> units;  // per frame; frame i is picture i
        float delayPerUnit;
        unsigned loops;
        bool restore;
        bool reverse;
        float duration;
        // What the sprite shows after each frame from the one the action was run before; at 60
        // frames a second 0.1 s is six frames.
        const char* expected;
    };
    const Case cases[] = {
        {"four frames, once", {1, 1, 1, 1}, 0.1f, 1, false, false, 0.4f, "00000011111122222233333333"},
        {"restoring the original", {1, 1, 1, 1}, 0.1f, 1, true, false, 0.4f, "000000111111222222333333oo"},
        {"delay units", {1, 3}, 0.05f, 1, false, false, 0.2f, "00011111111111"},
        {"three loops", {1, 1}, 0.05f, 3, true, false, 0.3f, "000111000111000111oo"},
        {"no loops still plays once", {1, 1}, 0.05f, 0, false, false, 0.1f, "0001111"},
        {"reversed", {1, 1, 1, 1}, 0.1f, 1, true, true, 0.4f, "333333222222111111000000oo"},
        {"reversed delay units", {1, 3}, 0.05f, 1, false, true, 0.2f, "11111111100000"},
        {"no delay", {1, 1, 1}, 0.f, 1, false, false, 0.f, "222"},
    };
    // The first step shows time zero, so step k shows the picture for (k - 1)/60 s. With units 1
    // and 3 at 0.05 s, picture 0 has three steps and picture 1 has nine; the total of 0.2 s is
    // reached in step 13, and the string has 14 characters to show what stays afterwards.
    // Reversed, each picture takes its own units along, so picture 1 comes first with nine steps.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene* scene = Scene::create();
        Sprite* sprite = Sprite::createWithTexture(texture, Rect(kOriginalX, 0, 10, 10));
        scene->addChild(sprite);
        driver.run(scene);

        std::vector<AnimationFrame*> frames;
        for (size_t i = 0; i < c.units.size(); ++i)
            frames.push_back(AnimationFrame::create(frame(static_cast<int>(i)), c.units[i]));
        Animation* animation = Animation::create(frames, c.delayPerUnit, c.loops);
        animation->setRestoreOriginalFrame(c.restore);
        Animate* animate = Animate::create(animation);
        if (c.reverse) animate = animate->reverse();
        ASSERT_NE(animate, nullptr);
        EXPECT_NEAR(animate->getDuration(), c.duration, 1e-6);

        sprite->runAction(animate);
        std::string seen;
        // The strings run at least one step past the frames of the duration, so the action has
        // finished and left the sprite when the count is checked below.
        for (size_t k = 0; k < std::string(c.expected).size(); ++k) {
            driver.step();
            seen += shown(sprite);
        }
        EXPECT_EQ(seen, c.expected);
        EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(sprite->getTexture(), texture);
    }
}

TEST(Animate, RepeatingForeverRestoresThePictureFromBeforeTheFirstLoopWhenStopped) {
    Driver driver;
    if (!driver.ready()) GTEST_SKIP() << "no headless GL";
    Texture2D* texture = strip();
    Scene* scene = Scene::create();
    Sprite* sprite = Sprite::createWithTexture(texture, Rect(kOriginalX, 0, 10, 10));
    scene->addChild(sprite);
    driver.run(scene);

    Animation* animation = Animation::createWithSpriteFrames(
        {SpriteFrame::createWithTexture(texture, Rect(0, 0, 10, 10)), nullptr,
         SpriteFrame::createWithTexture(texture, Rect(10, 0, 10, 10))},
        0.05f);
    // Being left out also means taking no time: the loop lasts two delays, 0.1 s, and the string
    // below has no gap between the pictures.
    ASSERT_EQ(animation->getFrames().size(), 2u);  // the null frame is left out
    animation->setRestoreOriginalFrame(true);
    Animate* animate = Animate::create(animation);
    Animate* copy = animate->clone();
    // Both are read after the sprite has let go of them, or before it has taken them, so the test
    // holds its own references across the driver's steps.
    animate->retain();
    copy->retain();
    sprite->runAction(RepeatForever::create(animate));
    std::string seen;
    for (int k = 0; k < 12; ++k) {
        driver.step();
        seen += shown(sprite);
    }
    // Restoring at the end of a loop and starting the next fall in one step, so no 'o' may show at
    // the boundary.
    EXPECT_EQ(seen, "000111000111");
    EXPECT_EQ(animate->getCurrentFrameIndex(), 1);
    sprite->stopAllActions();
    // Twelve steps end inside the second loop on picture 1. Getting 'o' here shows that the
    // restart did not take the last picture of the first loop for the original.
    EXPECT_EQ(shown(sprite), 'o');

    // A clone runs on its own, from the first frame.
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->getAnimation(), animation);
    EXPECT_EQ(copy->getAnimation()->getFrames().size(), 2u);
    sprite->runAction(copy);
    driver.step();
    EXPECT_EQ(shown(sprite), '0');
    // The clone has just shown its first picture, and the stopped original still stands at index
    // 1, so the two share no position.
    EXPECT_EQ(animate->getCurrentFrameIndex(), 1);
    animate->release();
    copy->release();
}

TEST(Animate, ASpriteDestroyedWhileAnimatingGetsItsPictureBackWhileStillASprite) {
    // Taken out without cleanup and let go: the sprite dies with the animation still on it, and the
    // animation's stop puts the first picture back. That must happen while the sprite is whole, or
    // the picture's texture is retained by what is left of it and never let go.
    Driver driver;
    if (!driver.ready()) GTEST_SKIP() << "no headless GL";
    Texture2D* texture = strip();
    texture->retain();
    Scene* scene = Scene::create();
    driver.run(scene);
    Animation* animation =
        Animation::createWithSpriteFrames({SpriteFrame::createWithTexture(texture, Rect(0, 0, 10, 10)),
                                           SpriteFrame::createWithTexture(texture, Rect(10, 0, 10, 10))},
                                          0.05f);
    animation->setRestoreOriginalFrame(true);
    animation->retain();
    driver.step();
    // The count is taken before the sprite exists, with the test and the animation's frames
    // holding the texture. Whatever the sprite and its action add must be given back by the end.
    const unsigned int held = texture->getReferenceCount();

    Sprite* sprite = Sprite::createWithTexture(texture, Rect(kOriginalX, 0, 10, 10));
    sprite->retain();
    scene->addChild(sprite);
    sprite->runAction(Animate::create(animation));
    driver.step(3);
    EXPECT_EQ(shown(sprite), '0');
    // Without cleanup the animation stays on the sprite. The test's own retain is then the last
    // hold on it, so the release below destroys it with the action still attached.
    sprite->removeFromParentAndCleanup(false);
    sprite->release();
    driver.step();
    EXPECT_EQ(texture->getReferenceCount(), held);
    animation->release();
    texture->release();
}

TEST(Animate, LeavesANodeThatIsNotASpriteAloneAndRefusesNoAnimation) {
    Driver driver;
    if (!driver.ready()) GTEST_SKIP() << "no headless GL";
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    EXPECT_EQ(AnimationFrame::create(nullptr), nullptr);

    Scene* scene = Scene::create();
    Node* plain = Node::create();
    scene->addChild(plain);
    driver.run(scene);
    Animation* animation = Animation::create();
    animation->addSpriteFrame(SpriteFrame::createWithTexture(strip(), Rect(0, 0, 10, 10)));
    animation->setDelayPerUnit(0.05f);
    animation->setRestoreOriginalFrame(true);
    LogSink::setCapture(true);
    plain->runAction(Animate::create(animation));
    driver.step(5);
    // Once in all, not once a step: the animation lasts three frames, and neither the later
    // updates nor the restore at its end may log again.
    EXPECT_EQ(LogSink::countContaining("not a sprite", "engine"), 1u);
    LogSink::setCapture(false);
    // On a node it cannot draw on, the action still runs out its time and leaves in the fourth of
    // the five steps.
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
}
