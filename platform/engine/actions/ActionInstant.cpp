/*
 * Turns one step into a single update at full progress, whatever the frame time.
 */
#include "engine/actions/ActionInstant.h"

namespace engine {

ActionInstant* ActionInstant::clone() const {
    return unsupported("clone");
}
ActionInstant* ActionInstant::reverse() const {
    return unsupported("reverse");
}

bool ActionInstant::isDone() const {
    return true;
}

void ActionInstant::step(float) {
    update(1.f);
}

}  // namespace engine
