#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

using SchedulerFunc = std::function<void(float)>;
// Member-function timers, for classes that schedule their own methods.
using SEL_SCHEDULE = void (Ref::*)(float);
#define ENGINE_SCHEDULE_SELECTOR(_SELECTOR) static_cast<engine::SEL_SCHEDULE>(&_SELECTOR)

constexpr unsigned int REPEAT_FOREVER = 0xFFFFFFFEu;

// Calls per-frame update functions and timers. Engine thread only, except runOnEngineThread.
//
// One tick (update(dt)):
//   1. functions posted with runOnEngineThread, in order of posting;
//   2. update targets, lower priority first, equal priorities in order of scheduling;
//   3. timers, in order of scheduling.
// The director steps the action manager after the tick.
//
// Timers:
//   - a timer fires repeat + 1 times (REPEAT_FOREVER: until unscheduled);
//   - with a delay the first fire comes once the delay has elapsed, then one every interval; without
//     one the first fire comes after one interval; interval 0 means every tick;
//   - a timer fires at most once per tick, so an interval shorter than the frame fires every frame;
//     the callback receives the time since its previous fire (since it was scheduled, for the first);
//   - anything scheduled during a tick first runs in the next tick;
//   - unscheduling from inside a callback, the running one included, is safe;
//   - scheduling a key that the target already has changes that timer's interval and nothing else.
// Targets are any Ref and are not retained: whoever schedules for an object unschedules it before the
// object dies (Node does so in cleanup and in its destructor).
// A target is paused or not as a whole; `paused` of the schedule calls applies when the target has
// nothing scheduled yet, otherwise the target's current state holds.
class Scheduler {
public:
    static constexpr unsigned int REPEAT_FOREVER = engine::REPEAT_FOREVER;
    // Update priority reserved for the engine's own per-frame work.
    static constexpr int PRIORITY_SYSTEM = INT32_MIN;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void update(float dt);

    // Keyed timers.
    void schedule(const SchedulerFunc& callback, Ref* target, float interval, unsigned int repeat,
                  float delay, bool paused, const std::string& key);
    void schedule(const SchedulerFunc& callback, Ref* target, float interval, bool paused,
                  const std::string& key);
    void unschedule(const std::string& key, const Ref* target);
    bool isScheduled(const std::string& key, const Ref* target) const;

    // Member-function timers: the target's own method, identified by the method.
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                  bool paused);
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused);
    void unschedule(SEL_SCHEDULE selector, const Ref* target);
    bool isScheduled(SEL_SCHEDULE selector, const Ref* target) const;

    // Per-frame update: calls target->update(dt) every tick.
    template <typename T>
    void scheduleUpdate(T* target, int priority, bool paused) {
        scheduleUpdateFunction([target](float dt) { target->update(dt); }, target, priority, paused);
    }
    // The same with any function; a target has at most one. A second call while one is scheduled
    // changes nothing.
    void scheduleUpdateFunction(const SchedulerFunc& callback, Ref* target, int priority, bool paused);
    void unscheduleUpdate(const Ref* target);
    bool isUpdateScheduled(const Ref* target) const;

    // Timers and the update function of the target.
    void unscheduleAllForTarget(const Ref* target);
    // Every timer and every update function but the engine's own (PRIORITY_SYSTEM): the services
    // that scheduled those outlive whatever the game scheduled.
    void unscheduleAll();

    void pauseTarget(const Ref* target);
    void resumeTarget(const Ref* target);
    bool isTargetPaused(const Ref* target) const;

    // Multiplies every dt handed to the tick. 1 by default.
    void setTimeScale(float scale) { _timeScale = scale; }
    float getTimeScale() const { return _timeScale; }

    // Thread-safe: queues `function` for the start of the next tick on the engine thread.
    void runOnEngineThread(std::function<void()> function);
    // Runs what has been posted so far (the director calls this before its input pump).
    void runPostedFunctions();

private:
    struct TargetEntry;

    struct Timer {
        TargetEntry* owner = nullptr;
        const Ref* target = nullptr;
        SchedulerFunc callback;
        std::string key;
        SEL_SCHEDULE selector = nullptr;
        double interval = 0.0;
        double delay = 0.0;
        double elapsed = 0.0;    // toward the next fire
        double sinceFire = 0.0;  // handed to the callback
        unsigned int repeat = 0;
        unsigned int timesFired = 0;
        uint64_t firstTick = 0;
        bool useDelay = false;
        bool dead = false;
    };

    struct UpdateEntry {
        TargetEntry* owner = nullptr;
        SchedulerFunc callback;
        int priority = 0;
        uint64_t firstTick = 0;
        bool dead = false;
    };

    struct TargetEntry {
        std::vector<Timer*> timers;
        UpdateEntry* update = nullptr;
        bool paused = false;
    };

    TargetEntry& entryFor(const Ref* target, bool pausedIfNew);
    TargetEntry* findEntry(const Ref* target);
    const TargetEntry* findEntry(const Ref* target) const;
    Timer* findTimer(const TargetEntry& entry, const std::string& key) const;
    Timer* findTimer(const TargetEntry& entry, SEL_SCHEDULE selector) const;
    Timer* addTimer(const Ref* target, TargetEntry& entry, float interval, unsigned int repeat, float delay);
    void killTimer(Timer* timer);
    void killUpdate(UpdateEntry* update);
    void dropEntryIfEmpty(const Ref* target);
    void collectGarbage();
    void fire(Timer& timer, double dt);

    std::unordered_map<const Ref*, TargetEntry> _targets;
    std::vector<Timer*> _timers;                // in order of scheduling
    std::vector<UpdateEntry*> _updates;         // by priority, then order of scheduling
    std::vector<UpdateEntry*> _updateSnapshot;  // reused so a tick allocates nothing
    uint64_t _tick = 0;
    bool _inTick = false;
    bool _garbage = false;
    bool _runningPosted = false;
    float _timeScale = 1.f;

    std::mutex _postedMutex;
    std::vector<std::function<void()>> _posted;
    std::vector<std::function<void()>> _running;
};

}  // namespace engine
