/*
 * Reuses the stepping and carrying of MoveBy with an absolute end point, replacing only the path.
 */
#include "engine/actions/MoveTo.h"

namespace engine {

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* action = new MoveTo();
    action->initWithDuration(duration);
    action->_end = position;
    action->autorelease();
    return action;
}

MoveTo* MoveTo::clone() const {
    return create(_duration, _end);
}
MoveTo* MoveTo::reverse() const {
    return unsupported("reverse");
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // _start is known only once MoveBy has recorded the target's position, so the offset has to be
    // derived after that call.
    _delta = _end - _start;
}

Vec2 MoveTo::pathAt(float t) const {
    return _start * (1.f - t) + _end * t;
}

}  // namespace engine
