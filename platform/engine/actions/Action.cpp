/*
 * Supplies the defaults for actions: target bookkeeping, a run counter, steps that do nothing, and
 * copies that are refused with a log line.
 */
#include "engine/actions/Action.h"

#include <cstddef>

#include "engine/base/Log.h"

namespace engine {

Action::~Action() = default;

std::nullptr_t Action::unsupported(const char* operation) {
    log("Assert failed: this action does not support %s", operation);
    return nullptr;
}

Action* Action::clone() const {
    return unsupported("clone");
}
Action* Action::reverse() const {
    return unsupported("reverse");
}

bool Action::isDone() const {
    return true;
}

void Action::startWithTarget(Node* target) {
    _originalTarget = _target = target;
    // Counting starts as well as stops lets a composite notice a restart on the same node, where
    // _target alone would look unchanged.
    ++_runId;
}

void Action::stop() {
    _target = nullptr;
    ++_runId;
}

void Action::step(float) {}
void Action::update(float) {}

}  // namespace engine
