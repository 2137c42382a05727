#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/files/FileUtils.h"
#include "engine/store/KeyValueStore.h"
#include "framework/utils/RZUtils.h"

namespace soundtest {

using engine::AudioEngine;
using engine::RecordingAudioBackend;

// A silent 8 kHz mono 8-bit PCM WAV of `seconds`.
inline std::vector<unsigned char> makeWav(double seconds) {
    auto frames = static_cast<uint32_t>(seconds * 8000);
    std::vector<unsigned char> b;
    auto put = [&b](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
    };
    auto tag = [&b](const char* t) { b.insert(b.end(), t, t + 4); };
    tag("RIFF");
    put(36 + frames, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);     // PCM
    put(1, 2);     // mono
    put(8000, 4);  // rate
    put(8000, 4);  // bytes per second
    put(1, 2);     // block align
    put(8, 2);     // bits
    tag("data");
    put(frames, 4);
    b.insert(b.end(), frames, 0x80);
    return b;
}

// Every test starts as a fresh process would: no sound state, an empty store of its own, a silent
// recording backend, a clean director and a virtual host clock. Resource paths are relative to a
// temporary folder, as the game's are relative to its resource root.
class SoundTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.f / 60.f;

    void SetUp() override {
        engine::Director::getInstance()->resetForTests();
        engine::Clock::install(&clock);
        char pattern[] = "/tmp/sound_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        for (const char* sub : {"/sound", "/music", "/a", "/b", "/c", "/store"})
            mkdir((dir + sub).c_str(), 0755);
        writeWav("music/theme.wav", 1.0);
        writeWav("sound/click.wav", 0.5);
        writeWav("sound/pop.wav", 0.5);
        writeWav("a/k.wav", 0.5);
        writeWav("b/x.wav", 0.5);
        writeWav("c/k.wav", 0.5);

        oldRoot = engine::FileUtils::getInstance()->getDefaultResourceRootPath();
        engine::FileUtils::getInstance()->setDefaultResourceRootPath(dir + "/");
        engine::KeyValueStore::setDatabaseFolder(dir + "/store/");
        AudioEngine::setBackend(std::make_unique<RecordingAudioBackend>());
        backend = static_cast<RecordingAudioBackend*>(AudioEngine::getBackend());
        AudioEngine::setAllVolumeValue(1.0f);
        freshSoundState();
    }

    void TearDown() override {
        AudioEngine::end();
        AudioEngine::setAllVolumeValue(1.0f);
        freshSoundState();
        engine::Director::getInstance()->resetForTests();
        engine::KeyValueStore::setDatabaseFolder("");
        engine::FileUtils::getInstance()->setDefaultResourceRootPath(oldRoot);
        engine::Clock::install(nullptr);
        engine::LogSink::setCapture(false);
        nftw(
            dir.c_str(),
            [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }, 8,
            FTW_DEPTH | FTW_PHYS);
    }

    // The sound half of RZUtils as the library loads it.
    static void freshSoundState() {
        RZUtils::s_bgMusicEffectId = AudioEngine::INVALID_AUDIO_ID;
        RZUtils::s_currentBGMusic.clear();
        RZUtils::s_bgMusicIsPlaying = false;
        RZUtils::s_bgMusicVolume = 1.0f;
        RZUtils::s_bgMusicMute = -1;
        RZUtils::s_effectMute = -1;
        RZUtils::s_effectKeyVector.clear();
        RZUtils::s_effectVector.clear();
        RZUtils::s_effectTimerCount = 0;
    }

    void writeWav(const std::string& relative, double seconds) {
        auto bytes = makeWav(seconds);
        std::ofstream out(dir + "/" + relative, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Headless frames: the host clock moves 1/60 s, then the director runs its loop.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            ++stepped;
            clock.advanceMicros(stepped * 1000000 / 60 - (stepped - 1) * 1000000 / 60);
            engine::Director::getInstance()->mainLoop(kFrame);
        }
    }

    // What the backend was told, one line per call: "Play 1 click 0.50", "Play 0 theme 0.60 loop",
    // "Volume 1 0.00", "Stop 2", "Pause 0", "Resume 0", "Finish 1".
    std::vector<std::string> trace() const {
        static const char* const names[] = {"Play", "Stop", "Pause", "Resume", "Volume", "Loop", "Finish"};
        std::vector<std::string> out;
        for (const auto& r : backend->getRecords()) {
            std::ostringstream line;
            line << names[static_cast<int>(r.op)] << ' ' << r.id;
            if (r.op == RecordingAudioBackend::Op::Play)
                line << ' ' << RZUtils::getEffectKeyByFileName(r.file);
            if (r.op == RecordingAudioBackend::Op::Play || r.op == RecordingAudioBackend::Op::Volume) {
                char volume[16];
                std::snprintf(volume, sizeof volume, " %.2f", static_cast<double>(r.volume));
                line << volume;
            }
            if (r.op == RecordingAudioBackend::Op::Play && r.loop) line << " loop";
            out.push_back(line.str());
        }
        return out;
    }

    std::string fullPath(const std::string& relative) const { return dir + "/" + relative; }

    engine::VirtualClock clock;
    int64_t stepped = 0;
    std::string dir;
    std::string oldRoot;
    RecordingAudioBackend* backend = nullptr;
};

}  // namespace soundtest
