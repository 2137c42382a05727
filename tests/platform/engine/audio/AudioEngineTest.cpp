/*
 * Drives the static AudioEngine against a backend that keeps a record of each operation, with time
 * supplied by a virtual clock, so that durations and frame numbers can be checked exactly and no
 * real time passes. The fixture writes two short WAV files, hands the engine a fresh backend and
 * keeps a plain pointer to it for reading records and output volumes. frames() moves the clock and
 * then runs the director's loop, and the engine's per-frame poll inside that loop ends sounds
 * whose time is up. Engine, director, clock and file delegate are shared by the whole process, so
 * each test has to leave them as it found them.
 */
#include "engine/audio/AudioEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "AudioTestFiles.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/files/FileUtils.h"

namespace engine {
namespace {

using Op = RecordingAudioBackend::Op;
using State = AudioEngine::AudioState;

// The float step handed to the director. Sound timing does not come from it but from the whole
// microseconds that frames() adds to the clock.
constexpr float kFrame = 1.f / 60.f;

// Binary mode keeps the sample bytes as they are. The stream closes on return, so the file is
// complete before the engine opens it.
void writeFile(const std::string& path, const audiotest::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Gives each test an engine with no sounds, a global factor of 1 and ids that start at 0. A test
// that writes further files must delete them itself, because TearDown removes just the two made
// here and rmdir needs an empty directory.
class AudioEngineTest : public ::testing::Test {
protected:
    // The clock goes in before the backend and before any sound starts, so that start times and
    // later polls are read from the same source.
    void SetUp() override {
        Director::getInstance()->resetForTests();
        Clock::install(&clock);
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/audio_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        halfSecond = dir + "/half.wav";
        oneSecond = dir + "/one.wav";
        // The last argument counts samples per channel: 4000 at 8000 Hz is 0.5 s, and 8000 at 8000
        // Hz below is 1 s. The sample width differs between the two files but does not affect the
        // length.
        writeFile(halfSecond, audiotest::makeWav(8000, 1, 8, 4000));
        writeFile(oneSecond, audiotest::makeWav(8000, 1, 16, 8000));
        AudioEngine::setBackend(std::make_unique<RecordingAudioBackend>());
        // The engine owns the backend through the unique_ptr. The cast holds because the line
        // above has just installed exactly this type.
        backend = static_cast<RecordingAudioBackend*>(AudioEngine::getBackend());
        AudioEngine::setAllVolumeValue(1.0f);
    }

    // The engine ends while the virtual clock is still installed. The clock is uninstalled here
    // because it is a member of the fixture, and a pointer left behind would dangle once the
    // fixture is destroyed.
    void TearDown() override {
        AudioEngine::end();
        AudioEngine::setAllVolumeValue(1.0f);
        Director::getInstance()->resetForTests();
        Clock::install(nullptr);
        std::remove(halfSecond.c_str());
        std::remove(oneSecond.c_str());
        rmdir(dir.c_str());
    }

    // One headless frame: the host clock moves 1/60 s, then the director runs its loop.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            ++stepped;
            // Each step is the difference of two rounded-down totals, so rounding does not build
            // up: the steps run 16666, 16667, 16667 and 30 frames give exactly 500000
            // microseconds. A fixed 16666 would reach 499980, and a half-second sound would end
            // one frame late.
            clock.advanceMicros(stepped * 1000000 / 60 - (stepped - 1) * 1000000 / 60);
            // The loop runs after the clock has moved, so the poll in this frame already sees the
            // new time.
            Director::getInstance()->mainLoop(kFrame);
        }
    }

    // Returns copies in the order recorded, so a result stays valid when later operations add to
    // the backend's list.
    std::vector<RecordingAudioBackend::Record> recordsOf(Op op) const {
        std::vector<RecordingAudioBackend::Record> out;
        for (const auto& r : backend->getRecords())
            if (r.op == op) out.push_back(r);
        return out;
    }

