/*
 * Moves a node along a cubic Bezier curve computed afresh from the progress on each update, adding
 * whatever other code has moved the node in the meantime.
 */
#include "engine/actions/BezierTo.h"

#include "engine/node/Node.h"

namespace engine {

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    auto* action = new BezierTo();
    action->initWithDuration(duration);
    action->_config = config;
    action->autorelease();
    return action;
}

BezierTo* BezierTo::clone() const {
    return create(_duration, _config);
}

void BezierTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _start = _previous = target->getPosition();
    _carried = Vec2::ZERO;
}

void BezierTo::update(float t) {
    if (!_target) return;
    const float u = 1.f - t;
    // The four weights add up to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
    const Vec2 point = _start * (u * u * u) + _config.controlPoint1 * (3.f * u * u * t) +
                       _config.controlPoint2 * (3.f * u * t * t) + _config.endPosition * (t * t * t);
    // Movement since the last update came from elsewhere; a push of 5 shifts the rest of the path
    // by 5, end point included.
    _carried += _target->getPosition() - _previous;
    Vec2 position = point + _carried;
    _target->setPosition(position);
    _previous = position;
}

}  // namespace engine
