#include "games/p012/ClockHands.h"

#include <algorithm>
#include <cmath>

float ClockHands::turnFor(float h) {
    const float f = std::fabs(h) > 8.f ? 0.8f : 1.f;
    // The finger's move is capped at 60 degrees, so a fast swipe turns the hand 33.6 at most and
    // a faster finger never turns it less than a slower one.
    h = std::max(-60.f, std::min(60.f, h));
    return h * 0.7f * f;
}

bool ClockHands::nearTwelve(float minutes) {
    // Truncated, and the remainder keeps the sign: -355 is as near twelve as 5.
    const int r = std::abs(static_cast<int>(minutes) % 360);
    return r < 10 || r > 350;
}

float ClockHands::hourFor(float minutes) {
    return minutes >= 0.f ? minutes / 360.f * 30.f : (minutes - 359.f) / 360.f * 30.f;
}

void ClockHands::start() {
    _minutes = _touchBegin = kStartMinutes;
    _mark = kStartMark;
}

bool ClockHands::passHourMark() {
    const float hourNow = hour();
    if (hourNow == _lastHour) return false;
    bool passed = false;
    if (nearTwelve(_minutes) && std::fabs(_minutes - _mark) > 710.f) {
        _mark = _minutes;
        passed = true;
    }
    _lastHour = hourNow;
    return passed;
}
