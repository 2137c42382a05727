/*
 * Sends effect calls to a replacement function when one is set, otherwise to RZUtils. Each
 * replacement lives in a function-local static built on first use, so it can be set even during
 * static initialisation; play and stop are replaced independently.
 */
#include "framework/buttons/RZEffectPlayer.h"

#include "framework/utils/RZUtils.h"

namespace {

RZEffectPlayer::PlayFunction& playFunction() {
    static RZEffectPlayer::PlayFunction f;
    return f;
}

RZEffectPlayer::StopFunction& stopFunction() {
    static RZEffectPlayer::StopFunction f;
    return f;
}

}  // namespace

int RZEffectPlayer::play(const std::string& key, bool loop, float volume) {
    if (playFunction()) return playFunction()(key, loop, volume);
    return RZUtils::playEffect(key, loop, volume);
}

void RZEffectPlayer::stop(unsigned soundId) {
    if (stopFunction())
        stopFunction()(soundId);
    else
        RZUtils::stopEffect(static_cast<int>(soundId));
}

void RZEffectPlayer::setPlayFunction(PlayFunction play) {
    playFunction() = std::move(play);
}

void RZEffectPlayer::setStopFunction(StopFunction stop) {
    stopFunction() = std::move(stop);
}
