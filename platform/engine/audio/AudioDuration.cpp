#include "engine/audio/AudioDuration.h"

#include <cstdint>
#include <cstring>

namespace engine {

namespace {

uint32_t le16(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8);
}

uint32_t le32(const unsigned char* p) {
    return le16(p) | (le16(p + 2) << 16);
}

uint64_t le64(const unsigned char* p) {
    return le32(p) | (static_cast<uint64_t>(le32(p + 4)) << 32);
}

bool startsWith(const unsigned char* bytes, size_t size, const char* tag) {
    size_t n = std::strlen(tag);
    return size >= n && std::memcmp(bytes, tag, n) == 0;
}

// One parsed MPEG audio frame header.
struct Mp3Frame {
    size_t length = 0;
    unsigned samples = 0;
    unsigned sampleRate = 0;
    bool mono = false;
    bool mpeg1 = false;
};

bool parseMp3Header(const unsigned char* p, Mp3Frame& frame) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
    unsigned version = (p[1] >> 3) & 3;  // 0 MPEG 2.5, 1 reserved, 2 MPEG 2, 3 MPEG 1
    unsigned layer = (p[1] >> 1) & 3;    // 1 layer III, 2 layer II, 3 layer I
    unsigned bitrateIndex = (p[2] >> 4) & 15;
    unsigned rateIndex = (p[2] >> 2) & 3;
    unsigned padding = (p[2] >> 1) & 1;
    // Free-format streams (index 0) carry no length in the header; none of our tools write them.
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return false;

    static const unsigned kBitrates[2][3][15] = {
        // MPEG 1: layer I, II, III
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        // MPEG 2 and 2.5: layer I, II, III
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
    };
    static const unsigned kRates[3] = {44100, 48000, 32000};

    bool mpeg1 = version == 3;
    unsigned layerNumber = 4 - layer;  // 1, 2 or 3
    unsigned bitrate = kBitrates[mpeg1 ? 0 : 1][layerNumber - 1][bitrateIndex] * 1000;
    unsigned rate = kRates[rateIndex] >> (mpeg1 ? 0 : (version == 2 ? 1 : 2));

    frame.sampleRate = rate;
    frame.mpeg1 = mpeg1;
    frame.mono = ((p[3] >> 6) & 3) == 3;
    if (layerNumber == 1) {
        frame.samples = 384;
        frame.length = (12 * bitrate / rate + padding) * 4;
    } else if (layerNumber == 2 || mpeg1) {
        frame.samples = 1152;
        frame.length = 144 * bitrate / rate + padding;
    } else {
        frame.samples = 576;
        frame.length = 72 * bitrate / rate + padding;
    }
    return frame.length >= 4;
}

// A LAME or Xing header frame at the start of a stream holds no audio of its own.
bool isInfoFrame(const unsigned char* p, const Mp3Frame& frame) {
    size_t sideInfo = frame.mpeg1 ? (frame.mono ? 17 : 32) : (frame.mono ? 9 : 17);
    size_t at = 4 + sideInfo;
    if (at + 4 > frame.length) return false;
    return std::memcmp(p + at, "Xing", 4) == 0 || std::memcmp(p + at, "Info", 4) == 0;
}

}  // namespace

double AudioDuration::ofBytes(const unsigned char* bytes, size_t size) {
    if (!bytes || size < 4) return -1.0;
    if (startsWith(bytes, size, "RIFF")) return ofWav(bytes, size);
    if (startsWith(bytes, size, "OggS")) return ofOgg(bytes, size);
    if (startsWith(bytes, size, "ID3") || (bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0))
        return ofMp3(bytes, size);
    return -1.0;
}

