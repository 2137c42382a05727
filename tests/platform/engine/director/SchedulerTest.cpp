/*
 * Feeds a scheduler with ticks of 1/60 s and checks when callbacks run, in which order and with
 * what delta time. A tick runs posted functions, then updates by priority, then timers; what is
 * added to it on the way waits for the next one. Timers are told apart by target and key, so the
 * tests name both whenever they look up, change or remove one. Most tests count frames from 1 in a
 * variable that the callbacks capture by reference, which turns the time of a fire into an exact
 * frame number. The last test posts from several threads while ticks are running.
 */
#include "engine/director/Scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

constexpr float kFrame = 1.f / 60.f;

// Any Ref can be a target.
class Target : public Ref {
public:
    // Reached through scheduleUpdate. It writes to the log without a check, so log must be set
    // before a tick runs this target's update.
    void update(float) { log->push_back(name); }
    // The target of the method timers; keeping each delta time gives both the number of fires and
    // the time each one was told.
    void onTimer(float dt) { dts.push_back(dt); }
    std::vector<std::string>* log = nullptr;
    std::string name;
    std::vector<float> dts;
};

// The delay takes the place of the first interval, and repeat counts the fires after the first. A
// delay of 0.5 with interval 0.1 and repeat 2 gives three fires: 0.5 s is frame 30, and each 0.1 s
// adds 6 frames, so 30, 36 and 42.
TEST(SchedulerTest, TimersFireOnTheExpectedFrames) {
    struct Case {
        const char* what;
        float interval;
        unsigned int repeat;
        float delay;
        int frames;
        std::vector<int> fireFrames;
        // The time since scheduling, not the length of the frame that fired: 2.0 after a delay of
        // 120 frames.
        float firstDt;
    };
    const Case cases[] = {
        {"every frame", 0.f, REPEAT_FOREVER, 0.f, 4, {1, 2, 3, 4}, kFrame},
        {"every half second", 0.5f, REPEAT_FOREVER, 0.f, 95, {30, 60, 90}, 0.5f},
        {"once after a delay", 0.f, 0, 2.f, 200, {120}, 2.f},
        {"delay, then three fires a tenth apart", 0.1f, 2, 0.5f, 100, {30, 36, 42}, 0.5f},
        {"interval shorter than the frame fires once a frame",
         0.01f,
         REPEAT_FOREVER,
         0.f,
         4,
         {1, 2, 3, 4},
         kFrame},
        {"interval of exactly one frame", kFrame, REPEAT_FOREVER, 0.f, 3, {1, 2, 3}, kFrame},
        {"once with no delay fires on the next tick", 0.f, 0, 0.f, 5, {1}, kFrame},
        {"one second, twice", 1.f, 1, 0.f, 200, {60, 120}, 1.f},
    };
    for (const Case& c : cases) {
        // A new scheduler and target per row, so a timer that repeats forever cannot run on into
        // the next row.
        Scheduler scheduler;
        Target target;
        int frame = 0;
        std::vector<int> fired;
        std::vector<float> dts;
        scheduler.schedule(
            [&](float dt) {
                fired.push_back(frame);
                dts.push_back(dt);
            },
            &target, c.interval, c.repeat, c.delay, false, "timer");
        // The loop counts in the variable the callback has captured, so the callback records the
        // tick it is running in.
        for (frame = 1; frame <= c.frames; ++frame) scheduler.update(kFrame);
        EXPECT_EQ(fired, c.fireFrames) << c.what;
        ASSERT_FALSE(dts.empty()) << c.what;
        EXPECT_NEAR(dts[0], c.firstDt, 1e-4f) << c.what;
        // Later fires get the time since the previous one.
        if (fired.size() > 1) {
            // Fires on frames 30 and 36 must report 6 / 60 = 0.1 s.
            EXPECT_NEAR(dts[1], (fired[1] - fired[0]) * kFrame, 1e-4f) << c.what;
        }
        // Timers with a counted number of fires must have removed themselves by now, as each row
        // runs well past its last fire.
        EXPECT_EQ(scheduler.isScheduled("timer", &target), c.repeat == REPEAT_FOREVER) << c.what;
    }
}

