#pragma once

#include <cstdint>

#include "timeline/Frame.h"

namespace timeline {

// Sets the node's opacity; tweens towards the next opacity frame, cut toward zero and held within
// 0..255 like colour channels.
class AlphaFrame : public Frame {
public:
    ENGINE_CREATE_FUNC(AlphaFrame)

    void setAlpha(uint8_t alpha) { _alpha = alpha; }
    uint8_t getAlpha() const { return _alpha; }

    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    void apply(float percent) override;
    Frame* clone() override;

protected:
    AlphaFrame() = default;

    uint8_t _alpha = 255;
    int _delta = 0;
};

}  // namespace timeline
