/*
 * Keeps callbacks per target and calls them as ticks pass. Two flat lists own the timers and
 * update entries and set the calling order, while a map from target to entry serves lookup,
 * pausing and removal. Removing something marks it dead and unlinks it from its target at once;
 * the object is deleted later, outside the calling loops, so a callback can remove itself or
 * others. Functions from other threads wait in a queue that is swapped out under its mutex and run
 * without it.
 */
#include "engine/director/Scheduler.h"

#include <algorithm>
#include <iterator>

#include "engine/base/Log.h"

namespace engine {

namespace {
// Frame times add up in floating point; 60 steps of 1/60 must reach 1 s, not 0.99999.
constexpr double kTimeSlack = 1e-5;
}  // namespace

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    for (Timer* timer : _timers) delete timer;
    for (UpdateEntry* update : _updates) delete update;
}

// Timers and update entries keep the address of the returned entry. An unordered_map does not move
// its elements when it grows, so the address holds until the entry is erased.
Scheduler::TargetEntry& Scheduler::entryFor(const Ref* target, bool pausedIfNew) {
    auto inserted = _targets.try_emplace(target);
    if (inserted.second) inserted.first->second.paused = pausedIfNew;
    return inserted.first->second;
}

Scheduler::TargetEntry* Scheduler::findEntry(const Ref* target) {
    auto it = _targets.find(target);
    return it == _targets.end() ? nullptr : &it->second;
}

const Scheduler::TargetEntry* Scheduler::findEntry(const Ref* target) const {
    auto it = _targets.find(target);
    return it == _targets.end() ? nullptr : &it->second;
}

Scheduler::Timer* Scheduler::findTimer(const TargetEntry& entry, const std::string& key) const {
    for (Timer* timer : entry.timers)
        if (!timer->selector && timer->key == key) return timer;
    return nullptr;
}

Scheduler::Timer* Scheduler::findTimer(const TargetEntry& entry, SEL_SCHEDULE selector) const {
    for (Timer* timer : entry.timers)
        if (timer->selector && timer->selector == selector) return timer;
    return nullptr;
}

Scheduler::Timer* Scheduler::addTimer(const Ref* target, TargetEntry& entry, float interval,
                                      unsigned int repeat, float delay) {
    Timer* timer = new Timer();
    timer->owner = &entry;
    timer->target = target;
    timer->interval = std::max(0.f, interval);
    timer->delay = std::max(0.f, delay);
    timer->useDelay = delay > 0.f;
    timer->repeat = repeat;
    // Ticks are numbered from 1; whatever is added now waits for the next one, even mid-tick.
    timer->firstTick = _tick + 1;
    entry.timers.push_back(timer);
    _timers.push_back(timer);
    return timer;
}

void Scheduler::schedule(const SchedulerFunc& callback, Ref* target, float interval, unsigned int repeat,
                         float delay, bool paused, const std::string& key) {
    if (!callback || !target) {
        log("Scheduler::schedule: timer \"%s\" needs a callback and a target", key.c_str());
        return;
    }
    TargetEntry& entry = entryFor(target, paused);
    if (Timer* existing = findTimer(entry, key)) {
        existing->interval = std::max(0.f, interval);
        return;
    }
    Timer* timer = addTimer(target, entry, interval, repeat, delay);
    timer->key = key;
    timer->callback = callback;
}

void Scheduler::schedule(const SchedulerFunc& callback, Ref* target, float interval, bool paused,
                         const std::string& key) {
    schedule(callback, target, interval, REPEAT_FOREVER, 0.f, paused, key);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                         bool paused) {
    if (!selector || !target) {
        log("Scheduler::schedule: a method timer needs a method and a target");
        return;
    }
    TargetEntry& entry = entryFor(target, paused);
    if (Timer* existing = findTimer(entry, selector)) {
        existing->interval = std::max(0.f, interval);
        return;
    }
    Timer* timer = addTimer(target, entry, interval, repeat, delay);
    timer->selector = selector;
    timer->callback = [target, selector](float dt) { (target->*selector)(dt); };
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused) {
    schedule(selector, target, interval, REPEAT_FOREVER, 0.f, paused);
}

void Scheduler::killTimer(Timer* timer) {
    if (timer->dead) return;
    timer->dead = true;
    auto& list = timer->owner->timers;
    // A timer that is not dead is still in its owner's list, so the find succeeds. _timers keeps
    // the pointer for now, which leaves the indices of the loop in update steady.
    list.erase(std::find(list.begin(), list.end(), timer));
    // The object itself stays until the next collection: it may be the one whose callback is running.
    _garbage = true;
}

