/*
 * Sets a node's colour on entry and records a signed difference per channel, which apply mixes in;
 * without a following colour frame the differences are 0 and the colour holds.
 */
#include "timeline/ColorFrame.h"

#include <algorithm>

#include "engine/node/Node.h"

namespace timeline {

namespace {
uint8_t mixChannel(uint8_t from, int delta, float p) {
    // From 200 with a delta of 55, an ease overshooting to 1.2 gives 266, held at 255; casting 266
    // unclamped would be undefined.
    const float v = static_cast<float>(from) + static_cast<float>(delta) * p;
    return static_cast<uint8_t>(std::clamp(v, 0.f, 255.f));
}
}  // namespace

void ColorFrame::onEnter(Frame* nextFrame, int) {
    auto* next = dynamic_cast<ColorFrame*>(nextFrame);
    _deltaR = next ? next->_color.r - _color.r : 0;
    _deltaG = next ? next->_color.g - _color.g : 0;
    _deltaB = next ? next->_color.b - _color.b : 0;
    if (_node) _node->setColor(_color);
}

void ColorFrame::apply(float percent) {
    if (!_node || !_tween) return;
    const float p = tweenPercent(percent);
    _node->setColor(engine::Color3B(mixChannel(_color.r, _deltaR, p), mixChannel(_color.g, _deltaG, p),
                                    mixChannel(_color.b, _deltaB, p)));
}

Frame* ColorFrame::clone() {
    ColorFrame* copy = ColorFrame::create();
    if (!copy) return nullptr;
    copy->copyFrameProperties(*this);
    copy->_color = _color;
    return copy;
}

}  // namespace timeline