TEST(SchedulerTest, UpdatesRunByPriorityThenTimers) {
    Scheduler scheduler;
    std::vector<std::string> log;
    Target a, b, c, d, t;
    // t is left out: it has just a timer with its own callback, so its update method and log are
    // not used.
    for (auto* p : {&a, &b, &c, &d}) p->log = &log;
    a.name = "a5";
    b.name = "b-1";
    c.name = "c0";
    d.name = "d0";
    // The timer is added before the updates and still runs last, since a tick finishes the updates
    // before it starts on the timers.
    scheduler.schedule([&](float) { log.push_back("timer"); }, &t, 0.f, false, "k");
    scheduler.scheduleUpdate(&a, 5, false);
    scheduler.scheduleUpdate(&b, -1, false);
    // c and d share priority 0, so the order in which they were added decides between them.
    scheduler.scheduleUpdate(&c, 0, false);
    scheduler.scheduleUpdate(&d, 0, false);
    // Had this call moved c to priority 9, it would come after a5 in the log below.
    scheduler.scheduleUpdate(&c, 9, false);  // already scheduled: unchanged
    scheduler.update(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"b-1", "c0", "d0", "a5", "timer"}));

    scheduler.unscheduleUpdate(&c);
    EXPECT_FALSE(scheduler.isUpdateScheduled(&c));
    log.clear();
    // Removing c leaves the others in their order.
    scheduler.update(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"b-1", "d0", "a5", "timer"}));
}

TEST(SchedulerTest, WhatATickAddsWaitsForTheNextTick) {
    Scheduler scheduler;
    Target owner, late;
    std::vector<std::string> log;
    late.log = &log;
    late.name = "late update";
    int frame = 0;
    scheduler.schedule(nullptr, &owner, 0.f, false, "unused");  // no callback: refused
    EXPECT_FALSE(scheduler.isScheduled("unused", &owner));
    scheduler.schedule(
        [&](float) {
            // The callback runs on both ticks but adds just once, on the first.
            if (frame != 1) return;
            scheduler.schedule([&](float) { log.push_back("late timer " + std::to_string(frame)); }, &owner,
                               0.f, false, "late");
            // Priority -100 puts this ahead of the other updates, but the updates of tick 1 are
            // over when a timer runs. On tick 2 it comes before the late timer, as updates precede
            // timers.
            scheduler.scheduleUpdate(&late, -100, false);
        },
        &owner, 0.f, false, "first");
    for (frame = 1; frame <= 2; ++frame) scheduler.update(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"late update", "late timer 2"}));
}

TEST(SchedulerTest, UnschedulingFromInsideACallbackIsSafe) {
    Scheduler scheduler;
    Target a, b;
    std::vector<std::string> log;
    b.log = &log;
    b.name = "b update";
    // This callback removes the very timer that is running it. The scheduler has to keep the
    // function alive until it returns, because it and its captures are still in use.
    scheduler.schedule(
        [&](float) {
            log.push_back("self");
            scheduler.unschedule("self", &a);
        },
        &a, 0.f, false, "self");
    scheduler.schedule(
        [&](float) {
            log.push_back("killer");
            // Takes away both of b's entries: the update, which has already run in this tick, and
            // the victim timer, which was next in line and must now be skipped.
            scheduler.unscheduleAllForTarget(&b);
        },
        &a, 0.f, false, "killer");
    scheduler.schedule([&](float) { log.push_back("victim"); }, &b, 0.f, false, "victim");
    scheduler.scheduleUpdate(&b, 0, false);
    // The first tick logs b update, self, killer. In the second only killer is left.
    scheduler.update(kFrame);
    scheduler.update(kFrame);
    // The update of b ran before the killer, on the first tick only; the victim never ran.
    EXPECT_EQ(log, (std::vector<std::string>{"b update", "self", "killer", "killer"}));
    EXPECT_FALSE(scheduler.isScheduled("victim", &b));
    EXPECT_FALSE(scheduler.isUpdateScheduled(&b));

    // A callback that drops and re-adds its own key mid-tick starts over on the next tick.
    int runs = 0;
    scheduler.schedule(
        [&](float) {
            ++runs;
            // unscheduleAll called from inside a timer drops that timer too, so the second tick
            // finds nothing to run and the count stays at 1.
            scheduler.unscheduleAll();
        },
        &a, 0.f, false, "all");
    scheduler.update(kFrame);
    scheduler.update(kFrame);
    EXPECT_EQ(runs, 1);
}

