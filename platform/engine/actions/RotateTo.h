#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Turns the target to an angle (degrees, clockwise) the short way round: the difference from the
// angle at the start is folded into (-180, 180]. The target ends on the given angle exactly, which
// may differ from its start by whole turns (370 turned to 90 moves through 10 .. 90).
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float angle);

    RotateTo* clone() const override;

    void startWithTarget(Node* target) override;
    void update(float t) override;

    // The difference `to - from` folded into (-180, 180].
    static float shortestTurn(float from, float to);

protected:
    RotateTo() = default;

    float _angle = 0.f;
    float _turnX = 0.f, _turnY = 0.f;  // rotation skews X and Y turn separately
};

}  // namespace engine
