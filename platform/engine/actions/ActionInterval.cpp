/*
 * Keeps the clock of timed actions: a step adds up frame time, turns it into progress from 0 to 1
 * and hands that to update.
 */
#include "engine/actions/ActionInterval.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace engine {

bool ActionInterval::initWithDuration(float duration) {
    // Written as a negation so that NaN, which fails every comparison, ends up as 0 just like a
    // negative value.
    if (!(duration >= 0.f)) {
        log("ActionInterval: duration %f is not a length of time; using 0", static_cast<double>(duration));
        duration = 0.f;
    }
    _duration = duration;
    _elapsed = 0.0;
    _firstTick = true;
    return true;
}

ActionInterval* ActionInterval::clone() const {
    return unsupported("clone");
}
ActionInterval* ActionInterval::reverse() const {
    return unsupported("reverse");
}

bool ActionInterval::isDone() const {
    return _elapsed + kTimeEpsilon >= _duration;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.0;
    _firstTick = true;
}

void ActionInterval::step(float dt) {
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0.0;
    } else {
        _elapsed += dt;
    }
    float t;
    // A duration of 0 ends up here, so the division below never sees it. With a duration of 0.5
    // and 0.2 elapsed, t is 0.4.
    if (_elapsed + kTimeEpsilon >= _duration)
        t = 1.f;
    else
        t = std::max(0.f, static_cast<float>(_elapsed / _duration));
    update(t);
}

}  // namespace engine