    VirtualClock clock;
    // Frames stepped since the test began. It carries over between calls to frames(), which keeps
    // the rounding exact across them.
    int64_t stepped = 0;
    std::string dir, halfSecond, oneSecond;
    // Not owned. It stays usable after AudioEngine::end(), but not after a test installs another
    // backend.
    RecordingAudioBackend* backend = nullptr;
};

// Two volumes exist per sound: the one the caller asked for, clamped to 0..1, and the one the
// backend is given, which is that value times the global factor unless ignored, clamped again.
TEST_F(AudioEngineTest, VolumeRules) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float volumeAll;  // stored unclamped with setAllVolumeValue
        float volume;
        bool ignoreGlobal;
        float sounds;    // what the backend is given
        float recorded;  // what getVolume gives back
    };
    // With a factor of 2 and a volume of 0.8 the product 1.6 sounds as 1 while getVolume still
    // says 0.8. With a factor of -1 and 0.5 the product -0.5 sounds as 0. NaN has a row of its own
    // because comparisons with it are false, so a clamp built on them can let it through; it has
    // to come out as 0.
    const Case cases[] = {
        {1.0f, 0.5f, false, 0.5f, 0.5f},
        {0.5f, 0.8f, false, 0.4f, 0.8f},
        {0.5f, 0.8f, true, 0.8f, 0.8f},
        {0.0f, 0.8f, false, 0.0f, 0.8f},
        {0.0f, 0.8f, true, 0.8f, 0.8f},
        {1.0f, 1.5f, false, 1.0f, 1.0f},
        {1.0f, -0.2f, false, 0.0f, 0.0f},
        {1.0f, nan, false, 0.0f, 0.0f},
        // An unclamped factor never pushes the output out of 0..1.
        {2.0f, 0.8f, false, 1.0f, 0.8f},
        {-1.0f, 0.5f, false, 0.0f, 0.5f},
        {2.0f, 0.8f, true, 0.8f, 0.8f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "volumeAll " << c.volumeAll << ", volume " << c.volume
                                        << ", ignore " << c.ignoreGlobal);
        AudioEngine::setAllVolumeValue(c.volumeAll);
        // Each row runs twice, first with the volume given to play and then with the same volume
        // set on a sound already playing, since both ways must agree.
        int played = AudioEngine::play(oneSecond, true, c.volume, nullptr, c.ignoreGlobal);
        ASSERT_NE(played, AudioEngine::INVALID_AUDIO_ID);
        EXPECT_FLOAT_EQ(backend->getOutputVolume(played), c.sounds);
        EXPECT_FLOAT_EQ(AudioEngine::getVolume(played), c.recorded);

        // 0.3 is not a recorded volume in any row, so a setVolume that did nothing would fail the
        // getVolume check.
        int set = AudioEngine::play(oneSecond, true, 0.3f);
        AudioEngine::setVolume(set, c.volume, c.ignoreGlobal);
        EXPECT_FLOAT_EQ(backend->getOutputVolume(set), c.sounds);
        EXPECT_FLOAT_EQ(AudioEngine::getVolume(set), c.recorded);
        EXPECT_EQ(AudioEngine::getVolumeAll(), c.volumeAll);  // stored as given
        AudioEngine::stopAll();
    }

    // set volume records the call even when the volume does not change; unknown ids are ignored.
    AudioEngine::setAllVolumeValue(1.0f);
    int id = AudioEngine::play(oneSecond, true, 0.5f);
    // Drops the Play records, so that the one record counted below can only come from setVolume.
    backend->clearRecords();
    AudioEngine::setVolume(id, 0.5f);
    AudioEngine::setVolume(id + 100, 0.2f);
    AudioEngine::setVolume(AudioEngine::INVALID_AUDIO_ID, 0.2f);
    ASSERT_EQ(backend->getRecords().size(), 1u);
    EXPECT_EQ(backend->getRecords()[0].id, id);
    // An id that plays nothing reports full volume rather than an error value.
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id + 100), 1.0f);
}

