/*
 * Plays real sound files through AudioEngine with the device backend, in real time and without
 * sound hardware. The fixture writes a short WAV to disk and installs the backend, and the tests
 * then drive the director's main loop so that the engine can notice what the mixer has finished. A
 * sound that has ended or been stopped is recognised by its state turning to UNKNOWN. The engine
 * and the director are shared by the whole process, so the fixture puts both back after each test.
 */
#include "engine/audio/DeviceAudioBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "AudioTestFiles.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/director/Director.h"

namespace engine {
namespace {

using State = AudioEngine::AudioState;

// The mixer's own audio thread runs beside the engine thread, hence "Threads".
class DeviceAudioBackendThreads : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 0 keeps a driver that the environment already names; the dummy driver
        // is just the default.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        Clock::install(nullptr);
        Director::getInstance()->resetForTests();
        // The process id keeps test processes that run side by side from writing over each other's
        // file.
        path = "/tmp/device_audio_" + std::to_string(::getpid()) + ".wav";
        audiotest::Bytes wav = audiotest::makeWav(22050, 1, 16, 22050 / 5);  // 0.2 s
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a test opens the file.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
        AudioEngine::setBackend(std::make_unique<DeviceAudioBackend>());
    }

    void TearDown() override {
        // The engine ends while its backend is still installed; only then is the backend replaced.
        AudioEngine::end();
        AudioEngine::setBackend(nullptr);
        Director::getInstance()->resetForTests();
        std::remove(path.c_str());
    }

    // Runs frames in real time until the sound has gone, for at most five seconds.
    bool waitUntilGone(int id) {
        // The sound plays in real time, so the limit is a wall-clock one. Counting frames would
        // not do, as a frame here takes as long as the machine needs.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            Director::getInstance()->mainLoop(1.f / 60.f);
            if (AudioEngine::getState(id) == State::UNKNOWN) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    std::string path;
};

TEST_F(DeviceAudioBackendThreads, PlaysAGeneratedWavToItsEnd) {
    int id = AudioEngine::play(path, false, 0.5f);
    // The first sound of a freshly started engine gets id 0, so 0 is a valid id and must not be
    // taken for a failure.
    ASSERT_EQ(id, 0);
    EXPECT_TRUE(AudioEngine::isInitialised());
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
    // 4410 frames at 22050 Hz are 0.2 s.
    EXPECT_NEAR(AudioEngine::getDuration(id), 0.2f, 1e-3f);
    AudioEngine::setVolume(id, 0.8f);
    AudioEngine::pause(id);
    EXPECT_EQ(AudioEngine::getState(id), State::PAUSED);
    AudioEngine::resume(id);
    EXPECT_TRUE(waitUntilGone(id));

    // The channel it freed serves the next sounds; more sounds than channels get more channels.
    std::vector<int> ids;
    // Looped, because a 0.2 s sound could otherwise end before its state is checked below.
    for (int i = 0; i < 40; ++i) ids.push_back(AudioEngine::play(path, true, 0.1f));
    for (int played : ids) {
        ASSERT_NE(played, AudioEngine::INVALID_AUDIO_ID);
        EXPECT_EQ(AudioEngine::getState(played), State::PLAYING);
    }
    AudioEngine::stopAllExcept(ids.back());
    // One frame lets the engine drop the stopped sounds before their states are read.
    Director::getInstance()->mainLoop(1.f / 60.f);
    EXPECT_EQ(AudioEngine::getState(ids.front()), State::UNKNOWN);
    EXPECT_EQ(AudioEngine::getState(ids.back()), State::PLAYING);

    // A loop switched off ends after its pass.
    AudioEngine::setLoop(ids.back(), false);
    EXPECT_TRUE(waitUntilGone(ids.back()));

    EXPECT_EQ(AudioEngine::play(path + ".missing"), AudioEngine::INVALID_AUDIO_ID);
}

TEST_F(DeviceAudioBackendThreads, DecodesOggAndMp3) {
    int ogg = AudioEngine::play(audiotest::fixture("tone.ogg"));
    ASSERT_NE(ogg, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_NEAR(AudioEngine::getDuration(ogg), 0.5f, 0.01f);
    int mp3 = AudioEngine::play(audiotest::fixture("tone.mp3"));
    ASSERT_NE(mp3, AudioEngine::INVALID_AUDIO_ID);
    // MP3 encoders pad the sound, so the length is checked just against a lower bound.
    EXPECT_GT(AudioEngine::getDuration(mp3), 0.4f);
    bool loaded = false;
    // The callback must have run by the time preload returns, since the flag is read on the next
    // line.
    AudioEngine::preload(audiotest::fixture("tone.ogg"), [&](bool ok) { loaded = ok; });
    EXPECT_TRUE(loaded);
    // Emptying the cache also ends the sounds that are still playing from it.
    AudioEngine::uncacheAll();
    EXPECT_EQ(AudioEngine::getState(ogg), State::UNKNOWN);
    EXPECT_EQ(AudioEngine::getState(mp3), State::UNKNOWN);
}

}  // namespace
}  // namespace engine