// unscheduleAll spares updates at PRIORITY_SYSTEM and drops the rest. The rule goes by the
// priority of the entry and not by its target: the engine's own timer goes although its update
// stays.
TEST(SchedulerTest, UnscheduleAllKeepsTheEnginesOwnUpdates) {
    Scheduler scheduler;
    Target engineSide, game;
    std::vector<std::string> log;
    scheduler.scheduleUpdateFunction([&](float) { log.push_back("engine"); }, &engineSide,
                                     Scheduler::PRIORITY_SYSTEM, false);
    scheduler.schedule([&](float) { log.push_back("engine timer"); }, &engineSide, 0.f, false, "t");
    scheduler.scheduleUpdateFunction([&](float) { log.push_back("game"); }, &game, 0, false);
    scheduler.unscheduleAll();
    scheduler.update(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"engine"}));
    // The lookups must agree with what ran: the surviving update is still found, the timer and the
    // game's update are not.
    EXPECT_TRUE(scheduler.isUpdateScheduled(&engineSide));
    EXPECT_FALSE(scheduler.isScheduled("t", &engineSide));
    EXPECT_FALSE(scheduler.isUpdateScheduled(&game));
    // Still removable one by one, and only once.
    scheduler.unscheduleUpdate(&engineSide);
    scheduler.update(kFrame);
    EXPECT_EQ(log.size(), 1u);
}

TEST(SchedulerTest, RescheduleOfAKeyChangesOnlyTheInterval) {
    Scheduler scheduler;
    Target target;
    std::vector<std::string> log;
    int frame = 0;
    // A repeat of 1 means two fires, which would come at frames 60 and 120 with the interval of 1
    // s.
    scheduler.schedule([&](float) { log.push_back("first " + std::to_string(frame)); }, &target, 1.f, 1, 0.f,
                       false, "k");
    // The key is in use on this target, so just the interval of 0.5 is taken over. The new
    // callback and the endless repeat are dropped, and the two fires come at 30 and 60.
    scheduler.schedule([&](float) { log.push_back("second " + std::to_string(frame)); }, &target, 0.5f,
                       REPEAT_FOREVER, 0.f, false, "k");
    for (frame = 1; frame <= 120; ++frame) scheduler.update(kFrame);
    // Original callback and repeat count, new interval.
    EXPECT_EQ(log, (std::vector<std::string>{"first 30", "first 60"}));
}

TEST(SchedulerTest, ATimerOnItsLastFireCanBeScheduledAgainUnderItsKey) {
    // A one-shot that re-arms itself ("try again in a moment"), and a counted timer that starts a new
    // round from its last fire: the new timer is a fresh one, not a change to the finishing one.
    struct Case {
        const char* what;
        float interval;
        unsigned int repeat;
        float delay;
        std::vector<int> fireFrames;
    };
    const Case cases[] = {
        {"one-shot after a delay", 0.f, 0, 0.5f, {30, 60, 90}},
        {"two fires a quarter apart", 0.25f, 1, 0.f, {15, 30, 45, 60, 75, 90}},
    };
    for (const Case& c : cases) {
        Scheduler scheduler;
        Target target;
        std::vector<int> fired;
        int frame = 0;
        int rounds = 0;
        // Named as a std::function because the callback passes itself on to schedule, which a
        // lambda stored with auto cannot do.
        std::function<void(float)> callback = [&](float) {
            fired.push_back(frame);
            // With repeat 1 a round has two fires, so the second, fourth and sixth fire each end
            // one.
            const bool last = c.repeat == 0 || fired.size() % (c.repeat + 1) == 0;
            if (!last) return;
            // The finishing timer has to be gone before its callback runs. Were its key still
            // taken, the call below would count as a change to it, and no new round would start.
            EXPECT_FALSE(scheduler.isScheduled("again", &target))
                << c.what << ": the last fire ends the timer";
            // Three rounds in all. The loop below runs to frame 120, beyond the last fire at 90,
            // so a fourth round would be seen.
            if (++rounds < 3)
                scheduler.schedule(callback, &target, c.interval, c.repeat, c.delay, false, "again");
        };
        scheduler.schedule(callback, &target, c.interval, c.repeat, c.delay, false, "again");
        for (frame = 1; frame <= 120; ++frame) scheduler.update(kFrame);
        EXPECT_EQ(fired, c.fireFrames) << c.what;
        EXPECT_FALSE(scheduler.isScheduled("again", &target)) << c.what;
    }
}

