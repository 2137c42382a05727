#pragma once

#include <cstdint>

// The sawing rule: the finger's sideways strokes slide the saw along the cut between two stops, and
// while it is still below the cut each stroke, at most one per 50 ms, lifts it through the wood by a
// share of the stroke. A stroke also throws sawdust until the blade has come off.
class SawStroke {
public:
    static constexpr float kMinX = 550.f;
    static constexpr float kMaxX = 820.f;
    // The saw follows a fifth of the finger's sideways movement.
    static constexpr float kFollow = 0.2f;
    // It rises by the stroke's length over 40.
    static constexpr float kRiseDivisor = 40.f;
    static constexpr int64_t kAdvanceGapMs = 50;
    static constexpr float kDustStroke = 5.f;

    struct Move {
        float x = 0.f;       // the saw's new x (its parent's space)
        float rise = 0.f;    // how far it goes up
        bool sound = false;  // the sawing sound should be going
        bool dust = false;   // a puff of sawdust
    };

    // A new touch: the time counts from here.
    void begin(int64_t nowMs) { _lastAdvanceMs = nowMs; }
    // One move of `dx` (the finger's sideways movement since the last event) with the saw at `x`.
    // `aboveCut`: the saw is above the cut point; `dropped`: the blade has come off.
    Move move(float x, float dx, bool aboveCut, bool dropped, int64_t nowMs);
    int64_t getLastAdvanceMs() const { return _lastAdvanceMs; }

private:
    int64_t _lastAdvanceMs = 0;
};
