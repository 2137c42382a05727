#pragma once

#include <functional>
#include <string>

// Where the framework's nodes send their sound effects (button clicks, the stop-effect action).
// Effects go to the sound manager (RZUtils: effects by key, muted as the player chose); a test may
// put a stand-in in its place.
class RZEffectPlayer {
public:
    using PlayFunction = std::function<int(const std::string& key, bool loop, float volume)>;
    using StopFunction = std::function<void(unsigned soundId)>;

    // The id of the effect, -1 when nothing plays (an unknown key).
    static int play(const std::string& key, bool loop, float volume);
    static void stop(unsigned soundId);

    // An empty function puts the sound manager back.
    static void setPlayFunction(PlayFunction play);
    static void setStopFunction(StopFunction stop);

    RZEffectPlayer() = delete;
};
