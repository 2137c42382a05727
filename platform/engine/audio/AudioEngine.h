#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioProfile.h"

namespace engine {

class AudioBackend;

// The engine's sound: static calls over one backend (the SDL2_mixer device on the desktop, a silent
// recording backend on the headless host). Music is an ordinary looped sound.
//
// Volumes: every sound keeps the volume it was last asked for, clamped to 0..1 (its recorded
// volume). It sounds at recorded × `volumeAll`, or at the recorded volume alone when the call asked
// to ignore the global factor. What reaches the backend is always clamped to 0..1 again, since
// `setAllVolumeValue` stores the factor as given.
//
// The engine starts on the first play or preload and is then initialised until `end`. Ids start at 0
// and grow; a sound that ends or is stopped loses its id for good. Loading is synchronous, so a
// sound is playing as soon as `play` returns; INITIALIZING is never reported. Engine thread only.
class AudioEngine {
public:
    static constexpr int INVALID_AUDIO_ID = -1;
    static constexpr float TIME_UNKNOWN = -1.0f;

    enum class AudioState { UNKNOWN = -1, INITIALIZING = 0, PLAYING = 1, PAUSED = 2 };

    // The id of the new sound, or INVALID_AUDIO_ID (logged) when the file is missing or cannot be
    // played. The profile is ignored.
    static int play(const std::string& file, bool loop = false, float volume = 1.0f,
                    const AudioProfile* profile = nullptr, bool ignoreGlobal = false);

    // Unknown ids are ignored. The recorded volume is updated even when it does not change.
    static void setVolume(int id, float volume, bool ignoreGlobal = false);
    // The recorded volume; 1 for an unknown id.
    static float getVolume(int id);

    // Only once initialised: stores the clamped factor and applies recorded × factor to every sound
    // but `exceptId`. Recorded volumes stay.
    static void setAllVolume(float volume, int exceptId = INVALID_AUDIO_ID);
    // Stores the factor as given; no sound changes now, later plays and set-volume calls use it.
    static void setAllVolumeValue(float volume);
    static float getVolumeAll() { return volumeAll; }

    static void pause(int id);
    static void resume(int id);
    static void stop(int id);
    static void pauseAll();
    static void resumeAll();
    static void stopAll();
    // Playing sounds other than `id` are paused; paused sounds other than `id` resume.
    static void pauseAllExcept(int id);
    static void resumeAllExcept(int id);
    // Only once initialised. An empty list stops everything; otherwise every sound not listed stops.
    static void stopAllExcept(const std::vector<int>& keep);
    // INVALID_AUDIO_ID stops everything.
    static void stopAllExcept(int id);

    // A looping sound switched off plays its current pass to the end.
    static void setLoop(int id, bool loop);

    static AudioState getState(int id);
    // Seconds of one pass of the sound's file, or TIME_UNKNOWN.
    static float getDuration(int id);

    // Loads the file into the backend's cache. The callback (may be empty) runs before the call
    // returns, with false when the file is missing or cannot be decoded.
    static void preload(const std::string& file, const std::function<void(bool)>& callback = nullptr);
    // Stops the file's sounds and drops it from the cache.
    static void uncache(const std::string& file);
    // Stops every sound and empties the cache.
    static void uncacheAll();

    static bool isInitialised();
    // Stops every sound and closes the backend. The next play or preload starts the engine again,
    // with ids from 0.
    static void end();

    // The backend the engine uses from its next start (an initialised engine ends first). Without
    // one the engine makes the SDL2_mixer device backend when it starts (not on Android, where the
    // host has to install one).
    static void setBackend(std::unique_ptr<AudioBackend> backend);
    static AudioBackend* getBackend();

private:
    static bool lazyInit();
    static void pollFinished();
    static float outputVolume(float recorded, bool ignoreGlobal);

    // The global volume factor, 1 until someone sets it.
    static float volumeAll;
};

}  // namespace engine
