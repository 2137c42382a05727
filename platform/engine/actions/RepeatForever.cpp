/*
 * Loops a retained inner action by driving its step directly instead of mapping progress. When the
 * inner action is done, step restarts it on the same target and passes on the unused time. The
 * inner action's own elapsed time and duration therefore set the rhythm.
 */
#include "engine/actions/RepeatForever.h"

#include "engine/base/Log.h"

namespace engine {

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) {
        log("RepeatForever: null action");
        return nullptr;
    }
    auto* repeat = new RepeatForever();
    repeat->_inner = action;
    action->retain();
    // The zero duration does not end the action, since isDone is overridden to return false.
    repeat->initWithDuration(0.f);
    repeat->autorelease();
    return repeat;
}

RepeatForever::~RepeatForever() {
    if (_inner) _inner->release();
}

RepeatForever* RepeatForever::clone() const {
    ActionInterval* copy = _inner->clone();
    return copy ? create(copy) : nullptr;
}

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* back = _inner->reverse();
    return back ? create(back) : nullptr;
}

bool RepeatForever::isDone() const {
    return false;
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void RepeatForever::stop() {
    _inner->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    const unsigned id = runId();
    _inner->step(dt);
    // The run id is compared first: if the inner step ended or replaced this run, restarting the
    // inner action would interfere with that.
    if (runId() != id || !_inner->isDone()) return;
    // The excess must be read before the restart begins a new cycle. An inner action of length 1
    // that has reached 1.25 leaves 0.25 for the next one.
    const double over = static_cast<double>(_inner->getElapsed()) - _inner->getDuration();
    _inner->stop();
    _inner->startWithTarget(_target);
    // An inner action of no length runs once a frame, on the next step.
    if (_inner->getDuration() <= 0.f) return;
    _inner->step(0.f);
    if (runId() != id) return;
    if (over > kTimeEpsilon) _inner->step(static_cast<float>(over));
}

void RepeatForever::update(float t) {
    _inner->update(t);
}

}  // namespace engine
