#pragma once

#include "timeline/Frame.h"

namespace timeline {

// Scales the node on both axes; tweens towards the next scale frame.
class ScaleFrame : public Frame {
public:
    ENGINE_CREATE_FUNC(ScaleFrame)

    void setScale(float scale) { _scaleX = _scaleY = scale; }
    void setScaleX(float scaleX) { _scaleX = scaleX; }
    void setScaleY(float scaleY) { _scaleY = scaleY; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }

    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    void apply(float percent) override;
    Frame* clone() override;

protected:
    ScaleFrame() = default;

    float _scaleX = 1.f;
    float _scaleY = 1.f;
    float _deltaX = 0.f;
    float _deltaY = 0.f;
};

}  // namespace timeline
