/*
 * Animates the background music volume: startWithTarget records the current volume, and update
 * writes a straight-line blend from it to the target.
 */
#include "core/helpers/GameActionBgMusicVolumeTo.h"

#include "framework/utils/RZUtils.h"

GameActionBgMusicVolumeTo* GameActionBgMusicVolumeTo::create(float duration, float target) {
    auto* action = new GameActionBgMusicVolumeTo();
    if (!action->initWithDuration(duration)) {
        delete action;
        return nullptr;
    }
    action->_target = target;
    action->autorelease();
    return action;
}

GameActionBgMusicVolumeTo* GameActionBgMusicVolumeTo::clone() const {
    return create(getDuration(), _target);
}

void GameActionBgMusicVolumeTo::startWithTarget(engine::Node* target) {
    engine::ActionInterval::startWithTarget(target);
    if (target) _start = RZUtils::getBackgroundMusicVolume();
}

void GameActionBgMusicVolumeTo::update(float t) {
    // With a start of 0.2, a target of 1.0 and t at 0.5, this sets 0.6.
    RZUtils::setBackgroundMusicVolume(_start + (_target - _start) * t);
}