TEST_F(AudioEngineTest, GlobalFactorSilencesEverythingButTheExceptedSound) {
    // Before the engine has started, setAllVolume changes nothing, the factor included.
    EXPECT_FALSE(AudioEngine::isInitialised());
    AudioEngine::setAllVolume(0.25f, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::getVolumeAll(), 1.0f);

    // The last argument exempts this sound from the factor at its start. Later setAllVolume calls
    // go by the id passed to them instead, as the end of this test shows.
    int music = AudioEngine::play(oneSecond, true, 0.6f, nullptr, true);
    int a = AudioEngine::play(oneSecond, true, 0.5f);
    int b = AudioEngine::play(halfSecond, true, 1.0f);
    EXPECT_TRUE(AudioEngine::isInitialised());
    backend->clearRecords();

    AudioEngine::setAllVolume(0.0f, music);
    EXPECT_EQ(AudioEngine::getVolumeAll(), 0.0f);
    EXPECT_EQ(backend->getOutputVolume(a), 0.0f);
    EXPECT_EQ(backend->getOutputVolume(b), 0.0f);
    EXPECT_FLOAT_EQ(backend->getOutputVolume(music), 0.6f);
    // Stricter than checking the volume: the excepted sound must not be touched at all, not even
    // set to the value it already has.
    for (const auto& r : backend->getRecords()) EXPECT_NE(r.id, music);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(a), 0.5f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(b), 1.0f);

    // Started while the factor is 0, it is silent but keeps its own 0.7, which is what it returns
    // to when the factor goes back to 1.
    int c = AudioEngine::play(halfSecond, true, 0.7f);
    EXPECT_EQ(backend->getOutputVolume(c), 0.0f);

    AudioEngine::setAllVolume(1.0f, music);
    EXPECT_FLOAT_EQ(backend->getOutputVolume(a), 0.5f);
    EXPECT_FLOAT_EQ(backend->getOutputVolume(b), 1.0f);
    EXPECT_FLOAT_EQ(backend->getOutputVolume(c), 0.7f);
    EXPECT_FLOAT_EQ(backend->getOutputVolume(music), 0.6f);

    // Without an exception the music follows the factor too, and the factor is clamped here.
    AudioEngine::setAllVolume(0.0f, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(backend->getOutputVolume(music), 0.0f);
    AudioEngine::setAllVolume(3.0f, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::getVolumeAll(), 1.0f);
    EXPECT_FLOAT_EQ(backend->getOutputVolume(music), 0.6f);

    // setAllVolumeValue changes no sound now, only what comes next.
    backend->clearRecords();
    AudioEngine::setAllVolumeValue(0.5f);
    EXPECT_TRUE(backend->getRecords().empty());
    EXPECT_FLOAT_EQ(backend->getOutputVolume(a), 0.5f);
    // Setting the same volume again applies the new factor: 0.5 times 0.5 gives 0.25.
    AudioEngine::setVolume(a, 0.5f);
    EXPECT_FLOAT_EQ(backend->getOutputVolume(a), 0.25f);
}

