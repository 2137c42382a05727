/*
 * Keeps the installed clock in an atomic pointer, so any thread can fetch it while a host installs
 * another; installing null brings the system clock back.
 */
#include "engine/base/Clock.h"

#include <atomic>
#include <chrono>

namespace engine {
namespace {
std::atomic<Clock*> g_clock{nullptr};
}

Clock* Clock::get() {
    Clock* c = g_clock.load(std::memory_order_acquire);
    return c ? c : SystemClock::instance();
}

void Clock::install(Clock* clock) {
    g_clock.store(clock, std::memory_order_release);
}

int64_t SystemClock::nowMicros() const {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t SystemClock::monotonicMicros() const {
    using namespace std::chrono;
    // Worked out once: if the wall clock read 5000 and the steady clock 200, the offset stays 4800
    // whatever the wall clock does later.
    static const int64_t offset =
        nowMicros() - duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    return offset + duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

SystemClock* SystemClock::instance() {
    static SystemClock clock;
    return &clock;
}

}  // namespace engine
