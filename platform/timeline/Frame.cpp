#include "timeline/Frame.h"

namespace timeline {

Frame::~Frame() = default;

void Frame::onEnter(Frame*, int) {}

void Frame::apply(float) {}

float Frame::tweenPercent(float percent) const {
    if (_tweenType == kCustomEasing) {
        // The editor's curve runs through four control points; only their heights shape the
        // progress, the horizontal axis stays the linear time.
        if (_easingParams.size() < 8) return percent;
        const float t = percent, u = 1.f - percent;
        const float* p = _easingParams.data();
        return p[1] * u * u * u + 3.f * p[3] * t * u * u + 3.f * p[5] * t * t * u + p[7] * t * t * t;
    }
    return percent;
}

void Frame::copyFrameProperties(const Frame& source) {
    _frameIndex = source._frameIndex;
    _tween = source._tween;
    _tweenType = source._tweenType;
    _easingParams = source._easingParams;
}

}  // namespace timeline