// Id 0 is a valid sound, so callers must compare with INVALID_AUDIO_ID and not test an id for
// zero.
TEST_F(AudioEngineTest, StatesAndIds) {
    EXPECT_EQ(AudioEngine::getState(0), State::UNKNOWN);
    int first = AudioEngine::play(oneSecond);
    int second = AudioEngine::play(halfSecond, true);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(AudioEngine::getState(first), State::PLAYING);
    EXPECT_FLOAT_EQ(AudioEngine::getDuration(first), 1.0f);
    EXPECT_FLOAT_EQ(AudioEngine::getDuration(second), 0.5f);
    EXPECT_EQ(AudioEngine::getDuration(7), AudioEngine::TIME_UNKNOWN);

    backend->clearRecords();
    AudioEngine::pause(first);
    AudioEngine::pause(first);  // already paused: nothing more
    EXPECT_EQ(AudioEngine::getState(first), State::PAUSED);
    AudioEngine::resume(first);
    AudioEngine::resume(first);
    EXPECT_EQ(AudioEngine::getState(first), State::PLAYING);
    AudioEngine::stop(first);
    EXPECT_EQ(AudioEngine::getState(first), State::UNKNOWN);
    EXPECT_EQ(AudioEngine::getDuration(first), AudioEngine::TIME_UNKNOWN);
    // A gone id takes nothing any more.
    AudioEngine::pause(first);
    AudioEngine::resume(first);
    AudioEngine::stop(first);
    AudioEngine::setLoop(first, true);

    // Nine calls leave three records: repeats in the same state and calls on a gone id must not
    // reach the backend.
    std::vector<Op> ops;
    for (const auto& r : backend->getRecords()) ops.push_back(r.op);
    EXPECT_EQ(ops, (std::vector<Op>{Op::Pause, Op::Resume, Op::Stop}));

    // Ids are never handed out twice, not even after a stop.
    EXPECT_EQ(AudioEngine::play(halfSecond), 2);
    EXPECT_EQ(AudioEngine::getState(second), State::PLAYING);

    // end() stops what plays and starts the ids again.
    AudioEngine::end();
    EXPECT_FALSE(AudioEngine::isInitialised());
    EXPECT_EQ(AudioEngine::getState(second), State::UNKNOWN);
    // One stop comes from the explicit call above and two from end(), for the looped sound and for
    // id 2. The backend and its records outlive end().
    EXPECT_EQ(recordsOf(Op::Stop).size(), 3u);
    EXPECT_EQ(AudioEngine::play(halfSecond), 0);
}

TEST_F(AudioEngineTest, SoundsEndByTheHostClock) {
    // Starts the sounds at a time other than zero, so that an end measured from the clock's origin
    // instead of the sound's start would show.
    frames(3);
    int once = AudioEngine::play(halfSecond);
    int looped = AudioEngine::play(halfSecond, true);
    int pausedOnce = AudioEngine::play(halfSecond);
    uint64_t startFrame = Director::getInstance()->getTotalFrames();

    frames(6);
    AudioEngine::pause(pausedOnce);
    frames(23);  // 29 frames: 483 ms
    EXPECT_EQ(AudioEngine::getState(once), State::PLAYING);
    EXPECT_TRUE(recordsOf(Op::Finish).empty());

    frames(1);  // 500 ms: ended in this frame's poll, nobody asking
    auto finished = recordsOf(Op::Finish);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].id, once);
    // The 30th frame carries the number startFrame + 29, because the poll runs before the director
    // counts that frame as done.
    EXPECT_EQ(finished[0].frame, startFrame + 29);
    EXPECT_EQ(AudioEngine::getState(once), State::UNKNOWN);
    EXPECT_EQ(AudioEngine::getState(looped), State::PLAYING);

    // Paused time does not count: 6 frames played so far, 24 to go after the resume.
    frames(60);
    EXPECT_EQ(AudioEngine::getState(pausedOnce), State::PAUSED);
    AudioEngine::resume(pausedOnce);
    frames(23);
    EXPECT_EQ(AudioEngine::getState(pausedOnce), State::PLAYING);
    frames(1);
    EXPECT_EQ(AudioEngine::getState(pausedOnce), State::UNKNOWN);

    // The loop has run 114 frames (1.9 s). Switched off now, it plays out its fourth pass (2.0 s).
    EXPECT_EQ(AudioEngine::getState(looped), State::PLAYING);
    // The current pass began at 1.5 s. Turning the loop off at 1.9 s leaves 0.1 s, which is 6
    // frames: still playing after 5, gone after one more.
    AudioEngine::setLoop(looped, false);
    frames(5);
    EXPECT_EQ(AudioEngine::getState(looped), State::PLAYING);
    frames(1);
    EXPECT_EQ(AudioEngine::getState(looped), State::UNKNOWN);

    // A single pass told to loop before its end keeps going.
    int extended = AudioEngine::play(halfSecond);
    // 10 frames plus the 120 below make about 2.17 s, more than four lengths of the file, so the
    // sound can only be playing because it loops.
    frames(10);
    AudioEngine::setLoop(extended, true);
    frames(120);
    EXPECT_EQ(AudioEngine::getState(extended), State::PLAYING);
    // Both come from setLoop. Starting a sound looped is part of its Play record and adds no Loop
    // record.
    auto loops = recordsOf(Op::Loop);
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_FALSE(loops[0].loop);
    EXPECT_TRUE(loops[1].loop);
}

