/*
 * Runs image buttons in a headless scene and checks their clicks, sounds, animations, title and
 * cloning frame by frame. The fixture supplies the driver, a picture on the search path and a
 * recorder in place of the sound player; stagedButton puts a button on stage, and the tests then
 * alternate touches with driver steps and read scale, position or action tags. Frame counts carry
 * the timing, at 60 to the second, so a changed duration in the button means changed counts here.
 * Table tests take each button off stage before the next is made, because they share one spot.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/files/FileUtils.h"
#include "engine/label/Label.h"
#include "engine/node/Scene.h"
#include "engine/textures/TextureCache.h"
#include "framework/actions/RZActionStopEffect.h"
#include "framework/buttons/RZButton.h"
#include "framework/buttons/RZEffectPlayer.h"
#include "framework/utils/RZUtils.h"
#include "platform/engine/textures/PngFixtures.h"
#include "support/Driver.h"
#include "support/Golden.h"

using engine::Size;
using engine::Vec2;
using testsupport::Driver;

namespace {

struct PlayedEffect {
    std::string file;
    bool loop;
    float volume;
};

// A running scene through the headless driver, a 100 x 60 button picture on the search path and a
// recorder in place of the sound player.
class RZButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        driver = std::make_unique<Driver>();
        // GTEST_SKIP leaves SetUp here and the test body is not run, but TearDown still is, which
        // is why it asks the driver again.
        if (!driver->ready()) GTEST_SKIP() << "no headless GL";
        // A directory named after the test keeps the pictures of different tests apart.
        dir = testsupport::freshTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        savedPaths = engine::FileUtils::getInstance()->getSearchPaths();
        // The previous paths are saved just before this, since the FileUtils instance is shared
        // and outlives the test.
        engine::FileUtils::getInstance()->addSearchPath(dir, true);
        ASSERT_TRUE(pngfixtures::write(dir + "button.png", pngfixtures::solidRGBA(100, 60, 0, 200, 0, 255)));
        // The function captures this fixture, so TearDown must remove it before the fixture goes.
        // It returns the number of calls so far as the sound id, starting at 1.
        RZEffectPlayer::setPlayFunction([this](const std::string& file, bool loop, float volume) {
            played.push_back({file, loop, volume});
            return static_cast<unsigned>(played.size());
        });
        scene = engine::Scene::create();
        driver->run(scene);
    }
    void TearDown() override {
        RZEffectPlayer::setPlayFunction(nullptr);
        // After a skip savedPaths was never filled, and restoring it would wipe the search paths.
        if (!driver->ready()) return;
        // The driver goes before the texture cache is emptied, so the scene is shut down before
        // its pictures are dropped.
        driver.reset();
        engine::Director::getInstance()->getTextureCache()->removeAllTextures();
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths);
    }
    // A button at (400, 300) on stage, counting its clicks and ended drags.
    RZButton* stagedButton(RZButton::ClickAniType click, float scale = 1.f) {
        RZButton* button = RZButton::create("button.png");
        // EXPECT is used because ASSERT can't return from a function with a result.
        EXPECT_NE(button, nullptr);
        button->setClickAniType(click);
        button->setPosition(400, 300);
        // The scale has to be set before addChild: the animations work from the scale the button
        // has when it comes on stage.
        button->setScale(scale);
        button->setOnClick([this](engine::Node*, RZTouchEvent*) { ++clicks; });
        scene->addChild(button);
        // One frame lets the button settle on stage before a test touches it.
        driver->step(1);
        return button;
    }

    std::unique_ptr<Driver> driver;
    engine::Scene* scene = nullptr;
    std::string dir;
    std::vector<std::string> savedPaths;
    std::vector<PlayedEffect> played;
    int clicks = 0;
};

TEST_F(RZButtonTest, MakingAndDefaults) {
    RZButton* button = RZButton::create("button.png");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getClickAniType(), RZButton::kClickAniNone);
    EXPECT_EQ(button->getNormalAniType(), RZButton::kNormalAniNone);
    EXPECT_EQ(button->getClickSoundName(), "");
    EXPECT_TRUE(button->isKeepContentSize());
    EXPECT_EQ(button->getContentSize(), Size(100, 60));
    ASSERT_NE(RZButton::create(), nullptr);

    // Log capture is on only around the failing create. The picture must be named in exactly one
    // record, so a second layer reporting the same failure breaks the test.
    engine::LogSink::setCapture(true);
    EXPECT_EQ(RZButton::create("no/button.png"), nullptr);
    size_t mentions = 0;
    // Each comparison adds 0 or 1, so this counts records, not occurrences within a record.
    for (const auto& r : engine::LogSink::takeRecords())
        mentions += r.message.find("no/button.png") != std::string::npos;
    engine::LogSink::setCapture(false);
    EXPECT_EQ(mentions, 1u);

    // The defaults are static and are read when a button is made. They are put back right after
    // create, which keeps other tests unaffected and also shows that later holds its own copies.
    RZButton::setDefaultClickAniType(RZButton::kClickAniScale);
    RZButton::setDefaultClickSoundName("tap.ogg");
    RZButton* later = RZButton::create("button.png");
    RZButton::setDefaultClickAniType(RZButton::kClickAniNone);
    RZButton::setDefaultClickSoundName("");
    EXPECT_EQ(later->getClickAniType(), RZButton::kClickAniScale);
    EXPECT_EQ(later->getClickSoundName(), "tap.ogg");
}

TEST_F(RZButtonTest, BounceSwallowsClicksWhileItRunsAndSoundFollowsReportedClicks) {
    struct Case {
        const char* what;
        RZButton::ClickAniType click;
        const char* sound;
        // Frames between the taps: 18 is 0.3 s, inside the bounce, and 42 is 0.7 s, after it.
        int gapFrames;
        int clicks;
    };
    const Case cases[] = {
        {"bounce, second tap 0.3 s later", RZButton::kClickAniScale, "click.ogg", 18, 1},
        {"bounce, second tap 0.7 s later", RZButton::kClickAniScale, "click.ogg", 42, 2},
        {"no animation, quick taps", RZButton::kClickAniNone, "click.ogg", 18, 2},
        {"silent button", RZButton::kClickAniScale, "", 42, 2},
    };
    for (const Case& c : cases) {
        // Both counters live in the fixture and would otherwise carry over from the previous case.
        clicks = 0;
        played.clear();
        RZButton* button = stagedButton(c.click, 1.5f);
        button->setClickSoundName(c.sound);
        ASSERT_TRUE(driver->tap(button));
        driver->step(c.gapFrames);
        ASSERT_TRUE(driver->tap(button));
        // A full second lets the last bounce finish; reading the scale earlier could catch it on
        // the way.
        driver->step(60);
        EXPECT_EQ(clicks, c.clicks) << c.what;
        if (*c.sound) {
            // The sound follows the reported click, not the touch, so a swallowed tap must be
            // missing from both counts. ASSERT stops before the loop could pass on too few
            // entries.
            ASSERT_EQ(played.size(), static_cast<size_t>(c.clicks)) << c.what;
            for (const PlayedEffect& p : played) {
                EXPECT_EQ(p.file, c.sound);
                EXPECT_FALSE(p.loop);
                EXPECT_FLOAT_EQ(p.volume, 1.f);
            }
        } else {
            EXPECT_TRUE(played.empty()) << c.what;
        }
        EXPECT_FLOAT_EQ(button->getScaleX(), 1.5f) << c.what << ": back to the scale it came on stage with";
        EXPECT_FLOAT_EQ(button->getScaleY(), 1.5f) << c.what;
        button->removeFromParent();
    }
}

// Without a stand-in the click goes to the sound manager and on to the audio engine: each reported
// click plays the registered file once, not looping, at full volume; a click the bounce swallows
// plays nothing, and neither does a key that was never registered.
TEST_F(RZButtonTest, ClickSoundsReachTheAudioEngine) {
    // Takes away the recorder from SetUp so that clicks go through the real sound path.
    RZEffectPlayer::setPlayFunction(nullptr);
    engine::RecordingAudioBackend* audio = driver->audio();
    ASSERT_NE(audio, nullptr);
    const std::string tone = std::string(MIREL_FIXTURES_DIR) + "/audio/tone.ogg";
    RZUtils::addEffect(tone);
    // The key is the file name without folder and extension. Index 0 requires that no effect was
    // registered before, which is why the test clears them all at the end.
    ASSERT_EQ(RZUtils::getEffectIndexByKey("tone"), 0);
    // Drops whatever registering the effect may have recorded, so that only clicks are counted.
    audio->clearRecords();

    struct Case {
        const char* what;
        const char* sound;
        int gapFrames;
        int plays;
    };
    const Case cases[] = {
        {"second tap inside the bounce", "tone", 18, 1},
        {"second tap after the bounce", "tone", 42, 2},
        {"a key nobody registered", "nothing", 42, 0},
    };
    for (const Case& c : cases) {
        audio->clearRecords();
        RZButton* button = stagedButton(RZButton::kClickAniScale);
        button->setClickSoundName(c.sound);
        ASSERT_TRUE(driver->tap(button));
        driver->step(c.gapFrames);
        ASSERT_TRUE(driver->tap(button));
        driver->step(5);
        int plays = 0;
        for (const auto& r : audio->getRecords()) {
            // Other operations may stand between the plays, so they are passed over instead of
            // being counted.
            if (r.op != engine::RecordingAudioBackend::Op::Play) continue;
            ++plays;
            EXPECT_EQ(r.file, engine::FileUtils::getInstance()->fullPathForFilename(tone)) << c.what;
            EXPECT_FALSE(r.loop) << c.what;
            EXPECT_FLOAT_EQ(r.volume, 1.f) << c.what;
        }
        EXPECT_EQ(plays, c.plays) << c.what;
        button->removeFromParent();
    }

    // The stop-effect action ends a click sound that is still playing.
    audio->clearRecords();
    RZButton* button = stagedButton(RZButton::kClickAniNone);
    button->setClickSoundName("tone");
    ASSERT_TRUE(driver->tap(button));
    ASSERT_FALSE(audio->getRecords().empty());
    // The records were cleared just before the tap, so the first one belongs to this click and
    // carries the id to stop.
    const int id = audio->getRecords().front().id;
    button->runAction(RZActionStopEffect::create(static_cast<unsigned>(id)));
    // Two frames are needed, because an action takes its first step the frame after it starts.
    driver->step(2);
    bool stopped = false;
    for (const auto& r : audio->getRecords())
        stopped |= r.op == engine::RecordingAudioBackend::Op::Stop && r.id == id;
    EXPECT_TRUE(stopped);
    RZUtils::clearAllEffect();
}

TEST_F(RZButtonTest, BounceRisesAboveTheSavedScale) {
    RZButton* button = stagedButton(RZButton::kClickAniScale, 2.f);
    // The return value tells whether a bounce was started. A second start during the first would
    // take an already enlarged scale as its base, so it is refused.
    EXPECT_TRUE(button->playClickAniScale());
    EXPECT_FALSE(button->playClickAniScale()) << "refused while it runs";
    driver->step(7);  // an action's first step comes the frame after it starts
    // The peak is 1.2 times the saved scale: 2 * 1.2 = 2.4.
    EXPECT_NEAR(button->getScaleX(), 2.4f, 0.01f);
    EXPECT_NE(button->getActionByTag(RZButton::kTagClickBounce), nullptr);
    driver->step(40);
    EXPECT_EQ(button->getActionByTag(RZButton::kTagClickBounce), nullptr);
    // Once the tagged action is gone, the next bounce is accepted again.
    EXPECT_TRUE(button->playClickAniScale());
}

TEST_F(RZButtonTest, PressSquashesSpringsBackAndNeverMoves) {
    struct Case {
        const char* what;
        std::vector<Vec2> moves;  // offsets from the centre, one a frame
        // Leaving by 200 units costs the click and ends a move instead; a wobble of 5, 3 stays a
        // click and ends no move. The two results exclude each other in these cases.
        int clicks;
        int moveEnded;
    };
    const Case cases[] = {
        {"out and back in, lifted inside", {{10, 0}, {200, 0}, {5, 0}}, 0, 1},
        {"a small wobble is still a tap", {{5, 3}, {2, 0}}, 1, 0},
    };
    for (const Case& c : cases) {
        clicks = 0;
        int moveEnded = 0;
        RZButton* button = stagedButton(RZButton::kClickAniPress, 1.f);
        // Captures a local by reference, so the button has to leave the stage before this loop
        // pass ends.
        button->setOnMoveEnded([&](engine::Node*, RZTouchEvent*) { ++moveEnded; });
        // The button counts as movable, which is how it gets move events, yet each position check
        // below expects it to stay at the centre.
        EXPECT_TRUE(button->isMoveAble());
        const Vec2 centre(400, 300);
        driver->touch(Driver::TouchCode::BEGAN, 0, centre);
        driver->step(1);
        EXPECT_TRUE(button->isPressed()) << c.what;
        EXPECT_NE(button->getActionByTag(RZButton::kTagPress), nullptr) << c.what;
        driver->step(8);
        // The squash is uneven: a tenth wider and a fifth lower than the scale of 1 it started
        // with.
        EXPECT_NEAR(button->getScaleX(), 1.1f, 0.01f) << c.what;
        EXPECT_NEAR(button->getScaleY(), 0.8f, 0.01f) << c.what;
        // The touch begins at the centre, so the first offset outside is the first change of side.
        bool wasInside = true;
        for (const Vec2& offset : c.moves) {
            driver->touch(Driver::TouchCode::MOVED, 0, centre + offset);
            driver->step(1);
            // Half the picture's 100 units. Only x is looked at, which suffices because the y
            // offsets in the table stay well within the height of 60.
            const bool inside = offset.x < 50;
            EXPECT_EQ(button->isPressed(), inside) << c.what;
            // The tags are checked only on a change of side, as a move within the same side starts
            // no new animation to look for.
            if (inside != wasInside) {
                // Leaving springs back, coming back squashes again.
                EXPECT_NE(button->getActionByTag(inside ? RZButton::kTagPress : RZButton::kTagRelease),
                          nullptr)
                    << c.what;
            }
            wasInside = inside;
            EXPECT_EQ(button->getPosition(), centre) << c.what;
        }
        driver->touch(Driver::TouchCode::ENDED, 0, centre + c.moves.back());
        driver->step(1);
        // The spring back also runs when the finger lifts inside, for a click and an ended move
        // alike.
        EXPECT_NE(button->getActionByTag(RZButton::kTagRelease), nullptr) << c.what << ": the end bounce";
        EXPECT_EQ(clicks, c.clicks) << c.what;
        EXPECT_EQ(moveEnded, c.moveEnded) << c.what;
        driver->step(60);
        EXPECT_FLOAT_EQ(button->getScaleX(), 1.f) << c.what;
        EXPECT_FLOAT_EQ(button->getScaleY(), 1.f) << c.what;
        EXPECT_EQ(button->getPosition(), centre) << c.what;
        button->removeFromParent();
    }
}

TEST_F(RZButtonTest, IdleAnimationsScaleAboutTheScaleOnStage) {
    struct Case {
        RZButton::NormalAniType type;
        // Frames after the button is added. Breathe is at 0.8 of the scale after one second (2 *
        // 0.8 = 1.6) and back after two. Wobble narrows x to 0.95 first and y a second later.
        // Pulse still rests after one second and stands at 1.2 times after 307 frames, that is
        // five seconds and seven frames.
        int frames;
        float scaleX, scaleY;
    };
    const Case cases[] = {
        {RZButton::kNormalAniNone, 60, 2.f, 2.f},     {RZButton::kNormalAniBreathe, 60, 1.6f, 1.6f},
        {RZButton::kNormalAniBreathe, 120, 2.f, 2.f}, {RZButton::kNormalAniWobble, 60, 1.9f, 2.f},
        {RZButton::kNormalAniWobble, 120, 2.f, 1.9f}, {RZButton::kNormalAniPulse, 60, 2.f, 2.f},
        {RZButton::kNormalAniPulse, 307, 2.4f, 2.4f},
    };
    for (const Case& c : cases) {
        RZButton* button = RZButton::create("button.png");
        button->setNormalAniType(c.type);
        // Scale and type are both set before the button is on stage, so the idle starts on
        // entering and swings about 2, not 1.
        button->setScale(2.f);
        scene->addChild(button);
        driver->step(c.frames);
        EXPECT_NEAR(button->getScaleX(), c.scaleX, 0.01f) << "type " << c.type << " after " << c.frames;
        EXPECT_NEAR(button->getScaleY(), c.scaleY, 0.01f) << "type " << c.type << " after " << c.frames;
        // The tagged idle action must exist exactly when a type other than none is set.
        EXPECT_EQ(button->getActionByTag(RZButton::kTagIdle) != nullptr, c.type != RZButton::kNormalAniNone);
        button->removeFromParent();
    }

    // Set on a running button, the idle starts at once; the jump hops and replaces it.
    RZButton* button = stagedButton(RZButton::kClickAniNone, 1.f);
    button->setNormalAniType(RZButton::kNormalAniBreathe);
    // No frame is stepped in between, so the setter itself has to start the action.
    EXPECT_NE(button->getActionByTag(RZButton::kTagIdle), nullptr);
    button->playJumpAni();
    // The jump removes the idle at once instead of running beside it.
    EXPECT_EQ(button->getActionByTag(RZButton::kTagIdle), nullptr);
    driver->step(19);
    // After 19 frames the button is 5 units above its place at 300.
    EXPECT_NEAR(button->getPositionY(), 305.f, 0.01f);
}

TEST_F(RZButtonTest, TitleLabel) {
    RZButton* button = RZButton::create("button.png");
    EXPECT_EQ(button->getTitleControl(), nullptr);
    // The first setTitle creates the label even without text to show, and later calls reuse it, so
    // the pointer taken here stays good for the rest of the checks.
    button->setTitle("");
    engine::Label* label = button->getTitleControl();
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isVisible());
    button->setTitle("Go");
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->getString(), "Go");
    // The middle of the 100 x 60 picture.
    EXPECT_EQ(label->getPosition(), Vec2(50, 30));
    // The label hangs on the protected node, not among the button's ordinary children.
    EXPECT_EQ(label->getParent(), button->getProtectedNode());
    EXPECT_EQ(label->getLocalZOrder(), 1);
    // Null is accepted and hides the label; it also clears the text, as the check after the next
    // call shows.
    button->setTitle(nullptr);
    EXPECT_FALSE(label->isVisible());

    button->setTitle("Other", "fonts/none.ttf", 30.f, engine::Color3B(1, 2, 3));
    EXPECT_EQ(button->getTitleControl(), label) << "a label exists: nothing changes";
    EXPECT_EQ(label->getString(), "");

    // The fraction must survive, so the size may not be rounded to a whole number.
    button->setTitleFontSize(21.7f);
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 21.7f) << "no font file: the system font size";
    button->setTitleColor(engine::Color3B(9, 8, 7));
    EXPECT_EQ(label->getColor(), engine::Color3B(9, 8, 7));

    // A fresh button is needed because the font arguments count only when the label is made.
    RZButton* fresh = RZButton::create("button.png");
    fresh->setTitleSystemFont("Hi", "sans", 20.f, engine::Color3B(255, 0, 0));
    ASSERT_NE(fresh->getTitleControl(), nullptr);
    EXPECT_EQ(fresh->getTitleControl()->getString(), "Hi");
    EXPECT_TRUE(fresh->getTitleControl()->isVisible());
    EXPECT_EQ(fresh->getTitleControl()->getPosition(), Vec2(50, 30));
}

TEST_F(RZButtonTest, CloneIsAnImageView) {
    RZButton* button = RZButton::create("button.png");
    // clone returns the mix-in type, so dynamic_cast is needed to see what was really built. The
    // copy is the plain image view and does not behave as a button.
    RZBase* copy = button->clone(false, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(dynamic_cast<RZButton*>(copy), nullptr);
    EXPECT_NE(dynamic_cast<RZSpriteImageView*>(copy), nullptr);
}

}  // namespace
