#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Shears the target from its skews at the start to skew X and Y (degrees).
class SkewTo : public ActionInterval {
public:
    static SkewTo* create(float duration, float skewX, float skewY);

    SkewTo* clone() const override;

    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    SkewTo() = default;

    float _startX = 0.f, _startY = 0.f;
    float _endX = 0.f, _endY = 0.f;
};

}  // namespace engine
