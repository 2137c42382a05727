/*
 * Checks the effects that screens play on framework nodes, such as showing, hiding, pulsing,
 * moving and score labels, together with the typed optional arguments that carry their settings. A
 * typical test sets and saves the sprite's scale, starts an effect, steps the driver through its
 * frames and compares scale, opacity, position or picture with the saved state. The effects share
 * the one node, so much depends on what a restart or a stop puts back: without that, scales would
 * drift from call to call. Lengths are returned in seconds, and the tests wait them out with a few
 * frames to spare.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kit/Interaction.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/FiniteTimeAction.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/files/FileUtils.h"
#include "engine/label/Label.h"
#include "engine/node/Node.h"
#include "engine/node/Scene.h"
#include "engine/textures/TextureCache.h"
#include "framework/layers/RZLayer.h"
#include "framework/sprites/RZSprite.h"
#include "platform/engine/textures/PngFixtures.h"
#include "support/Driver.h"
#include "support/Golden.h"

using engine::Vec2;

namespace {

// Frames of the headless driver (1/60 s each) over a scene with one framework sprite on it.
class InteractionTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!driver.ready()) GTEST_SKIP() << "no headless GL";
        dir = testsupport::freshTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        savedPaths = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->addSearchPath(dir, true);
        ASSERT_TRUE(pngfixtures::write(dir + "star.png", pngfixtures::solidRGBA(40, 20, 250, 200, 40, 255)));
        // The blink tip finds its second picture by adding "_blink" to the name of the first, so
        // the two files have to lie side by side.
        ASSERT_TRUE(
            pngfixtures::write(dir + "star_blink.png", pngfixtures::solidRGBA(40, 20, 250, 250, 250, 255)));
        engine::Scene* scene = engine::Scene::create();
        parent = engine::Node::create();
        parent->setName("root");
        scene->addChild(parent);
        sprite = RZSprite::create("star.png", true);
        ASSERT_NE(sprite, nullptr);
        sprite->setPosition(300.f, 200.f);
        parent->addChild(sprite);
        driver.run(scene);
    }
    void TearDown() override {
        // This also runs after a skip, when savedPaths has not been filled yet.
        if (!driver.ready()) return;
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths);
        engine::Director::getInstance()->getTextureCache()->removeAllTextures();
    }

    // Scale and save, as screens do before animating a node.
    void place(float sx, float sy) {
        sprite->setScaleX(sx);
        sprite->setScaleY(sy);
        // Show, for one, ends at the saved scale, so a new scale that was not saved would let a
        // case end at the scale of the case before it.
        sprite->saveCurrentProperties();
    }
    // Adding 0.5 rounds to the nearest frame. A product that comes out just under a whole number
    // in float, as 0.7 * 60 may, would otherwise lose a frame.
    void seconds(float s) { driver.step(static_cast<int>(s * 60.f + 0.5f)); }
    // A null action, or one without a duration, gives -1, which matches none of the expected
    // lengths.
    static float length(engine::Action* action) {
        auto* timed = dynamic_cast<engine::FiniteTimeAction*>(action);
        return timed ? timed->getDuration() : -1.f;
    }
    // The action keeps a reference to the caller's int, which therefore has to outlive the running
    // effect. The tests let the effect end or stop it before the int goes out of scope.
    engine::CallFunc* counter(int& calls) {
        return engine::CallFunc::create([&calls] { ++calls; });
    }

    testsupport::Driver driver;
    std::string dir;
    std::vector<std::string> savedPaths;
    engine::Node* parent = nullptr;
    // The scene graph holds the sprite, so a test that lets hide remove it has to retain it first.
    RZSprite* sprite = nullptr;
};

TEST_F(InteractionTest, NodesThatAreNotFrameworkNodesAreLeftAlone) {
    engine::Node* plain = engine::Node::create();
    parent->addChild(plain);
    // The cast gives both entries the type Node*; a braced list of a bare nullptr and a pointer
    // has no single element type.
    for (engine::Node* node : {static_cast<engine::Node*>(nullptr), plain}) {
        // A refused call answers with a length of 0 or a null action, so a caller can go on
        // without checking the node first.
        EXPECT_EQ(Interaction::show(node, 0, 0, 1, 0.3f, nullptr, nullptr), 0.f);
        EXPECT_EQ(Interaction::hide(node, 1, 0, 1, Vec2::ZERO, true, nullptr, nullptr), 0.f);
        EXPECT_EQ(Interaction::idle(node, 0, 0, 1, nullptr), nullptr);
        EXPECT_EQ(Interaction::tip(node, 0, 0, 0, true, 5, 1, nullptr, nullptr), nullptr);
        EXPECT_EQ(Interaction::change(node, 0, 0, 1, nullptr), 0.f);
        Interaction::score(node, 0, Vec2::ZERO, "fonts/textnum.fnt", 1, 1, nullptr);
        Interaction::stopIdle(node);
        Interaction::stopTip(node);
        EXPECT_FALSE(Interaction::isShow(node) || Interaction::isHide(node) || Interaction::isIdle(node) ||
                     Interaction::isTip(node) || Interaction::isChange(node));
    }
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0);
    // The two children are the sprite and the plain node, so score has added no label either.
    EXPECT_EQ(parent->getChildrenCount(), 2);
    EXPECT_EQ(Interaction::move(nullptr, 0, Vec2(1, 1), 0, 0, Vec2::ZERO, 1, nullptr, nullptr), 0.f);

    // Move takes any node.
    EXPECT_FLOAT_EQ(Interaction::move(plain, 2, Vec2(50, 60), 0, 0, Vec2::ZERO, 1, nullptr, nullptr), 0.1f);
    EXPECT_TRUE(Interaction::isMove(plain));
    seconds(0.2f);
    EXPECT_EQ(plain->getPosition(), Vec2(50, 60));
}

TEST_F(InteractionTest, ShowEndsVisibleAtTheSavedScale) {
    struct Case {
        int type;
        // Speed multiplies the time, so a larger value is slower: 0.5 + 0.3 * 2 = 1.1 in the
        // second case. Type 2 takes 0.2 s although 0.3 is passed, so the duration does not count
        // there.
        float delay, speed, duration;
        float expectedLength;
        float peak;  // the largest x scale on the way, relative to the saved one
    } cases[] = {
        {0, 0.f, 1.f, 0.3f, 0.3f, 1.1f},
        {0, 0.5f, 2.f, 0.3f, 1.1f, 1.1f},
        {1, 0.2f, 1.f, 0.4f, 0.6f, 1.0f},
        {2, 0.f, 1.f, 0.3f, 0.2f, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        place(2.f, 1.5f);
        // Starting hidden makes the visible state at the end the work of show itself.
        sprite->setVisible(false);
        const float got = Interaction::show(sprite, c.type, c.delay, c.speed, c.duration, nullptr, nullptr);
        EXPECT_NEAR(got, c.expectedLength, 1e-5f);
        EXPECT_TRUE(Interaction::isShow(sprite));
        float peak = 0.f;
        // The overshoot lasts a few frames, so the scale is sampled after every step. Three extra
        // frames make sure the action has ended when the loop does.
        for (int frame = 0; frame < static_cast<int>(got * 60.f) + 3; ++frame) {
            driver.step();
            peak = std::max(peak, sprite->getScaleX());
        }
        EXPECT_FALSE(Interaction::isShow(sprite));
        EXPECT_TRUE(sprite->isVisible());
        // The saved scales differ, 2 and 1.5, so an effect that set one common scale for both axes
        // would fail here.
        EXPECT_FLOAT_EQ(sprite->getScaleX(), 2.f);
        EXPECT_FLOAT_EQ(sprite->getScaleY(), 1.5f);
        EXPECT_EQ(sprite->getOpacity(), 255);
        // The peak is relative to the saved x scale: 1.5 * 2 = 3 for type 2. The tolerance is
        // there because no frame need fall exactly on the top.
        EXPECT_NEAR(peak, c.peak * 2.f, 0.05f);
    }
}

TEST_F(InteractionTest, HideShrinksInPlaceFadesOrRemoves) {
    place(1.f, 1.f);
    UnionData* wrongType = UnionData::create(3);  // an int where a float is wanted: the default
    EXPECT_FLOAT_EQ(Interaction::hideDefault(sprite, 0, wrongType), 0.5f);
    // The argument is read during the call, so it may be deleted while the animation is still
    // running.
    delete wrongType;
    // The two waits lie on either side of the length of 0.5 s: at 0.3 s the sprite is still
    // visible, at 0.6 s it is hidden.
    seconds(0.3f);
    EXPECT_TRUE(sprite->isVisible());
    seconds(0.3f);
    EXPECT_FALSE(sprite->isVisible());
    EXPECT_EQ(sprite->getPosition(), Vec2(300.f, 200.f));
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 0.f);
    EXPECT_EQ(sprite->getParent(), parent);

    // The hide before has left the sprite invisible at scale 0, so both have to be set again
    // before the next one.
    sprite->setVisible(true);
    place(1.f, 1.f);
    // The delay is not stretched by the speed: 0.25 + 0.5 * 2 = 1.25. A target other than zero
    // also moves the sprite, while zero left it in place above.
    EXPECT_FLOAT_EQ(Interaction::hide(sprite, 0, 0.25f, 2.f, Vec2(10.f, 20.f), false, nullptr, nullptr),
                    1.25f);
    seconds(1.3f);
    EXPECT_EQ(sprite->getPosition(), Vec2(10.f, 20.f));

    sprite->setVisible(true);
    place(2.f, 2.f);
    int ended = 0;
    // Hide is told to remove the node here, which drops the parent's reference. This retain keeps
    // the sprite alive for the checks that follow.
    sprite->retain();
    Interaction::hide(sprite, 2, 0.f, 1.f, Vec2::ZERO, true, nullptr, counter(ended));
    seconds(0.6f);
    EXPECT_EQ(ended, 1);
    // Type 2 grows while it fades, to 1.5 times the saved scale: 2 * 1.5 = 3.
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 3.f);
    EXPECT_EQ(sprite->getOpacity(), 0);
    EXPECT_EQ(sprite->getParent(), nullptr);
    sprite->release();
}

TEST_F(InteractionTest, ASecondIdleReplacesTheFirstWithoutDrift) {
    place(1.f, 1.f);
    sprite->setScale(1.5f);  // idle starts from the scale at the call
    int loops = 0;
    Interaction::idle(sprite, 1, 0.f, 1.f, counter(loops));
    // Idle saves the scale it finds, 1.5, over the 1 that place had saved.
    EXPECT_FLOAT_EQ(sprite->getSavedScaleX(), 1.5f);
    seconds(0.5f);
    EXPECT_GT(sprite->getScaleX(), 1.55f);
    // The sprite is in mid-pulse, above 1.55. The base has to be restored before it is saved
    // again, or it would creep up with each restart.
    Interaction::idle(sprite, 1, 0.f, 1.f, counter(loops));
    EXPECT_FLOAT_EQ(sprite->getSavedScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 1.5f);
    seconds(3.3f);  // two cycles of 1.6 s
    // Both idles share the counter, so a first one left running would have added its own loops to
    // these two.
    EXPECT_EQ(loops, 2);
    // The pulse swings between the base and 1.1 times the base, 1.5 * 1.1 = 1.65.
    EXPECT_LE(sprite->getScaleX(), 1.65f + 1e-4f);
    EXPECT_GE(sprite->getScaleX(), 1.5f - 1e-4f);
    Interaction::stopIdle(sprite);
    EXPECT_FALSE(Interaction::isIdle(sprite));
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 1.5f);

    // A delayed idle waits under its own tag; stopping it then starts nothing later.
    Interaction::idle(sprite, 0, 1.f, 1.f, nullptr);
    EXPECT_TRUE(sprite->getActionByTag(Interaction::kTagIdleWaiting));
    EXPECT_TRUE(Interaction::isIdle(sprite));
    seconds(0.5f);
    Interaction::stopIdle(sprite);
    // Together with the 0.5 s before the stop this passes the delay of 1 s, so an idle that was
    // merely waiting would have started by now.
    seconds(1.f);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0);

    Interaction::idle(sprite, 2, 0.5f, 1.f, nullptr);
    // This is just past the delay of 0.5 s: the waiting action has handed over to the idle itself,
    // under the other tag.
    seconds(0.6f);
    EXPECT_FALSE(sprite->getActionByTag(Interaction::kTagIdleWaiting));
    EXPECT_TRUE(sprite->getActionByTag(Interaction::kTagIdle));
}

TEST_F(InteractionTest, PulseTipKeepsTheNodesOwnXAndYScale) {
    place(2.f, 1.f);
    engine::Action* action = Interaction::tipDefault(sprite, 0);
    ASSERT_NE(action, nullptr);
    float widest = 0.f, tallest = 0.f;
    for (int frame = 0; frame < 54; ++frame) {  // three pulses of 0.3 s
        driver.step();
        widest = std::max(widest, sprite->getScaleX());
        tallest = std::max(tallest, sprite->getScaleY());
    }
    // Each axis grows by a tenth of its own scale, 2 to 2.2 and 1 to 1.1. Pulsing both to one
    // common value would squash the picture.
    EXPECT_NEAR(widest, 2.2f, 0.02f);
    EXPECT_NEAR(tallest, 1.1f, 0.02f);
    driver.step(2);
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 2.f);
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 1.f);
    // Five seconds later it pulses again, and goes on until stopped.
    seconds(4.8f);
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 2.f);
    seconds(0.3f);
    EXPECT_GT(sprite->getScaleX(), 2.02f);
    EXPECT_TRUE(Interaction::isTip(sprite));
    // The stop comes in mid-pulse, so the exact scales below have to be restored by it and not
    // reached by the animation.
    Interaction::stopTip(sprite);
    EXPECT_FALSE(Interaction::isTip(sprite));
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 2.f);
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 1.f);

    // Once only: three pulses, then nothing runs.
    EXPECT_NEAR(length(Interaction::tipNotRepeat(sprite, 0)), 0.9f, 1e-5f);
    seconds(1.f);
    EXPECT_FALSE(Interaction::isTip(sprite));
}

TEST_F(InteractionTest, StopTipPutsTheNodeBackAsTheHintFoundIt) {
    struct Case {
        const char* name;
        int type;
        // Glow and dim are a lead-in, six seconds and a lead-out, 7 s in all; the shake comes to
        // 0.06 + 0.88 + 0.06 = 1 s.
        float expectedLength;  // of one run without repeat, default count
        int opacityAfterStop;  // -1: not looked at
    } cases[] = {
        {"glow", 1, 0.5f + 6.f + 0.5f, 0},
        {"dim", 3, 0.5f + 6.f + 0.5f, 255},
        {"shake", 4, 0.06f + 4 * 0.22f + 0.06f, -1},
        {"swing", 5, 0.5f + 8.f + 0.5f, -1},
        {"blink", 2, 3.f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place(1.f, 1.f);
        sprite->setRotation(0.f);
        // The save is repeated after the rotation is reset, so that it records the upright sprite.
        sprite->saveCurrentProperties();
        // The glow starts from invisible and the others from opaque. That is why the stop has to
        // bring back 0 for one and 255 for the other: it restores what the hint found, not a fixed
        // value.
        sprite->setOpacity(c.type == 1 ? 0 : 255);
        EXPECT_NEAR(length(Interaction::tipNotRepeat(sprite, c.type)), c.expectedLength, 1e-4f);
        // The first tip is started for its length alone and must be gone before the repeating one
        // begins.
        Interaction::stopTip(sprite);
        Interaction::tip(sprite, c.type, 0.f, 0, true, 5.f, 1.f, nullptr, nullptr);
        seconds(0.7f);
        Interaction::stopTip(sprite);
        EXPECT_FALSE(Interaction::isTip(sprite));
        driver.step();  // the framework's fades take effect in the next action step
        if (c.opacityAfterStop >= 0) {
            EXPECT_EQ(sprite->getOpacity(), c.opacityAfterStop);
        }
        EXPECT_FLOAT_EQ(sprite->getRotation(), 0.f);
        // For the blink, 0.7 s falls in the second half of a one second run, when the other
        // picture shows, so the name proves that the stop put the first one back.
        EXPECT_EQ(sprite->getSpriteFileName(), "star.png");
    }

    // The blink shows the "_blink" picture half way through each run.
    Interaction::tip(sprite, 2, 0.f, 1, false, 0.f, 1.f, nullptr, nullptr);
    // One run lasts 1 s: 0.6 s is past its middle, and the 0.5 s after it are past its end.
    seconds(0.6f);
    EXPECT_EQ(sprite->getSpriteFileName(), "star_blink.png");
    seconds(0.5f);
    EXPECT_EQ(sprite->getSpriteFileName(), "star.png");

    // Only a framework sprite blinks.
    RZLayer* layer = RZLayer::create();
    parent->addChild(layer);
    // A layer is a framework node but has no picture to swap, so the tip gives null and starts
    // nothing.
    EXPECT_EQ(Interaction::tipDefault(layer, 2), nullptr);
    EXPECT_EQ(layer->getNumberOfRunningActions(), 0);
}

TEST_F(InteractionTest, DelayedTipWaitsThenRuns) {
    place(1.f, 1.f);
    UnionData* delay = UnionData::create(0.5f);
    UnionData* count = UnionData::create(1);
    Interaction::tipNotRepeat(sprite, 0, delay, count);
    delete delay;
    delete count;
    EXPECT_TRUE(sprite->getActionByTag(Interaction::kTagTipWaiting));
    // The delay is over after 0.5 s and the single pulse takes 0.3 s, so at 0.6 s it is running
    // and at 0.9 s it has finished.
    seconds(0.6f);
    EXPECT_TRUE(sprite->getActionByTag(Interaction::kTagTipPulse));
    seconds(0.3f);
    EXPECT_FALSE(Interaction::isTip(sprite));
}

TEST_F(InteractionTest, MoveTimesAndTargets) {
    struct Case {
        int type;
        float delay, duration, speed;
        Vec2 offset;
        // Type 1 takes 0.5 s times the speed plus the delay, 0.5 + 0.5 * 2 = 1.5. Type 3 takes its
        // length from the duration passed in, while types 0, 2 and 4 get along with a duration of
        // 0.
        float expected;
    } cases[] = {
        {1, 0.f, 0.f, 2.f, Vec2::ZERO, 1.f},     {1, 0.5f, 0.f, 2.f, Vec2::ZERO, 1.5f},
        {0, 0.f, 0.f, 1.f, Vec2(5, 5), 0.2f},    {2, 0.f, 0.f, 1.f, Vec2::ZERO, 0.1f},
        {3, 0.f, 0.4f, 1.f, Vec2::ZERO, 0.4f},   {4, 0.f, 0.f, 1.f, Vec2::ZERO, 0.55f},
        {2, 0.25f, 0.f, 1.f, Vec2::ZERO, 0.35f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        sprite->setPosition(300.f, 200.f);
        const float got = Interaction::move(sprite, c.type, Vec2(500.f, 400.f), c.delay, c.duration, c.offset,
                                            c.speed, nullptr, nullptr);
        EXPECT_NEAR(got, c.expected, 1e-5f);
        if (c.type == 4) {
            driver.step();  // placed above the top edge first
            EXPECT_GT(sprite->getPositionY(), 768.f);
        }
        // Three frames beyond the returned length let the action finish. The offset is added to
        // the target, so the first type 0 case ends at (505, 405).
        seconds(got + 0.05f);
        EXPECT_FALSE(Interaction::isMove(sprite));
        EXPECT_NEAR(sprite->getPositionX(), 500.f + c.offset.x, 1e-3f);
        EXPECT_NEAR(sprite->getPositionY(), 400.f + c.offset.y, 1e-3f);
    }

    // A new move replaces the running one.
    sprite->setPosition(0.f, 0.f);
    Interaction::moveWithEndFunc(sprite, 1, Vec2(100.f, 0.f), nullptr);
    seconds(0.1f);
    int ended = 0;
    Interaction::moveDelayWithEndFunc(sprite, 0, Vec2(0.f, 100.f), 0.1f, counter(ended));
    seconds(0.5f);
    EXPECT_EQ(ended, 1);
    EXPECT_NEAR(sprite->getPositionY(), 100.f, 1e-3f);
    // The first move, left running, would have carried x on towards 100 beside the second one.
    EXPECT_LT(sprite->getPositionX(), 50.f);
}

TEST_F(InteractionTest, ChangeStartsFromTheSavedScaleEachTime) {
    // The shrink saves the scale it finds and ends at 0.9 of it.
    place(2.f, 2.f);
    EXPECT_NEAR(Interaction::change(sprite, 0, 0.f, 1.f, nullptr), 0.37f, 1e-5f);
    seconds(0.1f);
    Interaction::change(sprite, 0, 0.f, 1.f, nullptr);  // restarts from 2, not from mid-squash
    seconds(0.5f);
    // The result is 0.9 of the saved 2. Had the second call taken the scale of 0.1 s into the
    // squash as its base, the end would be off by that much.
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 1.8f);
    EXPECT_FALSE(Interaction::isChange(sprite));

    // The bounce returns to the saved scale; a second call restores it before starting.
    place(1.f, 1.f);
    Interaction::change(sprite, 1, 0.f, 1.f, nullptr);
    seconds(0.2f);
    EXPECT_NE(sprite->getScaleX(), 1.f);
    UnionData* notAFloat = UnionData::create(3);
    // A null and an int where a float is wanted both fall back to the defaults, so the length is
    // the same 0.37 as for the explicit call.
    EXPECT_NEAR(Interaction::changeDefault(sprite, 1, nullptr, notAFloat, nullptr), 0.37f, 1e-5f);
    delete notAFloat;
    EXPECT_TRUE(Interaction::isChange(sprite));
    // No frame has been stepped since the call, so the saved scale was put back within the call
    // itself.
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 1.f);
    seconds(0.5f);
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 1.f);
}

TEST_F(InteractionTest, ScoreWithoutItsFontAddsNothing) {
    engine::LogSink::setCapture(true);
    const size_t before = parent->getChildrenCount();
    Interaction::scoreDefault(sprite, 0);
    // The default font cannot be read here; score then logs one line and adds no label, not even
    // an empty one.
    EXPECT_EQ(parent->getChildrenCount(), before);
    EXPECT_EQ(engine::LogSink::countContaining("cannot read the font fonts/textnum.fnt"), 1u);
    engine::LogSink::setCapture(false);
}

TEST_F(InteractionTest, ScoreLabelsRiseOneAfterAnother) {
    const std::string font = std::string(MIREL_FIXTURES_DIR) + "/label/digits.fnt";
    struct Case {
        int value;
        // A positive value gets a plus sign, while zero and negative values appear as they are.
        const char* text;
    } cases[] = {{5, "+5"}, {0, "0"}, {-3, "-3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const size_t before = parent->getChildrenCount();
        UnionData* fontArg = UnionData::create(font);
        UnionData* value = UnionData::create(c.value);
        UnionData* count = UnionData::create(2);
        UnionData* offset = UnionData::create(Vec2(0.f, 30.f));
        Interaction::scoreDefault(sprite, 0, offset, fontArg, value, count);
        for (UnionData* d : {fontArg, value, count, offset}) delete d;
        ASSERT_EQ(parent->getChildrenCount(), before + 2);
        // New labels are appended, so the last two children are the pair from this call, in the
        // order in which they will appear.
        std::vector<engine::Node*> labels(parent->getChildren().end() - 2, parent->getChildren().end());
        for (engine::Node* node : labels) {
            auto* label = dynamic_cast<engine::Label*>(node);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->getString(), c.text);
            EXPECT_EQ(label->getLocalZOrder(), 10000);
            // The label starts at the sprite's position plus the offset, (300 + 0, 200 + 30).
            EXPECT_EQ(label->getPosition(), Vec2(300.f, 230.f));
            EXPECT_FALSE(label->isVisible());
        }
        // The labels take turns: after 0.1 s the first shows alone, by 0.4 s the second has
        // joined, and by 1 s both have removed themselves.
        seconds(0.1f);
        EXPECT_TRUE(labels[0]->isVisible());
        EXPECT_FALSE(labels[1]->isVisible());
        seconds(0.3f);
        EXPECT_TRUE(labels[1]->isVisible());
        seconds(0.6f);
        EXPECT_EQ(parent->getChildrenCount(), before);
    }
}

TEST(UnionDataTest, EachValueKeepsItsTypeAndDefaultsApplyToTheRest) {
    UnionData* values[] = {UnionData::create(),
                           UnionData::create(4),
                           UnionData::create(2.5f),
                           UnionData::create(true),
                           UnionData::create("a"),
                           UnionData::create(Vec2(1, 2)),
                           UnionData::create(engine::Size(3, 4)),
                           UnionData::create(engine::Rect(1, 2, 3, 4)),
                           UnionData::create(static_cast<engine::CallFunc*>(nullptr))};
    // The index doubles as the expected type number, so the order of the array matters. The
    // literal "a" is the delicate entry: C++ prefers the built-in conversion from a character
    // pointer to bool over building a string, and type 4 shows that it is not stored as a bool.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(values[i]->type, i);
    EXPECT_EQ(UnionData::intOr(values[1], 9), 4);
    // There is no conversion between number types: a float asked for as an int gives the default
    // 9, not 2.
    EXPECT_EQ(UnionData::intOr(values[2], 9), 9);
    EXPECT_FLOAT_EQ(UnionData::floatOr(values[2], 1.f), 2.5f);
    EXPECT_FLOAT_EQ(UnionData::floatOr(values[1], 1.f), 1.f);
    EXPECT_TRUE(UnionData::boolOr(values[3], false));
    EXPECT_EQ(UnionData::stringOr(values[4], "x"), "a");
    EXPECT_EQ(UnionData::stringOr(values[0], "x"), "x");
    EXPECT_EQ(UnionData::vec2Or(values[5], Vec2::ZERO), Vec2(1, 2));
    // A null pointer counts as an argument left out and gives the default too.
    EXPECT_EQ(UnionData::vec2Or(nullptr, Vec2(7, 7)), Vec2(7, 7));
    EXPECT_EQ(values[6]->getSize(), engine::Size(3, 4));
    EXPECT_EQ(values[7]->getRect().size, engine::Size(3, 4));
    for (UnionData* v : values) delete v;
}

}  // namespace
