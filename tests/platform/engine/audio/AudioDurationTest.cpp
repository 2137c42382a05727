#include "engine/audio/AudioDuration.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "AudioTestFiles.h"

namespace engine {
namespace {

using audiotest::Bytes;

double duration(const Bytes& b) {
    return AudioDuration::ofBytes(b.data(), b.size());
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// `count` frames that start with the given four header bytes and are `length` bytes long (the
// length is written out per case, not computed, so the table checks the header arithmetic).
Bytes mp3Frames(const unsigned char (&header)[4], size_t length, int count) {
    Bytes b;
    for (int i = 0; i < count; ++i) {
        b.insert(b.end(), header, header + 4);
        b.resize(b.size() + length - 4, 0x55);
    }
    return b;
}

struct Mp3Case {
    const char* name;
    unsigned char header[4];
    size_t length;
    double secondsPerFrame;
};

TEST(AudioDurationTest, Mp3FrameWalkAcrossVersionsLayersAndRates) {
    const Mp3Case cases[] = {
        {"MPEG 1 layer III 128 kbit/s 44.1 kHz", {0xFF, 0xFB, 0x90, 0x00}, 417, 1152.0 / 44100},
        {"the same, padded", {0xFF, 0xFB, 0x92, 0x00}, 418, 1152.0 / 44100},
        {"MPEG 2 layer III 64 kbit/s 22.05 kHz", {0xFF, 0xF3, 0x80, 0xC0}, 208, 576.0 / 22050},
        {"MPEG 2.5 layer III 8 kbit/s 8 kHz", {0xFF, 0xE3, 0x18, 0xC0}, 72, 576.0 / 8000},
        {"MPEG 1 layer II 192 kbit/s 48 kHz", {0xFF, 0xFD, 0xA4, 0x00}, 576, 1152.0 / 48000},
        {"MPEG 1 layer I 32 kbit/s 32 kHz", {0xFF, 0xFF, 0x18, 0x00}, 48, 384.0 / 32000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(duration(mp3Frames(c.header, c.length, 10)), 10 * c.secondsPerFrame, 1e-9);
    }
}

TEST(AudioDurationTest, Mp3TagsInfoFramesAndDamage) {
    const unsigned char header[4] = {0xFF, 0xFB, 0x90, 0x00};
    const double frame = 1152.0 / 44100;
    Bytes plain = mp3Frames(header, 417, 8);

    // ID3v2 of 300 bytes (syncsafe size 2, 44) whose body holds a sync-like pattern.
    Bytes tagged = {'I', 'D', '3', 3, 0, 0, 0, 0, 2, 44};
    tagged.resize(10 + 300, 0);
    tagged[50] = 0xFF;
    tagged[51] = 0xFB;
    tagged.insert(tagged.end(), plain.begin(), plain.end());
    EXPECT_NEAR(duration(tagged), 8 * frame, 1e-9);

    // An ID3v1 tag at the end and a frame cut short stop the walk without counting.
    Bytes trailed = plain;
    const char* v1 = "TAG";
    trailed.insert(trailed.end(), v1, v1 + 3);
    trailed.resize(trailed.size() + 125, 0);
    EXPECT_NEAR(duration(trailed), 8 * frame, 1e-9);
    Bytes cut = plain;
    cut.resize(cut.size() - 100);
    EXPECT_NEAR(duration(cut), 7 * frame, 1e-9);

    // A leading Xing frame is a header, not audio (stereo MPEG 1: side information is 32 bytes).
    Bytes xing = plain;
    xing[4 + 32] = 'X';
    xing[4 + 33] = 'i';
    xing[4 + 34] = 'n';
    xing[4 + 35] = 'g';
    EXPECT_NEAR(duration(xing), 7 * frame, 1e-9);

    // Junk before the first frame, including a lone sync pattern that is not followed by a frame.
    Bytes junk = {0x00, 0x12, 0xFF, 0xFB, 0x90, 0x00, 0x34};
    junk.insert(junk.end(), plain.begin(), plain.end());
    EXPECT_NEAR(AudioDuration::ofMp3(junk.data(), junk.size()), 8 * frame, 1e-9);

    const unsigned char badRate[4] = {0xFF, 0xFB, 0x9C, 0x00};
    const unsigned char freeFormat[4] = {0xFF, 0xFB, 0x00, 0x00};
    EXPECT_LT(duration(mp3Frames(badRate, 417, 4)), 0.0);
    EXPECT_LT(duration(mp3Frames(freeFormat, 417, 4)), 0.0);
}

TEST(AudioDurationTest, Mp3MadeByAnEncoder) {
    Bytes file = readFile(audiotest::fixture("tone.mp3"));
    ASSERT_FALSE(file.empty());
    // 0.5 s of audio plus the encoder's delay and padding: nine unpadded 72-byte frames (648 bytes)
    // of 576 samples at 8 kHz.
    ASSERT_EQ(file.size(), 9u * 72u);
    EXPECT_NEAR(duration(file), 9 * 576.0 / 8000, 1e-9);
}

TEST(AudioDurationTest, WavHeaders) {
    Bytes pcm = audiotest::makeWav(8000, 1, 16, 4000);
    EXPECT_NEAR(duration(pcm), 0.5, 1e-9);
    EXPECT_NEAR(duration(audiotest::makeWav(44100, 2, 16, 44100 / 4)), 0.25, 1e-9);

    // A chunk of odd size before the data is skipped with its pad byte.
    Bytes listed(pcm.begin(), pcm.begin() + 36);
    audiotest::putTag(listed, "LIST");
    audiotest::put32(listed, 5);
    listed.insert(listed.end(), {'a', 'b', 'c', 'd', 'e', 0});
    listed.insert(listed.end(), pcm.begin() + 36, pcm.end());
    EXPECT_NEAR(duration(listed), 0.5, 1e-9);

    // A streamed file whose data size was never filled in plays what it holds.
    Bytes streamed = pcm;
    streamed[40] = streamed[41] = streamed[42] = streamed[43] = 0xFF;
    EXPECT_NEAR(duration(streamed), 0.5, 1e-9);
    Bytes shortened(pcm.begin(), pcm.end() - 4000);
    EXPECT_NEAR(duration(shortened), 0.25, 1e-9);

    Bytes noFormat(pcm.begin(), pcm.begin() + 12);
    noFormat.insert(noFormat.end(), pcm.begin() + 36, pcm.end());
    EXPECT_LT(duration(noFormat), 0.0);
    Bytes notWave = pcm;
    notWave[8] = 'A';
    EXPECT_LT(duration(notWave), 0.0);
}

// One Ogg page with a single packet.
void oggPage(Bytes& b, int64_t granule, uint32_t serial, const Bytes& packet) {
    audiotest::putTag(b, "OggS");
    b.push_back(0);
    b.push_back(0);
    audiotest::put32(b, static_cast<uint32_t>(granule & 0xFFFFFFFF));
    audiotest::put32(b, static_cast<uint32_t>(static_cast<uint64_t>(granule) >> 32));
    audiotest::put32(b, serial);
    audiotest::put32(b, 0);
    audiotest::put32(b, 0);
    b.push_back(1);
    b.push_back(static_cast<unsigned char>(packet.size()));
    b.insert(b.end(), packet.begin(), packet.end());
}

Bytes vorbisId(uint32_t rate) {
    Bytes p = {1, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 2};
    audiotest::put32(p, rate);
    p.resize(30, 0);
    return p;
}

TEST(AudioDurationTest, OggLastGranuleOverRate) {
    Bytes file = readFile(audiotest::fixture("tone.ogg"));
    ASSERT_FALSE(file.empty());
    EXPECT_NEAR(duration(file), 0.5, 1e-9);

    const Bytes audio(40, 0x11);
    Bytes built;
    oggPage(built, 0, 7, vorbisId(16000));
    oggPage(built, 8000, 7, audio);
    oggPage(built, -1, 7, audio);     // no packet ends on this page
    oggPage(built, 99999, 9, audio);  // another stream
    oggPage(built, 24000, 7, audio);
    EXPECT_NEAR(duration(built), 1.5, 1e-9);

    // A page cut off by the end of the file does not count.
    Bytes cut = built;
    oggPage(cut, 48000, 7, audio);
    cut.resize(cut.size() - 10);
    EXPECT_NEAR(duration(cut), 1.5, 1e-9);

    Bytes notVorbis;
    Bytes opus = {'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, 2, 0, 0, 0x80, 0xBB, 0, 0, 0, 0, 0};
    oggPage(notVorbis, 0, 7, opus);
    oggPage(notVorbis, 48000, 7, audio);
    EXPECT_LT(duration(notVorbis), 0.0);
}

TEST(AudioDurationTest, UnknownBytes) {
    const Bytes cases[] = {
        {}, {'a', 'b'}, {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, Bytes(64, 0xFF)};
    for (const auto& c : cases) EXPECT_LT(duration(c), 0.0);
    EXPECT_LT(AudioDuration::ofBytes(nullptr, 10), 0.0);
}

}  // namespace
}  // namespace engine
