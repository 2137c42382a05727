/*
 * Turns both rotation skews to one angle, each by its own shortest way. startWithTarget stores the
 * signed turns, and update counts back from the final angle by the part of the turn still to go.
 */
#include "engine/actions/RotateTo.h"

#include <cmath>

#include "engine/node/Node.h"

namespace engine {

RotateTo* RotateTo::create(float duration, float angle) {
    auto* action = new RotateTo();
    action->initWithDuration(duration);
    action->_angle = angle;
    action->autorelease();
    return action;
}

RotateTo* RotateTo::clone() const {
    return create(_duration, _angle);
}

float RotateTo::shortestTurn(float from, float to) {
    // fmod keeps the sign of the difference and leaves it between -360 and 360, so one correction
    // is enough. From 370 to 90 gives -280, which becomes 80; a half turn either way becomes +180.
    float turn = std::fmod(to - from, 360.f);
    if (turn > 180.f) turn -= 360.f;
    if (turn <= -180.f) turn += 360.f;
    return turn;
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _turnX = shortestTurn(target->getRotationSkewX(), _angle);
    _turnY = shortestTurn(target->getRotationSkewY(), _angle);
}

void RotateTo::update(float t) {
    if (!_target) return;
    // Working back from the end makes the remainder zero at t = 1. From 10 to 350 the turn is -20,
    // so the values run from 370 down to 350.
    const float x = _angle - _turnX * (1.f - t);
    const float y = _angle - _turnY * (1.f - t);
    // Through setRotation when the skews agree, so nodes that watch their rotation see it.
    if (x == y) {
        _target->setRotation(x);
    } else {
        _target->setRotationSkewX(x);
        _target->setRotationSkewY(y);
    }
}

}  // namespace engine
