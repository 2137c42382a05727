#pragma once

#include <string>

// The help voices of the customers waiting at broken buildings: one sound key per character, some
// with another key at one building of their own. The phone's mail replays them; the town map's
// static help-voice calls can forward here.
class HelpSound {
public:
    HelpSound() = delete;
    // The key for character `model` at building `building`; "" for a character without a voice.
    static std::string keyOf(int model, int building);
    // Plays the key unless it is already playing.
    static void play(int model, int building);
    static void stop(int model, int building);
    // False for a character without a voice.
    static bool isPlaying(int model, int building);
};