// Sounds end through the engine's poll in the director's loop. If a reset dropped that poll, this
// sound would stay open, since the test never asks for its state.
TEST_F(AudioEngineTest, ADirectorResetKeepsTheFramePoll) {
    int id = AudioEngine::play(halfSecond);
    frames(10);
    // What the game scheduled goes; the sound keeps playing and must still end on its own frame.
    Director::getInstance()->resetForTests();
    frames(19);
    EXPECT_TRUE(recordsOf(Op::Finish).empty());
    frames(1);  // 30 frames: 500 ms, nobody asking
    auto finished = recordsOf(Op::Finish);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].id, id);
}

// The frame in a record is the director's count at the time of the call. After frames(1) it is
// base + 1, and two calls made between the same frames share a number.
TEST_F(AudioEngineTest, EveryChangeIsRecordedWithItsFrame) {
    frames(2);
    uint64_t base = Director::getInstance()->getTotalFrames();
    int id = AudioEngine::play(oneSecond, false, 0.4f);
    frames(1);
    AudioEngine::setVolume(id, 0.9f);
    AudioEngine::pause(id);
    frames(2);
    AudioEngine::resume(id);
    AudioEngine::setLoop(id, true);
    frames(1);
    AudioEngine::stop(id);

    const auto& records = backend->getRecords();
    // An assertion that ends the test, because the loop below uses the record count to index the
    // six expected entries.
    ASSERT_EQ(records.size(), 6u);
    struct Expected {
        Op op;
        uint64_t frame;
    };
    const Expected expected[] = {{Op::Play, base},       {Op::Volume, base + 1}, {Op::Pause, base + 1},
                                 {Op::Resume, base + 3}, {Op::Loop, base + 3},   {Op::Stop, base + 4}};
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i].op, expected[i].op);
        EXPECT_EQ(records[i].frame, expected[i].frame);
        EXPECT_EQ(records[i].id, id);
    }
    EXPECT_EQ(records[0].file, oneSecond);
    EXPECT_FLOAT_EQ(records[0].volume, 0.4f);
    EXPECT_FALSE(records[0].loop);
    EXPECT_FLOAT_EQ(records[1].volume, 0.9f);
    EXPECT_TRUE(records[4].loop);
}

