/*
 * Shifts a node by an offset over time while keeping displacement caused by others.
 * startWithTarget records the base position, and each update asks pathAt for the planned point, so
 * a subclass can replace the path and still keep the carrying.
 */
#include "engine/actions/MoveBy.h"

#include "engine/node/Node.h"

namespace engine {

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* action = new MoveBy();
    action->initWithDuration(duration);
    action->_delta = delta;
    action->autorelease();
    return action;
}

MoveBy* MoveBy::clone() const {
    return create(_duration, _delta);
}
MoveBy* MoveBy::reverse() const {
    return create(_duration, -_delta);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _start = _previous = target->getPosition();
    _carried = Vec2::ZERO;
}

Vec2 MoveBy::pathAt(float t) const {
    return _start + _delta * t;
}

void MoveBy::update(float t) {
    if (!_target) return;
    // Movement by others shows up as the gap to _previous. If this action left the node at (10, 0)
    // and finds it at (10, 5), then (0, 5) joins _carried.
    _carried += _target->getPosition() - _previous;
    Vec2 position = pathAt(t) + _carried;
    _target->setPosition(position);
    _previous = position;
}

}  // namespace engine
