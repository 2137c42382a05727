#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/math/Geometry.h"
#include "support/Driver.h"

namespace testsupport {

// The share of back-key presses: MIREL_MONKEY_BACK_SHARE when set (0 to 1), else `fallback`.
float monkeyBackShare(float fallback);

// A screen that takes none of the touches (no callback of a node runs) for this long of game time
// fails the monkey as a soft lock.
constexpr int64_t kSoftLockMs = 60000;

// A child let loose on a screen: seeded random taps, drags and back-key presses with a fixed
// number of frames between them. It passes when nothing crashes (the sanitizer builds catch what a
// plain run would not), no error line of ours was logged while it ran and no screen went
// kSoftLockMs without taking a touch.
struct MonkeyOptions {
    uint32_t seed = 1;
    // Touches and key presses in all; `monkeyTouches` lets scripts/soak raise the count.
    int actions = 200;
    // Frames stepped after every action (1/60 s each).
    int frameStep = 4;
    // Shares of the actions that are drags and back-key presses; the rest are taps.
    float dragShare = 0.3f;
    // MIREL_MONKEY_BACK_SHARE from the environment (scripts/soak sets it) replaces the default; a
    // test that sets its own share keeps it.
    float backShare = monkeyBackShare(0.05f);
    // Where fingers land, within the visible window; the whole window when empty.
    engine::Rect area;
    // Logged lines that contain one of these are not counted as errors.
    std::vector<std::string> allowed;
    // Runs after every action with its number (a test may check invariants or bring a screen back).
    std::function<void(int)> afterEach;
    // For a test whose afterEach brings a screen back itself (a popup that closes on its own and is
    // opened again): the number of screens it has brought up. A new one resets the soft-lock watch as
    // a scene change does, since a popup that answers no touch by design is not locked while it
    // keeps closing.
    std::function<int()> screensOpened;
};

// The count to run: MIREL_MONKEY_TOUCHES from the environment when set (scripts/soak sets it),
// else `fallback`.
int monkeyTouches(int fallback);
// The seed: MIREL_MONKEY_SEED when set, else `fallback`.
uint32_t monkeySeed(uint32_t fallback);

// Whether a logged line is an error line of ours: error or fatal priority, or a message that says
// it failed ("error", "failed", "cannot", "missing", "unknown", "invalid"), case-insensitive.
bool isErrorLine(int priority, const std::string& message);

::testing::AssertionResult runMonkey(Driver& driver, const MonkeyOptions& options);

}  // namespace testsupport
