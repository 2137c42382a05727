#pragma once

#include "engine/actions/FiniteTimeAction.h"

namespace engine {

// An action spread over its duration. The first step after a start applies t = 0 and does not
// count its dt, so an action run during a frame shows its start state in that frame; later steps add
// their dt. The action is done once the elapsed time reaches the duration, and that step applies
// t = 1 exactly. A duration of 0 applies t = 1 on the first step.
class ActionInterval : public FiniteTimeAction {
public:
    // Frame times summed in float fall a few ulps short of a duration that is a whole number of
    // frames; elapsed times this close to a boundary count as having reached it.
    static constexpr double kTimeEpsilon = 1e-5;

    bool initWithDuration(float duration);

    float getElapsed() const { return static_cast<float>(_elapsed); }

    ActionInterval* clone() const override;
    ActionInterval* reverse() const override;

    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;

protected:
    ActionInterval() = default;

    double _elapsed = 0.0;
    bool _firstTick = true;
};

}  // namespace engine
