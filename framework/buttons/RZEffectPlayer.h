#pragma once

#include <functional>
#include <string>

// Where the framework's nodes send their sound effects (button clicks, the stop-effect action).
// Until a player is installed effects go nowhere; the sound manager installs itself here.
class RZEffectPlayer {
public:
    using PlayFunction = std::function<unsigned(const std::string& file, bool loop, float volume)>;
    using StopFunction = std::function<void(unsigned soundId)>;

    // The id of the effect, or 0 when none is installed.
    static unsigned play(const std::string& file, bool loop, float volume);
    static void stop(unsigned soundId);

    // An empty function uninstalls.
    static void setPlayFunction(PlayFunction play);
    static void setStopFunction(StopFunction stop);

    RZEffectPlayer() = delete;
};
