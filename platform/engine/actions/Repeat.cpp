/*
 * Maps one overall progress value onto consecutive runs of a single retained inner action. update
 * converts progress to time, closes each cycle that time has passed and hands the current cycle
 * its local progress. _cycle and _innerRunning persist between updates, so each start of the inner
 * action is paired with one stop.
 */
#include "engine/actions/Repeat.h"

#include <cmath>

#include "engine/base/Log.h"

namespace engine {

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    if (!action) {
        log("Repeat: null action");
        return nullptr;
    }
    auto* repeat = new Repeat();
    repeat->_inner = action;
    action->retain();
    repeat->_times = times;
    repeat->initWithDuration(static_cast<float>(static_cast<double>(action->getDuration()) * times));
    repeat->autorelease();
    return repeat;
}

Repeat::~Repeat() {
    if (_inner) _inner->release();
}

Repeat* Repeat::clone() const {
    FiniteTimeAction* copy = _inner->clone();
    return copy ? create(copy, _times) : nullptr;
}

Repeat* Repeat::reverse() const {
    FiniteTimeAction* back = _inner->reverse();
    return back ? create(back, _times) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    // Restarting in mid-cycle must end the open inner run first, because the flag that remembers
    // it is cleared below.
    if (_innerRunning) _inner->stop();
    ActionInterval::startWithTarget(target);
    _cycle = 0;
    _innerRunning = false;
    if (_times > 0) {
        _inner->startWithTarget(target);
        _innerRunning = true;
    }
}

void Repeat::stop() {
    if (_innerRunning) _inner->stop();
    _innerRunning = false;
    ActionInterval::stop();
}

void Repeat::update(float t) {
    const double length = _inner->getDuration();
    // For an inner length of 2 and 3 times, t = 0.75 gives now = 4.5: cycles 0 and 1 are finished,
    // and cycle 2 starts at 4 and gets local 0.25.
    const double now = static_cast<double>(t) * length * _times;
    const unsigned id = runId();
    while (_cycle < _times) {
        if (!_innerRunning) {
            _inner->startWithTarget(_target);
            _innerRunning = true;
        }
        // The last cycle of an inner action with length is not closed here, so progress beyond 1
        // from an ease still reaches it; stop() ends it.
        const bool last = _cycle + 1 == _times;
        const double start = length * _cycle;
        const double end = start + length;
        if (length <= 0.0 || (!last && now + kTimeEpsilon >= end)) {
            _inner->update(1.f);
            // The inner update may have ended or restarted this run. A changed run id means _cycle
            // and _innerRunning no longer belong to this loop.
            if (runId() != id) return;
            _inner->stop();
            _innerRunning = false;
            ++_cycle;
            continue;
        }
        float local = static_cast<float>((now - start) / length);
        if (std::fabs(now - start) <= kTimeEpsilon) local = 0.f;
        if (std::fabs(now - end) <= kTimeEpsilon) local = 1.f;
        _inner->update(local);
        return;
    }
}

}  // namespace engine