void Scheduler::killUpdate(UpdateEntry* update) {
    if (update->dead) return;
    update->dead = true;
    update->owner->update = nullptr;
    _garbage = true;
}

// Erasing the entry also forgets its paused flag, so the next schedule call for the target sets it
// afresh from its own argument. Callers must not use the entry afterwards.
void Scheduler::dropEntryIfEmpty(const Ref* target) {
    auto it = _targets.find(target);
    if (it != _targets.end() && it->second.timers.empty() && !it->second.update) _targets.erase(it);
}

void Scheduler::unschedule(const std::string& key, const Ref* target) {
    TargetEntry* entry = findEntry(target);
    if (!entry) return;
    if (Timer* timer = findTimer(*entry, key)) {
        killTimer(timer);
        dropEntryIfEmpty(target);
    }
}

void Scheduler::unschedule(SEL_SCHEDULE selector, const Ref* target) {
    TargetEntry* entry = findEntry(target);
    if (!entry || !selector) return;
    if (Timer* timer = findTimer(*entry, selector)) {
        killTimer(timer);
        dropEntryIfEmpty(target);
    }
}

bool Scheduler::isScheduled(const std::string& key, const Ref* target) const {
    const TargetEntry* entry = findEntry(target);
    return entry && findTimer(*entry, key);
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, const Ref* target) const {
    const TargetEntry* entry = findEntry(target);
    return entry && selector && findTimer(*entry, selector);
}

void Scheduler::scheduleUpdateFunction(const SchedulerFunc& callback, Ref* target, int priority,
                                       bool paused) {
    if (!callback || !target) {
        log("Scheduler::scheduleUpdate: needs a callback and a target");
        return;
    }
    TargetEntry& entry = entryFor(target, paused);
    if (entry.update) return;
    UpdateEntry* update = new UpdateEntry();
    update->owner = &entry;
    update->callback = callback;
    update->priority = priority;
    update->firstTick = _tick + 1;
    entry.update = update;
    // After every live or dead entry of the same priority: equal priorities run in order of scheduling.
    auto at = std::upper_bound(_updates.begin(), _updates.end(), priority,
                               [](int p, const UpdateEntry* e) { return p < e->priority; });
    // With priorities -1, 0, 0, 5 in the list, a new 0 goes in just before the 5.
    _updates.insert(at, update);
}

void Scheduler::unscheduleUpdate(const Ref* target) {
    TargetEntry* entry = findEntry(target);
    if (!entry || !entry->update) return;
    killUpdate(entry->update);
    dropEntryIfEmpty(target);
}

bool Scheduler::isUpdateScheduled(const Ref* target) const {
    const TargetEntry* entry = findEntry(target);
    return entry && entry->update;
}

void Scheduler::unscheduleAllForTarget(const Ref* target) {
    auto it = _targets.find(target);
    if (it == _targets.end()) return;
    TargetEntry& entry = it->second;
    while (!entry.timers.empty()) killTimer(entry.timers.back());
    if (entry.update) killUpdate(entry.update);
    _targets.erase(it);
}

// An entry with a system update stays, with its timer list emptied. The killed objects are deleted
// at once, or at the end of the tick when a callback calls this, because the running loop still
// holds pointers to them.
void Scheduler::unscheduleAll() {
    for (Timer* timer : _timers) timer->dead = true;
    for (auto it = _targets.begin(); it != _targets.end();) {
        TargetEntry& entry = it->second;
        entry.timers.clear();
        if (entry.update && entry.update->priority != PRIORITY_SYSTEM) {
            entry.update->dead = true;
            entry.update = nullptr;
        }
        it = entry.update ? std::next(it) : _targets.erase(it);
    }
    _garbage = true;
    if (!_inTick) collectGarbage();
}

// Has no effect on a target with nothing scheduled, and is not remembered for later.
void Scheduler::pauseTarget(const Ref* target) {
    if (TargetEntry* entry = findEntry(target)) entry->paused = true;
}

void Scheduler::resumeTarget(const Ref* target) {
    if (TargetEntry* entry = findEntry(target)) entry->paused = false;
}

bool Scheduler::isTargetPaused(const Ref* target) const {
    const TargetEntry* entry = findEntry(target);
    return entry && entry->paused;
}

