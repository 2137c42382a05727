#pragma once

#include "engine/math/Vec2.h"

// The arithmetic of a wrench turned round a screw head: how far the finger went round between two
// drag steps, and how hard the screw goes back in.
class WrenchTurn {
public:
    // The signed turn in whole degrees from the direction `before` to `now` (both unit vectors from
    // the screw head to the finger): each angle is cut to whole degrees before they are subtracted,
    // a step across the -180/180 seam counts the short way round, and no step turns more than 50.
    static int signedTurn(const engine::Vec2& before, const engine::Vec2& now);
    // The direction alone: +1 lifts the screw, -1 lowers it. It also holds for a turn of 0 degrees,
    // whose small lift still counts.
    static int turnSign(const engine::Vec2& before, const engine::Vec2& now);
    // How much of a turn counts while screwing in, by the turn total left (1800 is all the way out).
    static float screwInFactor(float turnTotal);
    // The lift of the screw for one drag step: |cross| times 2.6.
    static float rise(const engine::Vec2& before, const engine::Vec2& now);
};
