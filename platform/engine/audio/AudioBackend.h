#pragma once

#include <functional>
#include <string>

namespace engine {

// What the audio engine asks of whatever makes (or pretends to make) the sound. The engine owns ids,
// recorded volumes and states; a backend only carries out what it is told, with volumes that are
// already final (0..1). Files are full paths; their bytes come through FileUtils::getDataFromFile so
// that enciphered files play. Engine thread only.
class AudioBackend {
public:
    using FinishHandler = std::function<void(int id)>;

    virtual ~AudioBackend();

    // Opens the output. Called again after shutdown when the engine starts anew.
    virtual bool init() = 0;
    // Why the last init failed, for the engine's one line about it ("" when there is nothing to add).
    virtual std::string initFailure() const { return std::string(); }
    // Stops everything, frees the cache and closes the output.
    virtual void shutdown() = 0;

    // Loads the file into the cache; false (logged) when it cannot be read or decoded.
    virtual bool preload(const std::string& fullPath) = 0;
    // The engine has stopped every sound of the file before it asks.
    virtual void uncache(const std::string& fullPath) = 0;
    virtual void uncacheAll() = 0;

    // Starts sound `id` from the start; false (logged) when the file cannot be loaded or played.
    virtual bool play(int id, const std::string& fullPath, bool loop, float volume) = 0;
    virtual void stop(int id) = 0;
    virtual void pause(int id) = 0;
    virtual void resume(int id) = 0;
    virtual void setVolume(int id, float volume) = 0;
    // Switching looping off lets the current pass play to its end.
    virtual void setLoop(int id, bool loop) = 0;
    // Seconds of one pass of the sound's file, negative when unknown.
    virtual float getDuration(int id) const = 0;

    // Calls `finished` for every sound that has ended by itself since the last call. Stopped sounds
    // are not reported.
    virtual void poll(const FinishHandler& finished) = 0;
};

}  // namespace engine