void Scheduler::collectGarbage() {
    _garbage = false;
    // remove_if applies the predicate exactly once to each element, so each dead object is deleted
    // once. The leftover tail is then erased without following its pointers.
    auto timersEnd = std::remove_if(_timers.begin(), _timers.end(), [](Timer* timer) {
        if (!timer->dead) return false;
        delete timer;
        return true;
    });
    _timers.erase(timersEnd, _timers.end());
    auto updatesEnd = std::remove_if(_updates.begin(), _updates.end(), [](UpdateEntry* update) {
        if (!update->dead) return false;
        delete update;
        return true;
    });
    _updates.erase(updatesEnd, _updates.end());
}

void Scheduler::fire(Timer& timer, double dt) {
    timer.elapsed += dt;
    timer.sinceFire += dt;
    if (timer.useDelay) {
        if (timer.elapsed + kTimeSlack < timer.delay) return;
        timer.elapsed -= timer.delay;
        timer.useDelay = false;
    } else {
        if (timer.elapsed + kTimeSlack < timer.interval) return;
        timer.elapsed -= timer.interval;
    }
    // At most one fire per tick: time owed beyond one interval is dropped instead of owed forever.
    if (timer.elapsed + kTimeSlack >= timer.interval) timer.elapsed = 0.0;
    // The slack lets a timer fire a hair early, which can leave elapsed slightly below zero.
    if (timer.elapsed < 0.0) timer.elapsed = 0.0;

    // Counted before the test below: with repeat 2 the third fire gives 3 > 2 and ends the timer,
    // and repeat 0 gives a single fire.
    ++timer.timesFired;
    float since = static_cast<float>(timer.sinceFire);
    timer.sinceFire = 0.0;
    // A last fire ends the timer before its callback runs, so the callback may schedule the key
    // again (a one-shot re-arming itself) and get a new timer rather than a change to this one. The
    // object, callback included, stays until the next collection, after the tick.
    if (timer.repeat != REPEAT_FOREVER && timer.timesFired > timer.repeat) {
        killTimer(&timer);
        dropEntryIfEmpty(timer.target);
    }
    timer.callback(since);
}

void Scheduler::update(float dt) {
    // Runs before _tick goes up, so a timer scheduled by a posted function can already run in this
    // tick: at _tick 7 it gets firstTick 8, and the loops below run as tick 8. One scheduled from
    // a callback in those loops gets 9.
    runPostedFunctions();
    dt *= _timeScale;
    ++_tick;
    _inTick = true;
    if (_garbage) collectGarbage();

    // A copy, because scheduling an update may insert into the middle of _updates and shift the
    // entries under the loop. Its pointers stay valid, as nothing more is deleted until the loops
    // are done.
    _updateSnapshot.assign(_updates.begin(), _updates.end());
    for (UpdateEntry* update : _updateSnapshot) {
        // dead is tested before owner is followed, because the owner of a dead entry may already
        // be erased.
        if (update->dead || update->firstTick > _tick || update->owner->paused) continue;
        update->callback(dt);
    }

    // Timers added by callbacks are appended and wait for the next tick, so the count is fixed here.
    const size_t count = _timers.size();
    for (size_t i = 0; i < count; ++i) {
        // Read by index each time, since a callback may add timers and so move the vector's
        // storage.
        Timer* timer = _timers[i];
        if (timer->dead || timer->firstTick > _tick || timer->owner->paused) continue;
        fire(*timer, dt);
    }

    _inTick = false;
    if (_garbage) collectGarbage();
}

void Scheduler::runOnEngineThread(std::function<void()> function) {
    // An empty function would throw when called, so it is dropped here.
    if (!function) return;
    std::lock_guard<std::mutex> lock(_postedMutex);
    _posted.push_back(std::move(function));
}

void Scheduler::runPostedFunctions() {
    // A posted function may come back here, for instance by calling update. _running is then being
    // walked, so the nested call leaves it alone.
    if (_runningPosted) return;
    {
        std::lock_guard<std::mutex> lock(_postedMutex);
        if (_posted.empty()) return;
        // Takes the whole batch and leaves _posted empty, since _running was cleared after the
        // last batch. The functions then run without the lock, so they can post more without a
        // deadlock.
        _running.swap(_posted);
    }
    // Functions posted while these run wait for the next call.
    _runningPosted = true;
    for (size_t i = 0; i < _running.size(); ++i) _running[i]();
    _running.clear();
    _runningPosted = false;
}

}  // namespace engine
