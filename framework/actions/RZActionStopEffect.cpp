/*
 * Passes a stored sound id to the effect player's stop when update runs; the target plays no part,
 * and reverse stops the same sound again.
 */
#include "framework/actions/RZActionStopEffect.h"

#include "framework/buttons/RZEffectPlayer.h"

RZActionStopEffect* RZActionStopEffect::create(unsigned soundId) {
    auto* action = new RZActionStopEffect(soundId);
    action->autorelease();
    return action;
}

RZActionStopEffect* RZActionStopEffect::clone() const {
    return create(_soundId);
}

RZActionStopEffect* RZActionStopEffect::reverse() const {
    return create(_soundId);
}

void RZActionStopEffect::update(float) {
    RZEffectPlayer::stop(_soundId);
}
