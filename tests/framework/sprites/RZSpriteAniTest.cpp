/*
 * Checks that RZSpriteAni builds an animation from numbered image files, plays it in either
 * direction, once or looping, and can go back to its still picture. Each animation frame has its
 * own colour, and one pixel at the sprite's position tells which frame is showing. The action tag
 * tells whether the animation is still running.
 */
#include <gtest/gtest.h>

#include <string>

#include "../FrameworkStage.h"
#include "engine/actions/Animation.h"
#include "framework/sprites/RZSpriteAni.h"

using engine::Color4B;
using engine::Size;
using testsupport::describe;
using testsupport::near;

namespace {

const Color4B kRed = Color4B::RED, kGreen = Color4B::GREEN, kBlue = Color4B::BLUE, kWhite = Color4B::WHITE;

class RZSpriteAniTest : public FrameworkStage {
protected:
    void SetUp() override {
        FrameworkStage::SetUp();
        // Returning from the base SetUp does not stop this one, so without a director it has to
        // leave by itself before writing images.
        if (!director) return;
        writeImages({{"still.png", 10, 10, kWhite},
                     {"ani/f01.png", 20, 20, kRed},
                     {"ani/f02.png", 20, 20, kGreen},
                     {"ani/f03.png", 20, 20, kBlue}});
    }
    RZSpriteAni* staged() {
        RZSpriteAni* sprite = RZSpriteAni::create("still.png");
        EXPECT_NE(sprite, nullptr);
        sprite->setPosition(200, 200);
        scene->addChild(sprite);
        sprite->initAni("ani/f", 4, 0.1f, 1, false, 1, 2);  // f04 is missing and left out
        return sprite;
    }
    Color4B shown() { return drawnAt(200, 200); }
};

TEST_F(RZSpriteAniTest, PlaysNumberedFilesForwardBackwardAndRestores) {
    struct Case {
        const char* what;
        bool reverse;
        Color4B first, last;
    };
    for (const Case& c : {Case{"forward", false, kRed, kBlue}, Case{"reversed", true, kBlue, kRed}}) {
        RZSpriteAni* sprite = staged();
        ASSERT_NE(sprite->getAnimation(), nullptr);
        // Four files are asked for but three exist, so a missing number shortens the animation
        // instead of failing it.
        EXPECT_EQ(sprite->getAnimation()->getFrames().size(), 3u);
        sprite->playAni(false, false, c.reverse);
        EXPECT_TRUE(near(shown(), c.first)) << c.what << ": " << describe(shown());
        stepFrames(30);
        EXPECT_TRUE(near(shown(), c.last)) << c.what << ": " << describe(shown());
        // Nothing has stopped the animation yet, so the missing action shows that it ended by
        // itself, with its last frame still on screen.
        EXPECT_EQ(sprite->getActionByTag(RZSpriteAni::kAniActionTag), nullptr) << c.what << ": played once";
        // Passing true brings back the still picture and its size: 10 x 10, where the animation
        // frames are 20 x 20.
        sprite->stopAni(true);
        EXPECT_TRUE(near(shown(), kWhite)) << c.what << ": " << describe(shown());
        EXPECT_EQ(sprite->getContentSize(), Size(10, 10));
        sprite->removeFromParent();
    }

    RZSpriteAni* looping = staged();
    looping->playAni(true, false, false);
    stepFrames(60);
    EXPECT_NE(looping->getActionByTag(RZSpriteAni::kAniActionTag), nullptr) << "a loop keeps running";
    // Passing false must end the loop too; the argument does not decide whether the action is
    // removed.
    looping->stopAni(false);
    EXPECT_EQ(looping->getActionByTag(RZSpriteAni::kAniActionTag), nullptr);

    EXPECT_EQ(RZSpriteAni::create("missing.png"), nullptr);
}

}  // namespace
