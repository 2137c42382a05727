/*
 * Builds PCM WAV files in memory and gives the paths of the sound files kept on disk. The put
 * helpers append to the caller's vector, low byte first, so the order of the calls is the layout
 * of the file.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace audiotest {

using Bytes = std::vector<unsigned char>;

inline void put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

inline void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// Copies exactly four characters and no terminator, so a shorter tag would be read past its end.
inline void putTag(Bytes& b, const char* tag) {
    b.insert(b.end(), tag, tag + 4);
}

// A PCM WAV of `frames` sample frames of a quiet square wave.
inline Bytes makeWav(uint32_t rate, uint16_t channels, uint16_t bits, uint32_t frames) {
    uint32_t blockAlign = channels * (bits / 8u);
    uint32_t dataSize = frames * blockAlign;
    Bytes b;
    putTag(b, "RIFF");
    // The size counts what follows this field: 4 bytes for WAVE, 24 for the fmt chunk, 8 for the
    // data chunk's header, then the samples.
    put32(b, 36 + dataSize);
    putTag(b, "WAVE");
    putTag(b, "fmt ");
    put32(b, 16);
    put16(b, 1);
    put16(b, channels);
    put32(b, rate);
    put32(b, rate * blockAlign);
    put16(b, static_cast<uint16_t>(blockAlign));
    put16(b, bits);
    putTag(b, "data");
    put32(b, dataSize);
    for (uint32_t i = 0; i < dataSize; ++i) {
        // Twenty frames high, then twenty low: at 22050 Hz that is a tone of about 551 Hz.
        bool high = (i / blockAlign / 20) % 2 == 0;
        // 8-bit samples are unsigned around 0x80; 16-bit ones are signed, here 0x0800 or 0xF800,
        // which is 2048 or -2048.
        b.push_back(bits == 8 ? static_cast<unsigned char>(high ? 0x90 : 0x70)
                              : static_cast<unsigned char>(i % 2 ? (high ? 0x08 : 0xF8) : 0x00));
    }
    return b;
}

inline std::string fixture(const std::string& name) {
    return std::string(MIREL_FIXTURES_DIR) + "/audio/" + name;
}

}  // namespace audiotest
