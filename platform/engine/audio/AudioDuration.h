#pragma once

#include <cstddef>

namespace engine {

// Play time of a sound file read from its own bytes, without decoding: WAV from its header, Ogg
// Vorbis from the last granule position and the identification header's rate, MP3 by walking the
// frame headers. The type is recognised by content, not by name. Any thread.
class AudioDuration {
public:
    // Seconds, or a negative value when the bytes are not a file of a known type or are too damaged
    // to tell.
    static double ofBytes(const unsigned char* bytes, size_t size);

    static double ofWav(const unsigned char* bytes, size_t size);
    static double ofOgg(const unsigned char* bytes, size_t size);
    static double ofMp3(const unsigned char* bytes, size_t size);
};

}  // namespace engine
