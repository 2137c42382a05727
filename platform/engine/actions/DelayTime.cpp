/*
 * A timed action with an empty update, so that only its duration has an effect.
 */
#include "engine/actions/DelayTime.h"

#include <typeinfo>

namespace engine {

DelayTime* DelayTime::create(float duration) {
    auto* action = new DelayTime();
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}

DelayTime* DelayTime::clone() const {
    // typeid sees the object's real class, so a subclass that inherits this method is turned away
    // here.
    if (typeid(*this) != typeid(DelayTime)) return unsupported("clone");
    return create(_duration);
}

DelayTime* DelayTime::reverse() const {
    if (typeid(*this) != typeid(DelayTime)) return unsupported("reverse");
    return create(_duration);
}

void DelayTime::update(float) {}

}  // namespace engine
