#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/DeviceAudioBackend.h"
#include "engine/files/FileUtils.h"
#include "tables/SoundTemplate.h"
#include "tools/PackSound.h"

namespace {

// What the mixer made of a file: its length and the pitch of its first channel, counted from the
// zero crossings of the decoded samples.
struct Heard {
    double seconds = 0;
    double frequency = 0;
};

// The game's own device backend opens the mixer (on SDL's dummy driver when there is no sound
// card), so the files are decoded exactly as the game decodes them.
class MixerStage : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (!backend.init()) GTEST_SKIP() << "no audio mixer";
        int channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&rate, &format, &channels);
        ASSERT_EQ(format, AUDIO_S16SYS);
        outputChannels = channels;
    }

    bool hear(const std::string& bytes, Heard* heard) const {
        SDL_RWops* in = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        Mix_Chunk* chunk = in ? Mix_LoadWAV_RW(in, 1) : nullptr;
        if (!chunk) return false;
        const auto* samples = reinterpret_cast<const int16_t*>(chunk->abuf);
        const size_t frames = chunk->alen / sizeof(int16_t) / static_cast<size_t>(outputChannels);
        // Rising crossings with a margin, so the coding noise of lossy formats near zero is not
        // counted as more waves.
        int peak = 0;
        for (size_t i = 0; i < frames; ++i)
            peak = std::max(peak, std::abs(static_cast<int>(samples[i * outputChannels])));
        const int margin = peak / 4;
        int rises = 0;
        size_t first = 0, last = 0;
        bool low = false;
        for (size_t i = 0; i < frames; ++i) {
            const int v = samples[i * outputChannels];
            if (v < -margin) low = true;
            if (low && v > margin) {
                low = false;
                if (rises++ == 0) first = i;
                last = i;
            }
        }
        heard->seconds = static_cast<double>(frames) / rate;
        heard->frequency = last > first ? (rises - 1) / (static_cast<double>(last - first) / rate) : 0;
        Mix_FreeChunk(chunk);
        return true;
    }

    engine::DeviceAudioBackend backend;
    int rate = 0;
    int outputChannels = 0;
};

TEST_F(MixerStage, EveryFormatIsAToneOfItsPitchAndLength) {
    for (const char* name : {"a.wav", "b.ogg", "c.mp3", "D.MP3"}) {
        for (double frequency : {300.0, 1250.0}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(frequency));
            const std::vector<int16_t> tone = PackSound::tone(frequency, 400);
            ASSERT_EQ(tone.size(), static_cast<size_t>(PackSound::kRate * 4 / 10));
            std::string bytes, again, error;
            ASSERT_TRUE(PackSound::encode(tone, name, &bytes, &error)) << error;
            ASSERT_TRUE(PackSound::encode(tone, name, &again, &error)) << error;
            EXPECT_EQ(bytes, again) << "the same tone gives the same bytes";
            Heard heard;
            ASSERT_TRUE(hear(bytes, &heard)) << Mix_GetError();
            // Compressed formats pad a frame or so at the ends.
            EXPECT_GE(heard.seconds, 0.39);
            EXPECT_LE(heard.seconds, 0.52);
            EXPECT_NEAR(heard.frequency, frequency, frequency * 0.02);
        }
    }
}

TEST(PackSound, RefusesWhatItCannotMake) {
    std::string bytes, error;
    EXPECT_FALSE(PackSound::encode(PackSound::tone(440, 100), "a.flac", &bytes, &error));
    EXPECT_NE(error.find("a.flac"), std::string::npos);
    EXPECT_TRUE(PackSound::tone(440, 0).empty());
    EXPECT_TRUE(PackSound::tone(440, 60001).empty());
    EXPECT_TRUE(PackSound::tone(PackSound::kRate / 2, 100).empty());
    EXPECT_TRUE(PackSound::tone(0, 100).empty());
    EXPECT_FALSE(PackSound::tone(440, 1).empty());
}

#ifdef MIREL_PACK_DIR

// Every file the sound table names is in the pack, decodes, and sounds unlike the others.
TEST_F(MixerStage, EveryFileOfTheSoundTableIsInThePackWithAPitchOfItsOwn) {
    std::map<std::string, bool> files;
    for (const SoundTemplate& row : SoundTemplate::buildRows("")) {
        std::istringstream parts(row.files);
        std::string file;
        while (std::getline(parts, file, ':'))
            if (!file.empty()) files[file] = files[file] || row.loop;
    }
    ASSERT_GT(files.size(), 100u);
    engine::FileUtils* fileUtils = engine::FileUtils::getInstance();
    std::vector<double> pitches;
    for (const auto& f : files) {
        SCOPED_TRACE(f.first);
        const std::string path = std::string(MIREL_PACK_DIR) + "/" + f.first;
        ASSERT_TRUE(backend.preload(path));
        engine::Data data = fileUtils->getDataFromFile(path);
        Heard heard;
        ASSERT_TRUE(
            hear(std::string(reinterpret_cast<const char*>(data.getBytes()), data.getSize()), &heard));
        // Looping rows are the music; the rest are short effects.
        EXPECT_NEAR(heard.seconds, f.second ? 2.0 : 0.3, 0.1);
        pitches.push_back(heard.frequency);
    }
    std::sort(pitches.begin(), pitches.end());
    for (size_t i = 1; i < pitches.size(); ++i) EXPECT_GT(pitches[i] - pitches[i - 1], 3.0) << pitches[i];
}

#endif

}  // namespace
