#pragma once

#include "timeline/Frame.h"

namespace timeline {

// Sets the node's two rotation skews (clockwise degrees); tweens towards the next such frame, by
// the plain difference: a turn from 350 to 10 goes back through 180, as the editor drew it.
class RotationSkewFrame : public Frame {
public:
    ENGINE_CREATE_FUNC(RotationSkewFrame)

    void setSkewX(float skewX) { _skewX = skewX; }
    void setSkewY(float skewY) { _skewY = skewY; }
    float getSkewX() const { return _skewX; }
    float getSkewY() const { return _skewY; }

    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    void apply(float percent) override;
    Frame* clone() override;

protected:
    RotationSkewFrame() = default;

    float _skewX = 0.f;
    float _skewY = 0.f;
    float _deltaX = 0.f;
    float _deltaY = 0.f;
};

}  // namespace timeline