// Being excepted depends on the id passed to the call, not on the ignore-global flag that the
// music was started with.
TEST_F(AudioEngineTest, AllExceptOperations) {
    int music = AudioEngine::play(oneSecond, true, 1.0f, nullptr, true);
    int a = AudioEngine::play(oneSecond, true);
    int b = AudioEngine::play(oneSecond, true);
    AudioEngine::pause(b);

    AudioEngine::pauseAllExcept(music);
    EXPECT_EQ(AudioEngine::getState(music), State::PLAYING);
    EXPECT_EQ(AudioEngine::getState(a), State::PAUSED);
    // One pause for b from the direct call and one for a. Pausing b again adds nothing.
    EXPECT_EQ(recordsOf(Op::Pause).size(), 2u);  // b was paused already

    AudioEngine::pause(music);
    AudioEngine::resumeAllExcept(music);
    EXPECT_EQ(AudioEngine::getState(music), State::PAUSED);
    EXPECT_EQ(AudioEngine::getState(a), State::PLAYING);
    // b was paused by hand before the group call, and resumeAllExcept resumes it all the same: the
    // engine does not remember who paused a sound.
    EXPECT_EQ(AudioEngine::getState(b), State::PLAYING);
    AudioEngine::resumeAll();
    EXPECT_EQ(AudioEngine::getState(music), State::PLAYING);
    AudioEngine::pauseAll();
    for (int id : {music, a, b}) EXPECT_EQ(AudioEngine::getState(id), State::PAUSED);
    AudioEngine::stopAll();
    for (int id : {music, a, b}) EXPECT_EQ(AudioEngine::getState(id), State::UNKNOWN);

    // An index of -1 stands for INVALID_AUDIO_ID. Rows with byId need exactly one entry in keep,
    // because the overload that takes a single id is given keep[0].
    struct Case {
        const char* name;
        std::vector<int> keep;  // indexes into the four sounds started per case
        bool byId;
        std::vector<bool> survives;
    };
    const Case cases[] = {
        {"list keeps the listed", {0, 2}, false, {true, false, true, false}},
        {"empty list stops all", {}, false, {false, false, false, false}},
        {"one id", {3}, true, {false, false, false, true}},
        {"invalid id stops all, the music too", {-1}, true, {false, false, false, false}},
        {"ids that play nothing are harmless", {-1, 1}, false, {false, true, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> ids;
        // Sound 0 plays as music, exempt from the global factor. That must not save it from being
        // stopped.
        for (int i = 0; i < 4; ++i) ids.push_back(AudioEngine::play(oneSecond, true, 1.0f, nullptr, i == 0));
        std::vector<int> keep;
        for (int k : c.keep)
            keep.push_back(k < 0 ? AudioEngine::INVALID_AUDIO_ID : ids[static_cast<size_t>(k)]);
        if (c.byId)
            AudioEngine::stopAllExcept(keep[0]);
        else
            AudioEngine::stopAllExcept(keep);
        for (size_t i = 0; i < ids.size(); ++i) {
            EXPECT_EQ(AudioEngine::getState(ids[i]) != State::UNKNOWN, c.survives[i]) << "sound " << i;
        }
        // Stops the survivors, so that the next row starts with its own four sounds alone.
        AudioEngine::stopAll();
    }
}

TEST_F(AudioEngineTest, MissingAndUnreadableFiles) {
    // Captured messages can be counted by the path they contain: play and preload are each
    // expected to report a bad file once, which makes two per path.
    LogSink::setCapture(true);
    std::string missing = dir + "/missing.mp3";
    EXPECT_EQ(AudioEngine::play(missing), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::play(""), AudioEngine::INVALID_AUDIO_ID);
    int calls = 0;
    bool result = true;
    // The counter is checked right after the call, so preload has to run its callback before it
    // returns, and just once. The result starts as true so that a false must have come from the
    // callback.
    AudioEngine::preload(missing, [&](bool ok) {
        ++calls;
        result = ok;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(result);
    EXPECT_EQ(LogSink::countContaining(missing), 2u);

    // This file exists and can be read, but its bytes are no known sound format, so the failure
    // comes from the content and not from the lookup.
    std::string garbage = dir + "/garbage.ogg";
    writeFile(garbage, {'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'});
    EXPECT_EQ(AudioEngine::play(garbage), AudioEngine::INVALID_AUDIO_ID);
    AudioEngine::preload(garbage, [&](bool ok) { result = ok; });
    EXPECT_FALSE(result);
    EXPECT_EQ(LogSink::countContaining(garbage), 2u);
    LogSink::setCapture(false);
    std::remove(garbage.c_str());

    EXPECT_TRUE(backend->getRecords().empty());
    // Failures use up no ids.
    EXPECT_EQ(AudioEngine::play(halfSecond), 0);
}

TEST_F(AudioEngineTest, PreloadAndUncache) {
    bool loaded = false;
    AudioEngine::preload(halfSecond, [&](bool ok) { loaded = ok; });
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(backend->isCached(halfSecond));
    AudioEngine::preload(oneSecond);  // no callback

    // Both sounds loop and no frame runs, so neither can end by itself. If one is gone below,
    // dropping its file from the cache stopped it.
    int a = AudioEngine::play(halfSecond, true);
    int b = AudioEngine::play(oneSecond, true);
    AudioEngine::uncache(halfSecond);
    EXPECT_FALSE(backend->isCached(halfSecond));
    EXPECT_EQ(AudioEngine::getState(a), State::UNKNOWN);  // nothing plays what was dropped
    EXPECT_EQ(AudioEngine::getState(b), State::PLAYING);

    AudioEngine::uncacheAll();
    EXPECT_FALSE(backend->isCached(oneSecond));
    EXPECT_EQ(AudioEngine::getState(b), State::UNKNOWN);
    // Playing loads again.
    EXPECT_NE(AudioEngine::play(oneSecond), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_TRUE(backend->isCached(oneSecond));
}

// A file layer that stores sounds reversed byte by byte, as an enciphering layer would.
class ReversingFileUtils : public FileUtils {
public:
    Data getDataFromFile(const std::string& filename) const override {
        Data plain = FileUtils::getDataFromFile(filename);
        Data out;
        std::vector<unsigned char> bytes(plain.getBytes(), plain.getBytes() + plain.getSize());
        std::vector<unsigned char> reversed(bytes.rbegin(), bytes.rend());
        out.copy(reversed.data(), reversed.size());
        return out;
    }
};

TEST_F(AudioEngineTest, SoundBytesComeThroughTheInstalledFileLayer) {
    audiotest::Bytes wav = audiotest::makeWav(8000, 1, 8, 2000);
    std::string stored = dir + "/stored.wav";
    writeFile(stored, audiotest::Bytes(wav.rbegin(), wav.rend()));
    // Through the default layer the reversed bytes are not recognised. The failure must not be
    // remembered for this path, since the same path has to play once the layer is installed.
    EXPECT_EQ(AudioEngine::play(stored), AudioEngine::INVALID_AUDIO_ID);

    ReversingFileUtils layer;
    FileUtils::setDelegate(&layer);
    int id = AudioEngine::play(stored);
    // The layer is a local object, so the delegate is taken out before the assertion below can
    // leave the test early and destroy it.
    FileUtils::setDelegate(nullptr);
    std::remove(stored.c_str());
    ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
    // 2000 samples at 8000 Hz are 0.25 s, a length that can be found only if the duration was read
    // from the restored bytes.
    EXPECT_FLOAT_EQ(AudioEngine::getDuration(id), 0.25f);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// An output that never opens, as on a machine with no sound device and no dummy driver.
class ClosedBackend : public RecordingAudioBackend {
public:
    // The counter lives in the test and not in the backend, so it adds up over several backends
    // and can be read after one has been replaced.
    explicit ClosedBackend(int* tries) : _tries(tries) {}
    bool init() override {
        ++*_tries;
        return false;
    }

private:
    int* _tries;
};

// Tried once, said once: every later sound of the session is silent without asking the device
// again. A new backend is tried afresh.
TEST_F(AudioEngineTest, AnOutputThatDoesNotOpenIsTriedOnceAndPlaysNothing) {
    int tries = 0;
    // This replaces the fixture's recording backend, so the `backend` member must not be used in
    // the rest of this test.
    AudioEngine::setBackend(std::make_unique<ClosedBackend>(&tries));
    LogSink::setCapture(true);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(AudioEngine::play(halfSecond, i % 2 == 0), AudioEngine::INVALID_AUDIO_ID);
    bool result = true;
    AudioEngine::preload(halfSecond, [&](bool ok) { result = ok; });
    // Two seconds of frames with no working output: the poll must not try the device again either.
    frames(120);
    EXPECT_FALSE(result);
    EXPECT_FALSE(AudioEngine::isInitialised());
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(LogSink::countContaining("did not open"), 1u);
    EXPECT_EQ(LogSink::countContaining("SDL_AUDIODRIVER=dummy"), 1u);
    // With one record in all, both texts counted above must stand in the same message.
    EXPECT_EQ(LogSink::takeRecords().size(), 1u);
    LogSink::setCapture(false);
    // The engine counts as not started after the failed opening, so this call is ignored and the
    // factor stays 1.
    AudioEngine::setAllVolume(0.0f, AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::getVolumeAll(), 1.0f);

    AudioEngine::setBackend(std::make_unique<ClosedBackend>(&tries));
    EXPECT_EQ(AudioEngine::play(halfSecond), AudioEngine::INVALID_AUDIO_ID);
    // The total goes from 1 to 2: a failed opening is remembered for the backend that failed, and
    // installing another clears it.
    EXPECT_EQ(tries, 2);
}

}  // namespace
}  // namespace engine
