/*
 * Wraps an inner action and forwards start, stop and progress to it, while the timing comes from
 * the ease's own clock.
 */
#include "engine/actions/ActionEase.h"

#include "engine/base/Log.h"

namespace engine {

ActionEase::~ActionEase() {
    if (_inner) _inner->release();
}

bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) {
        log("ActionEase: null inner action");
        return false;
    }
    setRetained(_inner, action);
    // The duration is copied here; a later change to the inner action's does not reach the ease.
    return initWithDuration(action->getDuration());
}

ActionEase* ActionEase::clone() const {
    return unsupported("clone");
}
ActionEase* ActionEase::reverse() const {
    return unsupported("reverse");
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void ActionEase::stop() {
    _inner->stop();
    ActionInterval::stop();
}

// Passes t on unbent; a curve needs an override.
void ActionEase::update(float t) {
    _inner->update(t);
}

}  // namespace engine
