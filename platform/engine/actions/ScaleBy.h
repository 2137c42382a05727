#pragma once

#include "engine/actions/ScaleTo.h"

namespace engine {

// Multiplies the target's scale at the start by a factor (one for both axes, or x and y).
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float factor);
    static ScaleBy* create(float duration, float factorX, float factorY);

    ScaleBy* clone() const override;
    // Scales by the inverse factors.
    ScaleBy* reverse() const override;

    void startWithTarget(Node* target) override;

protected:
    ScaleBy() = default;

    float _factorX = 1.f, _factorY = 1.f;
};

}  // namespace engine
