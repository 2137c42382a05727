#pragma once

#include "engine/math/Color.h"
#include "timeline/Frame.h"

namespace timeline {

// Sets the node's colour (RGB); tweens towards the next colour frame. Tweened channels are cut
// toward zero and held within 0..255, so an overshooting ease cannot wrap a channel around.
class ColorFrame : public Frame {
public:
    ENGINE_CREATE_FUNC(ColorFrame)

    void setColor(const engine::Color3B& color) { _color = color; }
    const engine::Color3B& getColor() const { return _color; }

    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    void apply(float percent) override;
    Frame* clone() override;

protected:
    ColorFrame() = default;

    engine::Color3B _color = engine::Color3B::WHITE;
    int _deltaR = 0, _deltaG = 0, _deltaB = 0;
};

}  // namespace timeline
