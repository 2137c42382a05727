#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Scales the target from its scale at the start to a scale (one for both axes, or x and y).
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);

    ScaleTo* clone() const override;

    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo() = default;
    bool initWithScale(float duration, float scaleX, float scaleY);

    float _startX = 1.f, _startY = 1.f;
    float _endX = 1.f, _endY = 1.f;
};

}  // namespace engine
