/*
 * Plays a short generated WAV through the audio engine and checks that its end falls on an exact
 * frame. The sound goes to a recording backend, which lists operations with frame numbers instead
 * of being judged by ear. Time moves through stepped frames, so the outcome doesn't depend on how
 * fast the machine runs.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "host/HeadlessHost.h"
#include "support/Headless.h"

using namespace engine;

TEST(HeadlessHostAudio, SoundIsRecordedAndTimedByTheVirtualClock) {
    SKIP_WITHOUT_GL();
    testsupport::useDirectorFrames();
    auto* backend = dynamic_cast<RecordingAudioBackend*>(AudioEngine::getBackend());
    ASSERT_NE(backend, nullptr);

    // A quarter-second 8 kHz mono 8-bit WAV.
    std::string path = "/tmp/headless_audio_" + std::to_string(::getpid()) + ".wav";
    {
        // Being a compile-time constant lets the size bytes below go into the braced array without
        // a narrowing error: 2000 is 0x07D0, stored low byte first as 0xD0, 0x07.
        const uint32_t samples = 2000;
        unsigned char header[44] = {'R',
                                    'I',
                                    'F',
                                    'F',
                                    0,
                                    0,
                                    0,
                                    0,
                                    'W',
                                    'A',
                                    'V',
                                    'E',
                                    'f',
                                    'm',
                                    't',
                                    ' ',
                                    16,
                                    0,
                                    0,
                                    0,
                                    1,
                                    0,
                                    1,
                                    0,
                                    0x40,
                                    0x1F,
                                    0,
                                    0,
                                    0x40,
                                    0x1F,
                                    0,
                                    0,
                                    1,
                                    0,
                                    8,
                                    0,
                                    'd',
                                    'a',
                                    't',
                                    'a',
                                    samples & 0xFF,
                                    samples >> 8,
                                    0,
                                    0};
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        // 8-bit WAV samples are unsigned with silence at 0x80, so this is a square wave 16 either
        // side of it, repeating every 16 samples (500 Hz).
        for (uint32_t i = 0; i < samples; ++i) out.put(static_cast<char>(i % 16 < 8 ? 0x90 : 0x70));
    }
    // Earlier sounds may have left records; indices 0 and 1 below must belong to this one.
    backend->clearRecords();
    int id = AudioEngine::play(path);
    ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
    // 2000 samples at 8000 a second last 0.25 s, which is 15 frames of 1/60 s: after 14 the sound
    // must still play, and the next one ends it.
    testsupport::stepFrames(14);
    EXPECT_EQ(AudioEngine::getState(id), AudioEngine::AudioState::PLAYING);
    testsupport::stepFrames(1);
    ASSERT_EQ(backend->getRecords().size(), 2u);
    EXPECT_EQ(backend->getRecords()[1].op, RecordingAudioBackend::Op::Finish);
    EXPECT_EQ(backend->getRecords()[1].frame, backend->getRecords()[0].frame + 14);
    // A finished sound's id is forgotten rather than kept in a finished state.
    EXPECT_EQ(AudioEngine::getState(id), AudioEngine::AudioState::UNKNOWN);
    AudioEngine::end();
    std::remove(path.c_str());
}
