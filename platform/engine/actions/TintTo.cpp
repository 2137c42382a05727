/*
 * Interpolates the three colour channels separately between the colour read at the start and a
 * stored one. Each update computes from these two end points, so rounding does not build up from
 * frame to frame.
 */
#include "engine/actions/TintTo.h"

#include <algorithm>
#include <cmath>

#include "engine/node/Node.h"

namespace engine {

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    return create(duration, Color3B(red, green, blue));
}

TintTo* TintTo::create(float duration, const Color3B& color) {
    auto* action = new TintTo();
    action->initWithDuration(duration);
    action->_to = color;
    action->autorelease();
    return action;
}

TintTo* TintTo::clone() const {
    return create(_duration, _to);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _from = target->getColor();
}

namespace {
uint8_t channel(uint8_t from, uint8_t to, float t) {
    // The subtraction is done in float, so a falling channel gives a negative difference. From 0
    // to 255 at t = 0.5 the value 127.5 rounds to 128.
    const float value = std::round(from + (static_cast<float>(to) - from) * t);
    // An ease can push t outside 0 to 1. From 200 to 250 at t = 1.2 gives 260, which must be
    // clamped before the cast, as it does not fit in a uint8_t.
    return static_cast<uint8_t>(std::min(255.f, std::max(0.f, value)));
}
}  // namespace

void TintTo::update(float t) {
    if (!_target) return;
    _target->setColor(
        Color3B(channel(_from.r, _to.r, t), channel(_from.g, _to.g, t), channel(_from.b, _to.b, t)));
}

}  // namespace engine
