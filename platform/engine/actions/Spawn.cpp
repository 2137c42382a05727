/*
 * Drives several retained actions from one clock. The longest part sets the duration; each update
 * converts overall progress to time and gives every unfinished part its own share. _finished has
 * one flag per part, which keeps a shorter part from being updated or stopped again after its end.
 * Reversal pads shorter parts with a delay so that the timeline is mirrored as a whole.
 */
#include "engine/actions/Spawn.h"

#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"

namespace engine {

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* spawn = new Spawn();
    if (!spawn->initWithActions(actions)) {
        delete spawn;
        return nullptr;
    }
    spawn->autorelease();
    return spawn;
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    return create(std::vector<FiniteTimeAction*>{one, two});
}

bool Spawn::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
    if (actions.empty()) {
        log("Spawn: no actions");
        return false;
    }
    // Checking comes before retaining, so a failed spawn holds no references when it is deleted.
    for (FiniteTimeAction* action : actions) {
        if (!action) {
            log("Spawn: a null action in the list");
            return false;
        }
    }
    _total = 0.0;
    for (FiniteTimeAction* action : actions) {
        action->retain();
        _actions.push_back(action);
        _total = std::max(_total, static_cast<double>(action->getDuration()));
    }
    // The flags must match _actions in size, because start, stop and update index both with the
    // same i.
    _finished.assign(_actions.size(), 0);
    return initWithDuration(static_cast<float>(_total));
}

Spawn::~Spawn() {
    for (FiniteTimeAction* action : _actions) action->release();
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(_actions.size());
    for (FiniteTimeAction* action : _actions) {
        FiniteTimeAction* copy = action->clone();
        if (!copy) return nullptr;
        copies.push_back(copy);
    }
    return create(copies);
}

Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    reversed.reserve(_actions.size());
    for (FiniteTimeAction* action : _actions) {
        FiniteTimeAction* back = action->reverse();
        if (!back) return nullptr;
        // With parts of 3 and 1 seconds, the short one rests for the last 2 seconds going forward,
        // so reversed it waits 2 seconds and then plays.
        const float wait = _duration - action->getDuration();
        if (wait > 0.f) back = Sequence::create(DelayTime::create(wait), back, nullptr);
        reversed.push_back(back);
    }
    return create(reversed);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (size_t i = 0; i < _actions.size(); ++i) {
        _finished[i] = 0;
        _actions[i]->startWithTarget(target);
    }
}

void Spawn::stop() {
    for (size_t i = 0; i < _actions.size(); ++i) {
        // Parts that ended earlier were already stopped in update, and the flag prevents a second
        // stop.
        if (!_finished[i]) _actions[i]->stop();
        _finished[i] = 1;
    }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    const double now = static_cast<double>(t) * _total;
    const unsigned id = runId();
    for (size_t i = 0; i < _actions.size(); ++i) {
        if (_finished[i]) continue;
        FiniteTimeAction* part = _actions[i];
        const double length = part->getDuration();
        // A part shorter than the whole is closed as soon as its time is up, and one of no length
        // on the first update. Parts as long as the whole stay open, so an ease going past 1 still
        // reaches them.
        if (length <= 0.0 || (length < _total && now + kTimeEpsilon >= length)) {
            part->update(1.f);
            // A part's update can end or restart the spawn. After that the flags describe another
            // run, so the loop leaves without touching them.
            if (runId() != id) return;
            part->stop();
            _finished[i] = 1;
            continue;
        }
        // The longest part takes t unchanged, avoiding a round trip through time. For a total of
        // 4, a part of length 2 gets local progress 0.5 at t = 0.25.
        part->update(length == _total ? t : static_cast<float>(now / length));
        if (runId() != id) return;
    }
}

}  // namespace engine
