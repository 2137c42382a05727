#pragma once

#include "engine/math/Vec2.h"
#include "timeline/Frame.h"

namespace timeline {

// Sets the node's anchor point when entered; anchors jump, they do not tween.
class AnchorPointFrame : public Frame {
public:
    ENGINE_CREATE_FUNC(AnchorPointFrame)

    void setAnchorPoint(const engine::Vec2& anchorPoint) { _anchorPoint = anchorPoint; }
    const engine::Vec2& getAnchorPoint() const { return _anchorPoint; }

    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

protected:
    AnchorPointFrame() = default;

    engine::Vec2 _anchorPoint;
};

}  // namespace timeline
