#pragma once

#include <string>

// The sound controller's record of one sound key: what its last play asked for and where that
// play stands. A new record is "made, never started".
struct ConParam {
    enum State {
        kMade = 0,     // made by a preload, never started
        kWaiting = 1,  // waiting for its delay
        kTimed = 2,    // playing, stopped by the controller when its duration runs out
        kDone = 3,     // untimed or done: whether it still sounds is the sound manager's answer
    };

    int id = -1;                // audio id of the key's last effect
    float duration = 0.0f;      // seconds of a timed play still to go
    float delay = 0.0f;         // seconds of a delayed play still to wait
    std::string file = "none";  // effect key (base name) of the picked file
    bool paused = false;
    bool loop = true;
    int state = kMade;
    float volume = 1.0f;
};
