#pragma once

#include "timeline/Frame.h"

namespace timeline {

// Shows or hides the node when entered.
class VisibleFrame : public Frame {
public:
    ENGINE_CREATE_FUNC(VisibleFrame)

    void setVisible(bool visible) { _visible = visible; }
    bool isVisible() const { return _visible; }

    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

protected:
    VisibleFrame() = default;

    bool _visible = true;
};

}  // namespace timeline
