#pragma once

#include "timeline/InnerActionFrame.h"

// The key frame that starts a nested layout's own timeline from the outer one: a clone of the
// nested layout's template runs on the nested layout, looping, once, or held on one frame, in
// place of whatever timeline the nested layout was playing. The inner range is cut so that it ends
// no later than the outer timeline.
class RZInnerActionFrame : public timeline::InnerActionFrame {
public:
    static RZInnerActionFrame* create();

    void onEnter(timeline::Frame* nextFrame, int currentFrameIndex) override;
    timeline::Frame* clone() override;

protected:
    RZInnerActionFrame() = default;
};
