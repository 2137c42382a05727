#include "framework/buttons/RZEffectPlayer.h"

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

unsigned RZEffectPlayer::play(const std::string& file, bool loop, float volume) {
    return playFunction() ? playFunction()(file, loop, volume) : 0u;
}

void RZEffectPlayer::stop(unsigned soundId) {
    if (stopFunction()) stopFunction()(soundId);
}

void RZEffectPlayer::setPlayFunction(PlayFunction play) { playFunction() = std::move(play); }

void RZEffectPlayer::setStopFunction(StopFunction stop) { stopFunction() = std::move(stop); }
