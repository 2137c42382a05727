#pragma once

#include "engine/math/Vec2.h"

// How the player's finger turns the mended rotor and fills the progress bar. The first clockwise
// move turns it by at most 30 degrees; once it has turned at all, every clockwise (or still) move
// adds the same 0.7 degrees, so the bar fills by moves rather than by distance. Anticlockwise moves
// do nothing.
class RotorTurn {
public:
    static constexpr float kFirstMoveLimit = 30.f;
    static constexpr float kStepPerMove = 0.7f;
    // The sum at which the bar is full (the single-precision value just above 216).
    static constexpr float kFullSum = 216.00002f;

    // The finger's turn about `centre` from `from` to `to`, in degrees, clockwise positive.
    static float clockwiseAngle(const engine::Vec2& centre, const engine::Vec2& from, const engine::Vec2& to);

    // One move of `angle` degrees (clockwise positive). False when it was ignored (anticlockwise).
    bool addMove(float angle);
    // Also the rotor's rotation in degrees.
    float getSum() const { return _sum; }
    // 0 to 100.
    float getPercentage() const;
    bool isFull() const { return getPercentage() >= 100.f; }

private:
    float _sum = 0.f;
};
