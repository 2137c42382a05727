/*
 * Blends the skew on each axis from the value captured at the start to a stored end value. The two
 * weights add up to 1, and the start's weight is zero at t = 1, so the end values are reached
 * without rounding error.
 */
#include "engine/actions/SkewTo.h"

#include "engine/node/Node.h"

namespace engine {

SkewTo* SkewTo::create(float duration, float skewX, float skewY) {
    auto* action = new SkewTo();
    action->initWithDuration(duration);
    action->_endX = skewX;
    action->_endY = skewY;
    action->autorelease();
    return action;
}

SkewTo* SkewTo::clone() const {
    return create(_duration, _endX, _endY);
}

void SkewTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _startX = target->getSkewX();
    _startY = target->getSkewY();
}

void SkewTo::update(float t) {
    if (!_target) return;
    _target->setSkewX(_startX * (1.f - t) + _endX * t);
    _target->setSkewY(_startY * (1.f - t) + _endY * t);
}

}  // namespace engine
