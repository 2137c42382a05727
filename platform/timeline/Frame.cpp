/*
 * Supplies the do-nothing defaults, easing and field copying that the frame kinds build on.
 */
#include "timeline/Frame.h"

#include "engine/actions/TweenFunction.h"

namespace timeline {

Frame::~Frame() = default;

void Frame::onEnter(Frame*, int) {}

void Frame::apply(float) {}

float Frame::tweenPercent(float percent) const {
    return engine::tweenfunc::tweenTo(percent, _tweenType, _easingParams.data(),
                                      static_cast<int>(_easingParams.size()));
}

// Leaves out _node and _timeline, so a clone starts unbound and must be attached afresh.
void Frame::copyFrameProperties(const Frame& source) {
    _frameIndex = source._frameIndex;
    _tween = source._tween;
    _tweenType = source._tweenType;
    _easingParams = source._easingParams;
}

}  // namespace timeline
