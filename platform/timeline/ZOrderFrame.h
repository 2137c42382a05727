#pragma once

#include "timeline/Frame.h"

namespace timeline {

// Sets the node's local z-order when entered.
class ZOrderFrame : public Frame {
public:
    ENGINE_CREATE_FUNC(ZOrderFrame)

    void setZOrder(int zOrder) { _zOrder = zOrder; }
    int getZOrder() const { return _zOrder; }

    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

protected:
    ZOrderFrame() = default;

    int _zOrder = 0;
};

}  // namespace timeline
