/*
 * Adds a growing share of an angle to the rotation skews found at the start. Both axes get the
 * same offset but keep separate start values, so a difference between them survives the turn.
 */
#include "engine/actions/RotateBy.h"

#include "engine/node/Node.h"

namespace engine {

RotateBy* RotateBy::create(float duration, float deltaAngle) {
    auto* action = new RotateBy();
    action->initWithDuration(duration);
    action->_delta = deltaAngle;
    action->autorelease();
    return action;
}

RotateBy* RotateBy::clone() const {
    return create(_duration, _delta);
}
RotateBy* RotateBy::reverse() const {
    return create(_duration, -_delta);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _startX = target->getRotationSkewX();
    _startY = target->getRotationSkewY();
}

void RotateBy::update(float t) {
    if (!_target) return;
    const float x = _startX + _delta * t;
    const float y = _startY + _delta * t;
    // Equal skews go through the single rotation setter, and unequal ones must be set separately.
    // Starts of 0 and 30 with a delta of 90 end at 90 and 120.
    if (x == y) {
        _target->setRotation(x);
    } else {
        _target->setRotationSkewX(x);
        _target->setRotationSkewY(y);
    }
}

}  // namespace engine
