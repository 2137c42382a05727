#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/math/Geometry.h"
#include "support/Driver.h"

namespace testsupport {

// A child let loose on a screen: seeded random taps, drags and back-key presses with a fixed
// number of frames between them. It passes when nothing crashes (the sanitizer builds catch what a
// plain run would not) and no error line of ours was logged while it ran.
struct MonkeyOptions {
    uint32_t seed = 1;
    // Touches and key presses in all; `monkeyTouches` lets scripts/soak raise the count.
    int actions = 200;
    // Frames stepped after every action (1/60 s each).
    int frameStep = 4;
    // Shares of the actions that are drags and back-key presses; the rest are taps.
    float dragShare = 0.3f;
    float backShare = 0.05f;
    // Where fingers land, within the visible window; the whole window when empty.
    engine::Rect area;
    // Logged lines that contain one of these are not counted as errors.
    std::vector<std::string> allowed;
    // Runs after every action with its number (a test may check invariants or bring a screen back).
    std::function<void(int)> afterEach;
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
