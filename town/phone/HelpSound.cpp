/*
 * Turns a character and a building into a help-voice key and hands that key to the shared sound
 * object. No state is kept: play, stop and isPlaying each work the key out again, so a voice is
 * found only with arguments that give the same key.
 */
#include "town/phone/HelpSound.h"

#include "core/sound/Common.h"

// The building matters for models 1, 3 and 5 alone: model 3 gives "Boy:help" at building 7 and
// "Boy:help01" at building 8.
std::string HelpSound::keyOf(int model, int building) {
    switch (model) {
        case 1:
            return building == 12 ? "Vampire:help" : "Vampire:help01";
        case 2:
            return "Alien:help";
        case 3:
            return building == 7 ? "Boy:help" : "Boy:help01";
        case 4:
            return "Primitive:help";
        case 5:
            return building == 8 ? "Wolf:help" : "Wolf:help01";
        case 6:
            return "Dragon:help";
        case 7:
            return "Zombie:help";
        case 9:
            return "Pelko:help";
        case 12:
            return "Skull:help";
        case 13:
            return "Bird:help";
        default:
            return "";
    }
}

void HelpSound::play(int model, int building) {
    const std::string key = keyOf(model, building);
    if (!key.empty() && !Common::sound.isPlaying(key)) Common::sound.play(key);
}

void HelpSound::stop(int model, int building) {
    const std::string key = keyOf(model, building);
    if (!key.empty()) Common::sound.stop(key);
}

bool HelpSound::isPlaying(int model, int building) {
    const std::string key = keyOf(model, building);
    return !key.empty() && Common::sound.isPlaying(key);
}
