/*
 * Assigns a stored position to the target when updated, ignoring the progress value because there
 * is no path in between.
 */
#include "engine/actions/Place.h"

#include "engine/node/Node.h"

namespace engine {

Place* Place::create(const Vec2& position) {
    auto* action = new Place();
    action->_position = position;
    action->autorelease();
    return action;
}

Place* Place::clone() const {
    return create(_position);
}

void Place::update(float) {
    if (_target) _target->setPosition(_position);
}

}  // namespace engine
