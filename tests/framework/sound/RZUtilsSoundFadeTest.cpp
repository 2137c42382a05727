/*
 * Checks volume fades started through RZUtils by stepping time with frames() and then comparing
 * the volume, the calls sent to the backend and the scheduler. A test starts a sound, starts a
 * fade on its id and runs enough frames to reach a known point of the fade. The callback count
 * shows whether a fade ended, and that it ended once.
 */
#include <string>
#include <vector>

#include "SoundFixture.h"
#include "engine/director/Scheduler.h"
#include "framework/utils/RZUtilsTimer.h"

namespace soundtest {
namespace {

// The scheduler finds a timer by key and target together, so the lookup needs the shared timer
// object as well as the key.
bool isScheduled(const std::string& key) {
    return engine::Director::getInstance()->getScheduler()->isScheduled(key, RZUtilsTimer::shared());
}

class SoundFadeTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        RZUtils::addEffect("sound/click.wav");
        callbacks = 0;
    }

    // The callback holds a pointer to the fixture, so a fade carrying it must not run after the
    // test is over.
    std::function<void()> countCallback() {
        return [this] { ++callbacks; };
    }

    int callbacks = 0;
};

TEST_F(SoundFadeTest, FadeOutStepsEveryFrameThenStopsTheSound) {
    int id = RZUtils::playEffect("click", true, 0.8f);
    std::string key = RZUtils::stopEffectFadeOut(id, 0.5f, 0.0f, countCallback());
    EXPECT_EQ(key, "_effectTimer1");
    EXPECT_TRUE(isScheduled(key));

    // The first step takes the starting volume; from then on each 1/60 s moves 0.8 / 30.
    frames(1);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.8f);
    // 15 moves of 0.8 / 30 take off half of the volume, leaving 0.4.
    frames(15);
    EXPECT_NEAR(AudioEngine::getVolume(id), 0.4f, 0.01f);
    frames(14);
    EXPECT_NEAR(AudioEngine::getVolume(id), 0.8f / 30.f, 0.01f);
    EXPECT_TRUE(RZUtils::isEffectPlaying(id));
    EXPECT_EQ(callbacks, 0);

    // The last move reaches 0; the zero volume is sent before the stop, and the timer is gone
    // afterwards.
    frames(2);
    EXPECT_FALSE(RZUtils::isEffectPlayingOrPaused(id));
    EXPECT_EQ(callbacks, 1);
    EXPECT_FALSE(isScheduled(key));
    std::vector<std::string> lines = trace();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 2], "Volume 0 0.00");
    EXPECT_EQ(lines.back(), "Stop 0");

    frames(30);
    EXPECT_EQ(callbacks, 1);
}

TEST_F(SoundFadeTest, DelayHoldsTheVolumeAndKeysCountUp) {
    int id = RZUtils::playEffect("click", true, 1.0f);
    EXPECT_EQ(RZUtils::setEffectVolumeFadeTo(id, 0.25f, 0.2f, 0.5f, false, countCallback()), "_effectTimer1");
    // The delay of 0.5 s is 30 frames, so after 28 only the play call has been sent.
    frames(28);
    EXPECT_EQ(trace(), std::vector<std::string>{"Play 0 click 1.00 loop"});
    frames(25);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.2f);
    EXPECT_TRUE(RZUtils::isEffectPlaying(id));  // no stop asked
    EXPECT_EQ(callbacks, 1);

    EXPECT_EQ(RZUtils::setEffectVolumeFadeTo(id, 0.1f, 1.0f, 0.0f, false, nullptr), "_effectTimer2");
    frames(10);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 1.0f);
}

TEST_F(SoundFadeTest, ZeroSecondsSetsTheTargetOnTheFirstStep) {
    int id = RZUtils::playEffect("click", true, 1.0f);
    std::string key = RZUtils::setEffectVolumeFadeTo(id, 0.0f, 0.3f, 0.0f, false, countCallback());
    // With no duration, one frame sets the target, calls back and removes the timer.
    frames(1);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.3f);
    EXPECT_EQ(callbacks, 1);
    EXPECT_FALSE(isScheduled(key));
}

TEST_F(SoundFadeTest, BreakingLeavesTheVolumeWhereItIs) {
    int id = RZUtils::playEffect("click", true, 1.0f);
    std::string key = RZUtils::stopEffectFadeOut(id, 1.0f, 0.0f, countCallback());
    // One frame for the starting volume and 30 moves of 1 / 60 bring 1.0 down to 0.5.
    frames(31);
    float reached = AudioEngine::getVolume(id);
    EXPECT_NEAR(reached, 0.5f, 0.02f);
    RZUtils::breakEffectVolumeFade(key);
    size_t sent = backend->getRecords().size();
    // The fade had about 30 frames left, so 90 would show a timer that still ran.
    frames(90);
    EXPECT_EQ(backend->getRecords().size(), sent);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), reached);
    EXPECT_TRUE(RZUtils::isEffectPlaying(id));
    EXPECT_EQ(callbacks, 0);
}

TEST_F(SoundFadeTest, FadingTheMusicUpdatesItsVolumeAndStopsItAsMusic) {
    int music = RZUtils::playBackgroundMusic("music/theme.wav", 0.6f);
    RZUtils::setEffectVolumeFadeTo(music, 0.2f, 0.3f, 0.0f, false, nullptr);
    frames(20);
    EXPECT_FLOAT_EQ(RZUtils::getBackgroundMusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(music), 0.3f);

    RZUtils::stopEffectFadeOut(music, 0.2f, 0.0f, countCallback());
    frames(20);
    EXPECT_EQ(callbacks, 1);
    EXPECT_FALSE(RZUtils::isEffectPlayingOrPaused(music));
    // Ending the fade must also clear the music's id, flag and name, which a plain effect stop
    // would not show.
    EXPECT_EQ(RZUtils::getBackgroundMusicId(), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_FALSE(RZUtils::s_bgMusicIsPlaying);
    EXPECT_EQ(RZUtils::s_currentBGMusic, "");
}

TEST_F(SoundFadeTest, FadeOfASoundThatIsGoneStillEnds) {
    int id = RZUtils::playEffect("click", false, 1.0f);
    RZUtils::stopEffect(id);
    backend->clearRecords();
    std::string key = RZUtils::stopEffectFadeOut(id, 0.25f, 0.0f, countCallback());
    // The timer runs its 15 steps and calls back although no call reaches the backend for the dead
    // id.
    frames(20);
    EXPECT_EQ(callbacks, 1);
    EXPECT_FALSE(isScheduled(key));
    EXPECT_TRUE(backend->getRecords().empty());
}

}  // namespace
}  // namespace soundtest
