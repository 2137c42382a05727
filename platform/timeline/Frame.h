#pragma once

#include <vector>

#include "engine/base/Ref.h"

namespace engine {
class Node;
}

namespace timeline {

class Timeline;

// One key frame of a timeline. The timeline enters a frame when its play head reaches the frame's
// index (`onEnter`, which sets the frame's values on the bound node) and, while the head is between a
// tweened frame and the next key frame, asks the first one to `apply` the eased mix of the two.
//
// Frames are made and filled by the layout reader, or by hand; subclasses override `onEnter`,
// `apply` and `clone`.
class Frame : public engine::Ref {
public:
    // Tween type that takes its curve from the easing parameters.
    static constexpr int kCustomEasing = -1;

    ~Frame() override;
    virtual bool init() { return true; }

    void setFrameIndex(int index) { _frameIndex = index; }
    int getFrameIndex() const { return _frameIndex; }

    // Whether values interpolate from this frame to the next one (true by default).
    void setTween(bool tween) { _tween = tween; }
    bool isTween() const { return _tween; }

    // The ease numbering of the layout editor; anything unknown interpolates linearly.
    void setTweenType(int type) { _tweenType = type; }
    int getTweenType() const { return _tweenType; }

    // x1, y1, x2, y2, ... of the control points of a custom curve.
    void setEasingParams(const std::vector<float>& params) { _easingParams = params; }
    const std::vector<float>& getEasingParams() const { return _easingParams; }

    // Not retained: the owning timeline keeps the node alive and rebinds its frames.
    virtual void setNode(engine::Node* node) { _node = node; }
    engine::Node* getNode() const { return _node; }

    void setTimeline(Timeline* timeline) { _timeline = timeline; }
    Timeline* getTimeline() const { return _timeline; }

    // The play head reached this frame. `nextFrame` is the following key frame of the same timeline
    // (null for the last one); `currentFrameIndex` is where the head is, which differs from this
    // frame's index when the timeline was sent to a frame inside this frame's span, or to a frame
    // before its first key frame.
    virtual void onEnter(Frame* nextFrame, int currentFrameIndex);
    // `percent` in [0, 1): how far the head is from this frame to the next.
    virtual void apply(float percent);
    // A copy of the frame's values, unbound, autoreleased.
    virtual Frame* clone() = 0;

    // Eased progress for a linear `percent`, by this frame's tween type.
    float tweenPercent(float percent) const;

protected:
    Frame() = default;

    // The fields every frame kind shares, for subclasses' `clone`.
    void copyFrameProperties(const Frame& source);

    int _frameIndex = 0;
    bool _tween = true;
    int _tweenType = 0;
    std::vector<float> _easingParams;
    engine::Node* _node = nullptr;
    Timeline* _timeline = nullptr;
};

}  // namespace timeline
