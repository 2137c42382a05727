#pragma once

#include <gtest/gtest.h>

#include "engine/base/Clock.h"
#include "framework/utils/RZUtils.h"

// Installs a virtual clock of the test's own (and a clean debounce table) for the test's length.
class VirtualClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = engine::Clock::get();
        engine::Clock::install(&clock);
        RZUtils::s_canClickLastTimeMap.clear();
    }
    void TearDown() override {
        engine::Clock::install(previous);
        RZUtils::s_canClickLastTimeMap.clear();
    }
    void advanceMs(int64_t ms) { clock.advanceMicros(ms * 1000); }

    engine::VirtualClock clock;
    engine::Clock* previous = nullptr;
};
