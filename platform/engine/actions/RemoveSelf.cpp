/*
 * Detaches the target from its parent when updated, passing on the cleanup choice made at
 * creation, which clones keep.
 */
#include "engine/actions/RemoveSelf.h"

#include "engine/node/Node.h"

namespace engine {

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* action = new RemoveSelf();
    action->_cleanup = cleanup;
    action->autorelease();
    return action;
}

RemoveSelf* RemoveSelf::clone() const {
    return create(_cleanup);
}

void RemoveSelf::update(float) {
    if (_target) _target->removeFromParentAndCleanup(_cleanup);
}

}  // namespace engine
