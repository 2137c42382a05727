/*
 * Checks the time-dependent helpers of RZUtils without real waiting, by installing clocks that a
 * test sets and advances itself. The millisecond reading, the random seed and the click debounce
 * draw on that clock, while delayed functions move on only with the scheduler's update calls. The
 * debounce remembers its last passes in a static map, so tests that share keys or swap clocks can
 * affect each other unless it is cleared. The closing tests separate wall time from steady time
 * and then read the real system clock.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ClockFixture.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "framework/utils/RZUtils.h"
#include "framework/utils/RZUtilsTimer.h"

namespace {

using RZUtilsTime = VirtualClockTest;

TEST_F(RZUtilsTime, MillisecondReadsTheHostClock) {
    clock.setMicros(1767225600123456LL);
    EXPECT_EQ(RZUtils::millisecond(), 1767225600123LL);
    // Microseconds are cut off, not rounded: 123456 + 2500 = 125956, which reads as 125 ms.
    clock.advanceMicros(2500);
    EXPECT_EQ(RZUtils::millisecond(), 1767225600125LL);
    // Past the 32-bit range of milliseconds, nothing wraps.
    clock.setMicros(4102444800000000LL);  // 2100-01-01
    EXPECT_EQ(RZUtils::millisecond(), 4102444800000LL);
}

// Each call uses up values of the shared random sequence, so two results are comparable only if
// randomize ran right before both.
std::vector<int> draws(int n, int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(RZUtils::randomInt(n));
    return out;
}

TEST_F(RZUtilsTime, RandomizeFromTheSameClockRepeatsTheSequence) {
    RZUtils::randomize();
    std::vector<int> first = draws(1000, 50);
    clock.advanceMicros(400000);  // same second
    RZUtils::randomize();
    EXPECT_EQ(draws(1000, 50), first);
    clock.advanceMicros(1000000);
    RZUtils::randomize();
    EXPECT_NE(draws(1000, 50), first);
}

TEST_F(RZUtilsTime, RandomIntStaysInRange) {
    RZUtils::randomize();
    // An empty range gives 0 instead of dividing by zero.
    EXPECT_EQ(RZUtils::randomInt(0), 0);
    for (int v : draws(1, 100)) EXPECT_EQ(v, 0);
    std::vector<int> seen(7, 0);
    // With 2000 draws over 7 values, about 286 fall on each, so a value that never turns up points
    // to a range that is cut short.
    for (int v : draws(7, 2000)) {
        // The range checks are fatal because the value is used as an index right after them.
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 7);
        ++seen[static_cast<size_t>(v)];
    }
    for (int count : seen) EXPECT_GT(count, 0);
}

TEST_F(RZUtilsTime, CanClickDebouncesEachKey) {
    // Milliseconds after the first call, and whether the call passes.
    struct Step {
        int64_t at;
        const char* key;
        bool passes;
    };
    // The time since the last pass must be strictly greater than the wait. After the pass at 501,
    // the call at 1001 is 500 ms later and refused, and the one at 1002 is 501 ms later and
    // passes.
    const Step steps[] = {
        {0, "start", true},      // a new key passes
        {0, "other", true},      // keys are independent
        {300, "start", false},   // within the wait
        {500, "start", false},   // exactly the wait still refuses
        {501, "start", true},    // one past it passes
        {800, "start", false},   // the wait restarts from the last pass
        {1001, "start", false},  // 500 after the last pass
        {1002, "start", true},   // refused calls did not extend the wait
        {1002, "other", true},   // long past its own wait
    };
    int64_t now = 0;
    for (const Step& s : steps) {
        // The table holds absolute times but the clock moves by differences: going from 300 to 500
        // advances 200 ms, and steps at the same time advance nothing.
        advanceMs(s.at - now);
        now = s.at;
        EXPECT_EQ(RZUtils::canClick(s.key, 500), s.passes) << s.key << " at " << s.at << " ms";
    }
}

TEST_F(RZUtilsTime, CanClickPassesAfterTheClockIsSetBack) {
    EXPECT_TRUE(RZUtils::canClick("button", 500));
    advanceMs(-3600 * 1000);  // the device clock corrected by an hour
    // The last pass now lies an hour in the future, so the elapsed time is -3600000 ms. Comparing
    // that with the wait alone would keep the button dead for an hour.
    EXPECT_TRUE(RZUtils::canClick("button", 500));
    advanceMs(100);
    EXPECT_FALSE(RZUtils::canClick("button", 500)) << "the wait runs from the new time";
}

TEST(RZUtilsTimerTest, DelayedFunctionsRunOnceUnderNumberedKeys) {
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    std::vector<std::string> ran;
    // The counter is static and goes on from earlier uses in the same process, so the expected
    // keys are derived from its present value.
    int first = RZUtils::s_utilsTimerCount + 1;
    RZUtilsTimer::delayExecute(0.5f, [&](float) { ran.push_back("half"); });
    RZUtils::delayExecute(0.f, [&](float) { ran.push_back("next tick"); });
    ASSERT_NE(RZUtils::s_utilsTimer, nullptr);
    EXPECT_TRUE(scheduler->isScheduled("_utilsTimer" + std::to_string(first), RZUtils::s_utilsTimer));
    EXPECT_TRUE(scheduler->isScheduled("_utilsTimer" + std::to_string(first + 1), RZUtils::s_utilsTimer));

    std::vector<int> frames;
    for (int frame = 1; frame <= 60; ++frame) {
        size_t before = ran.size();
        // Thirty steps of 1/60 s make up the 0.5 s delay, hence frame 30, while a zero delay waits
        // for the first update. Running all 60 frames shows that neither function runs twice, and
        // both finish while the captured vector is alive.
        scheduler->update(1.f / 60.f);
        if (ran.size() != before) frames.push_back(frame);
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"next tick", "half"}));
    EXPECT_EQ(frames, (std::vector<int>{1, 30}));
    EXPECT_FALSE(scheduler->isScheduled("_utilsTimer" + std::to_string(first), RZUtils::s_utilsTimer));
}

}  // namespace

namespace {

// A device whose wall clock is set back an hour while the steady clock runs on.
struct ClockSetBack : engine::Clock {
    // Both values are microseconds and start out equal, so only the changes made by a test
    // separate them.
    int64_t wall = 1767225600000000LL;
    int64_t steady = 1767225600000000LL;
    int64_t nowMicros() const override { return wall; }
    int64_t monotonicMicros() const override { return steady; }
};

TEST(RZUtilsTimeMonotonic, WaitsAndDebouncesIgnoreAWallClockSetBack) {
    ClockSetBack clock;
    engine::Clock* previous = engine::Clock::get();
    // The installed clock is a local object, so the previous one has to be back in place before
    // this function returns.
    engine::Clock::install(&clock);
    // Pass times taken from another clock would distort the first call, and the ones recorded here
    // would distort later tests, so the map is cleared at both ends.
    RZUtils::s_canClickLastTimeMap.clear();
    const int64_t start = RZUtils::millisecond();
    EXPECT_TRUE(RZUtils::canClick("camera", 2000));
    clock.wall -= 3600LL * 1000000LL;
    clock.steady += 2500LL * 1000LL;
    // Wall time fell by 3600 s while steady time rose by 2500 ms; a difference of exactly 2500
    // shows that millisecond follows the steady clock.
    EXPECT_EQ(RZUtils::millisecond() - start, 2500);
    EXPECT_TRUE(RZUtils::canClick("camera", 2000)) << "2.5 s passed, whatever the wall clock says";
    EXPECT_FALSE(RZUtils::canClick("camera", 2000));
    engine::Clock::install(previous);
    RZUtils::s_canClickLastTimeMap.clear();
}

TEST(RZUtilsTimeMonotonic, TheSystemClockNeverRunsBackAndStartsOnTheWallClock) {
    engine::SystemClock* system = engine::SystemClock::instance();
    const int64_t first = system->monotonicMicros();
    // The two readings are taken one after the other and may differ in either direction, so they
    // only have to agree to within 5 s.
    EXPECT_LT(std::llabs(first - system->nowMicros()), 5LL * 1000000LL);
    int64_t last = first;
    for (int i = 0; i < 1000; ++i) {
        const int64_t now = system->monotonicMicros();
        // Equal readings are allowed, since two calls can fall within the same microsecond.
        ASSERT_GE(now, last);
        last = now;
    }
}

}  // namespace