double AudioDuration::ofWav(const unsigned char* bytes, size_t size) {
    if (size < 12 || !startsWith(bytes, size, "RIFF") || std::memcmp(bytes + 8, "WAVE", 4) != 0) return -1.0;
    uint32_t byteRate = 0;
    size_t at = 12;
    while (at + 8 <= size) {
        const unsigned char* chunk = bytes + at;
        uint64_t chunkSize = le32(chunk + 4);
        size_t body = at + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 16 || body + 16 > size) return -1.0;
            byteRate = le32(bytes + body + 8);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (byteRate == 0) return -1.0;
            // Writers that stream leave the size unset or too large; what is there is what plays.
            uint64_t present = size - body;
            uint64_t dataSize = chunkSize < present ? chunkSize : present;
            return static_cast<double>(dataSize) / byteRate;
        }
        at = body + static_cast<size_t>(chunkSize) + static_cast<size_t>(chunkSize & 1);
        if (chunkSize > size) break;
    }
    return -1.0;
}

double AudioDuration::ofOgg(const unsigned char* bytes, size_t size) {
    constexpr size_t kPageHeader = 27;
    uint32_t serial = 0;
    uint32_t rate = 0;
    int64_t lastGranule = -1;
    size_t at = 0;
    bool first = true;
    while (at + kPageHeader <= size && std::memcmp(bytes + at, "OggS", 4) == 0) {
        const unsigned char* page = bytes + at;
        size_t segments = page[26];
        if (at + kPageHeader + segments > size) break;
        size_t bodySize = 0;
        for (size_t i = 0; i < segments; ++i) bodySize += page[kPageHeader + i];
        size_t body = at + kPageHeader + segments;
        if (body + bodySize > size) break;  // a cut-off page ends the stream
        uint32_t pageSerial = le32(page + 14);
        if (first) {
            // The first page starts the Vorbis identification header: "\x01vorbis", version, channels,
            // rate.
            if (bodySize < 16 || bytes[body] != 1 || std::memcmp(bytes + body + 1, "vorbis", 6) != 0)
                return -1.0;
            rate = le32(bytes + body + 12);
            if (rate == 0) return -1.0;
            serial = pageSerial;
            first = false;
        } else if (pageSerial == serial) {
            // -1 marks a page on which no packet ends.
            auto granule = static_cast<int64_t>(le64(page + 6));
            if (granule >= 0 && granule > lastGranule) lastGranule = granule;
        }
        at = body + bodySize;
    }
    if (first || lastGranule < 0) return -1.0;
    return static_cast<double>(lastGranule) / rate;
}

double AudioDuration::ofMp3(const unsigned char* bytes, size_t size) {
    size_t at = 0;
    // An ID3v2 tag: "ID3", version, flags, then a 28-bit size in four 7-bit bytes; a footer adds 10.
    if (size >= 10 && startsWith(bytes, size, "ID3")) {
        size_t tagSize = (static_cast<size_t>(bytes[6] & 0x7F) << 21) |
                         (static_cast<size_t>(bytes[7] & 0x7F) << 14) |
                         (static_cast<size_t>(bytes[8] & 0x7F) << 7) | static_cast<size_t>(bytes[9] & 0x7F);
        at = 10 + tagSize + ((bytes[5] & 0x10) ? 10 : 0);
    }

    // The first frame is the first header whose frame is followed by another header (or by the end),
    // so a stray sync pattern in leftover bytes is not taken for audio.
    Mp3Frame frame;
    for (; at + 4 <= size; ++at) {
        if (!parseMp3Header(bytes + at, frame)) continue;
        size_t next = at + frame.length;
        Mp3Frame following;
        if (next == size || (next + 4 <= size && parseMp3Header(bytes + next, following))) break;
    }
    if (at + 4 > size) return -1.0;

    uint64_t samples = 0;
    unsigned rate = frame.sampleRate;
    bool firstFrame = true;
    while (at + 4 <= size && parseMp3Header(bytes + at, frame)) {
        // A frame cut off by the end of the file does not play.
        if (frame.length > size - at) break;
        if (frame.sampleRate != rate) break;
        if (!(firstFrame && isInfoFrame(bytes + at, frame))) samples += frame.samples;
        firstFrame = false;
        at += frame.length;
    }
    if (samples == 0) return -1.0;
    return static_cast<double>(samples) / rate;
}

}  // namespace engine
