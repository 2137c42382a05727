#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A generated stand-in sound: a sine tone with short ramps at both ends (so it starts and stops
// without a click), stored in the format its file name says: 16-bit PCM WAV, Ogg Vorbis (through
// libvorbisenc) or MP3 (through LAME). The same tone always gives the same bytes.
class PackSound {
public:
    static constexpr int kRate = 22050;

    // Mono 16-bit samples of the tone; empty for a length or frequency out of range
    // (1..60000 ms, above 0 and below half the rate).
    static std::vector<int16_t> tone(double frequency, int milliseconds);

    // True for names ending in .wav, .ogg or .mp3 (any letter case).
    static bool isSoundFile(const std::string& name);

    // The file's bytes for `samples` at kRate, in the format the name's ending says. False with
    // the reason in `error` when the name has no sound ending or the encoder fails.
    static bool encode(const std::vector<int16_t>& samples, const std::string& name, std::string* bytes,
                       std::string* error);
};
