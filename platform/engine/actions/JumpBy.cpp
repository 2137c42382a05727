/*
 * Moves a node along a straight line with parabolic hops added to y, computing the position from
 * the start point on each update.
 */
#include "engine/actions/JumpBy.h"

#include <cmath>

#include "engine/node/Node.h"

namespace engine {

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    auto* action = new JumpBy();
    action->initWithDuration(duration);
    action->_delta = delta;
    action->_height = height;
    action->_jumps = jumps;
    action->autorelease();
    return action;
}

JumpBy* JumpBy::clone() const {
    return create(_duration, _delta, _height, _jumps);
}
JumpBy* JumpBy::reverse() const {
    // Only the offset is negated; the height keeps its sign, so the hops still rise on the way
    // back.
    return create(_duration, -_delta, _height, _jumps);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _start = _previous = target->getPosition();
    _carried = Vec2::ZERO;
}

void JumpBy::update(float t) {
    if (!_target) return;
    // Progress through the current hop; 0 at every landing, including the last.
    const float hop = std::fmod(t * _jumps, 1.f);
    // The factor 4 makes the peak equal the height: for a height of 40, hop 0.5 lifts by 40 and
    // hop 0.25 by 30.
    const float lift = _height * 4.f * hop * (1.f - hop);
    // Adds what others moved the node by since the last update.
    _carried += _target->getPosition() - _previous;
    Vec2 position = _start + Vec2(_delta.x * t, _delta.y * t + lift) + _carried;
    _target->setPosition(position);
    _previous = position;
}

}  // namespace engine
