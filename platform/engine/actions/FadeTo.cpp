/*
 * Fades a node's opacity in a straight line between the value read at the start and the stored
 * goal; clones take only the goal and read their own start value.
 */
#include "engine/actions/FadeTo.h"

#include <algorithm>
#include <cmath>

#include "engine/node/Node.h"

namespace engine {

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* action = new FadeTo();
    action->initWithOpacity(duration, opacity);
    action->autorelease();
    return action;
}

bool FadeTo::initWithOpacity(float duration, uint8_t opacity) {
    _to = opacity;
    return initWithDuration(duration);
}

FadeTo* FadeTo::clone() const {
    return create(_duration, _to);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _from = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!_target) return;
    // From 255 to 0 at t = 0.5 this is 127.5, which rounds to 128.
    const float value = std::round(_from + (static_cast<float>(_to) - _from) * t);
    // Clamped before the cast, because converting an out-of-range float to uint8_t is undefined.
    _target->setOpacity(static_cast<uint8_t>(std::min(255.f, std::max(0.f, value))));
}

}  // namespace engine
