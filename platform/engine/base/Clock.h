#pragma once

#include <cstdint>

namespace engine {

// The one clock. Every wall-clock read of the engine and the game goes through the installed host
// clock: the desktop host installs the system clock, the headless host a virtual clock that moves
// only when a frame is stepped, so headless runs are repeatable.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since the Unix epoch (virtual clocks start at a fixed instant).
    virtual int64_t nowMicros() const = 0;
    int64_t nowMillis() const { return nowMicros() / 1000; }
    // Microseconds that only ever move forward, for measuring waits: a change of the device's
    // wall clock must not stall a wait or stretch one. On the epoch's scale, so stored values of
    // either kind look alike; a clock that never jumps (a virtual one) answers its own time.
    virtual int64_t monotonicMicros() const { return nowMicros(); }

    // The installed clock; the system clock until a host installs another. Not owned.
    static Clock* get();
    static void install(Clock* clock);
};

class SystemClock : public Clock {
public:
    int64_t nowMicros() const override;
    // The steady clock, offset once to the wall clock's reading at the first call.
    int64_t monotonicMicros() const override;
    static SystemClock* instance();
};

// Advances only when told to. Starts at a fixed, plausible instant so that time-of-day code behaves.
class VirtualClock : public Clock {
public:
    static constexpr int64_t kStartMicros = 1767225600LL * 1000000LL;  // 2026-01-01T00:00:00Z

    int64_t nowMicros() const override { return _now; }
    void advanceMicros(int64_t micros) { _now += micros; }
    void advanceSeconds(double seconds) { _now += static_cast<int64_t>(seconds * 1e6 + 0.5); }
    void setMicros(int64_t micros) { _now = micros; }

private:
    int64_t _now = kStartMicros;
};

}  // namespace engine
