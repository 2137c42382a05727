/*
 * Plays a list of retained actions on one timeline. initWithActions lays out the start times, and
 * update turns overall progress into a time, then closes passed parts and feeds the current one.
 * Parts are started from update rather than from startWithTarget, so each sees the target as its
 * predecessor left it. _index and _partRunning carry the place between updates and tell stop which
 * part is still open.
 */
#include "engine/actions/Sequence.h"

#include <cmath>

#include "engine/base/Log.h"

namespace engine {

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* sequence = new Sequence();
    if (!sequence->initWithActions(actions)) {
        delete sequence;
        return nullptr;
    }
    sequence->autorelease();
    return sequence;
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    return create(std::vector<FiniteTimeAction*>{one, two});
}

bool Sequence::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
    if (actions.empty()) {
        log("Sequence: no actions");
        return false;
    }
    // The whole list is checked before anything is retained, so a rejected sequence can be deleted
    // with no references to give back.
    for (FiniteTimeAction* action : actions) {
        if (!action) {
            log("Sequence: a null action in the list");
            return false;
        }
    }
    _total = 0.0;
    for (FiniteTimeAction* action : actions) {
        action->retain();
        _actions.push_back(action);
        // Each part starts at the sum of the lengths before it: lengths 1, 0 and 2 give starts 0,
        // 1 and 1, with a total of 3. The sum is kept in double to limit rounding over long lists.
        _starts.push_back(_total);
        _total += action->getDuration();
    }
    return initWithDuration(static_cast<float>(_total));
}

Sequence::~Sequence() {
    for (FiniteTimeAction* action : _actions) action->release();
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(_actions.size());
    for (FiniteTimeAction* action : _actions) {
        FiniteTimeAction* copy = action->clone();
        // One part that cannot be copied fails the whole copy, since leaving it out would change
        // the timeline.
        if (!copy) return nullptr;
        copies.push_back(copy);
    }
    return create(copies);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    reversed.reserve(_actions.size());
    for (auto it = _actions.rbegin(); it != _actions.rend(); ++it) {
        FiniteTimeAction* action = (*it)->reverse();
        if (!action) return nullptr;
        reversed.push_back(action);
    }
    return create(reversed);
}

void Sequence::startWithTarget(Node* target) {
    // A restart during a part must stop that part before _index goes back to 0, or it would be
    // left started.
    if (_partRunning && _index < _actions.size()) _actions[_index]->stop();
    ActionInterval::startWithTarget(target);
    _index = 0;
    _partRunning = false;
}

void Sequence::stop() {
    // Only the open part needs stopping: earlier ones were stopped when they finished, and later
    // ones have not been started.
    if (_partRunning && _index < _actions.size()) _actions[_index]->stop();
    _partRunning = false;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    // With lengths 1, 0 and 2, t = 0.5 gives now = 1.5. One call finishes the first two parts and
    // gives the third local progress (1.5 - 1) / 2 = 0.25.
    const double now = static_cast<double>(t) * _total;
    const unsigned id = runId();
    const size_t count = _actions.size();
    while (_index < count) {
        FiniteTimeAction* part = _actions[_index];
        if (!_partRunning) {
            part->startWithTarget(_target);
            _partRunning = true;
        }
        const double start = _starts[_index];
        const double length = part->getDuration();
        const double end = start + length;
        const bool last = _index + 1 == count;
        // The last part stays open so that an ease overshooting t = 1 still reaches it; it is
        // stopped with the sequence.
        if (length <= 0.0 || (!last && now + kTimeEpsilon >= end)) {
            part->update(1.f);
            // The part's update may have stopped or restarted this sequence. Its index and flag
            // then belong to another state, so they must not be advanced here.
            if (runId() != id) return;
            part->stop();
            _partRunning = false;
            ++_index;
            continue;
        }
        float local = static_cast<float>((now - start) / length);
        // Times within the tolerance of a boundary snap to exactly 0 or 1, so division rounding
        // does not leave a part just short of its end.
        if (std::fabs(now - start) <= kTimeEpsilon) local = 0.f;
        if (std::fabs(now - end) <= kTimeEpsilon) local = 1.f;
        part->update(local);
        return;
    }
}

}  // namespace engine