TEST(SchedulerTest, PausedTargetsStandStill) {
    Scheduler scheduler;
    Target target;
    int fired = 0;
    scheduler.schedule([&](float) { ++fired; }, &target, 0.5f, false, "k");
    // 20 of the 30 frames that make up half a second.
    for (int i = 0; i < 20; ++i) scheduler.update(kFrame);
    scheduler.pauseTarget(&target);
    EXPECT_TRUE(scheduler.isTargetPaused(&target));
    // 100 frames would be enough for three fires if the timer were running.
    for (int i = 0; i < 100; ++i) scheduler.update(kFrame);
    EXPECT_EQ(fired, 0);
    scheduler.resumeTarget(&target);
    // 20 + 9 = 29 frames of running time, one short of the interval; the next tick completes it.
    for (int i = 0; i < 9; ++i) scheduler.update(kFrame);
    EXPECT_EQ(fired, 0) << "time paused does not count";
    scheduler.update(kFrame);
    EXPECT_EQ(fired, 1);

    // A target first scheduled paused waits until resumed.
    Target other;
    int otherFired = 0;
    // The argument true makes the new target start out paused, so even a timer that is due on
    // every tick waits.
    scheduler.schedule([&](float) { ++otherFired; }, &other, 0.f, true, "k");
    scheduler.update(kFrame);
    EXPECT_EQ(otherFired, 0);
    scheduler.resumeTarget(&other);
    scheduler.update(kFrame);
    EXPECT_EQ(otherFired, 1);
}

TEST(SchedulerTest, MethodTimersAreKeyedByTheMethod) {
    Scheduler scheduler;
    Target target;
    // Repeat 0 and a delay of 0.1 make this a single fire on the sixth tick. The ten ticks below
    // leave room for a second one, which must not come.
    scheduler.schedule(ENGINE_SCHEDULE_SELECTOR(Target::onTimer), &target, 0.f, 0, 0.1f, false);
    EXPECT_TRUE(scheduler.isScheduled(ENGINE_SCHEDULE_SELECTOR(Target::onTimer), &target));
    // A timer made from a method is not found under the method's name as text; the two kinds of
    // key are separate.
    EXPECT_FALSE(scheduler.isScheduled("onTimer", &target));
    for (int i = 0; i < 10; ++i) scheduler.update(kFrame);
    ASSERT_EQ(target.dts.size(), 1u);
    EXPECT_NEAR(target.dts[0], 0.1f, 1e-4f);
    EXPECT_FALSE(scheduler.isScheduled(ENGINE_SCHEDULE_SELECTOR(Target::onTimer), &target));

    scheduler.schedule(ENGINE_SCHEDULE_SELECTOR(Target::onTimer), &target, 0.f, false);
    // Removed before a tick has reached it, so the number of recorded fires stays at 1.
    scheduler.unschedule(ENGINE_SCHEDULE_SELECTOR(Target::onTimer), &target);
    scheduler.update(kFrame);
    EXPECT_EQ(target.dts.size(), 1u);
}

TEST(SchedulerThreadsTest, PostsFromManyThreadsRunOnTheNextTickInOrder) {
    Scheduler scheduler;
    // The posted functions run inside update, on this thread alone, so these vectors need no lock.
    // They are given their number up front because the posts reach them by index.
    std::vector<std::vector<int>> seen(4);
    std::vector<std::thread> threads;
    // A starting gate: the threads wait until all four are up, which makes it likely that their
    // posts overlap.
    std::atomic<int> ready{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            ++ready;
            while (ready < 4) std::this_thread::yield();
            // t and i are copied because the function runs later, when the loop has moved on; seen
            // and the scheduler are reached by reference.
            for (int i = 0; i < 500; ++i) scheduler.runOnEngineThread([&, t, i] { seen[t].push_back(i); });
        });
    }
    // Ticks while the threads post: nothing is lost or run twice.
    while (true) {
        scheduler.update(kFrame);
        size_t total = 0;
        for (auto& s : seen) total += s.size();
        // 4 threads with 500 posts each make 2000. A lost post would keep this loop from ending.
        if (total == 2000) break;
    }
    // Joined before the scheduler goes out of scope, since the threads still refer to it.
    for (auto& thread : threads) thread.join();
    for (auto& s : seen) {
        ASSERT_EQ(s.size(), 500u);
        // Posts from one thread run in the order they were made. Nothing is asked about the order
        // between threads.
        for (int i = 0; i < 500; ++i) EXPECT_EQ(s[i], i);
    }
}

}  // namespace
}  // namespace engine
