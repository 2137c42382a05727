/*
 * Works out one sawing move from the values passed in, keeping only the time of the last rise
 * between calls.
 */
#include "games/p008/SawStroke.h"

#include <cmath>

SawStroke::Move SawStroke::move(float x, float dx, bool aboveCut, bool dropped, int64_t nowMs) {
    Move result;
    const float next = x + kFollow * dx;
    if (next > kMinX && next < kMaxX) {
        // Moves closer together than this still slide the saw sideways.
        const bool rested = nowMs - _lastAdvanceMs > kAdvanceGapMs;
        result.sound = !aboveCut;
        result.dust = !dropped && std::fabs(dx) > kDustStroke && rested;
        if (rested && !aboveCut) {
            // A stroke of 20 either way lifts it 0.5.
            result.rise = std::fabs(dx) / kRiseDivisor;
            _lastAdvanceMs = nowMs;
        }
        result.x = next;
    } else {
        result.x = next <= kMinX ? kMinX : kMaxX;
    }
    return result;
}
