/*
 * Sets a node's opacity on entry and stores the distance to the next alpha frame, which apply then
 * scales by the eased progress.
 */
#include "timeline/AlphaFrame.h"

#include <algorithm>

#include "engine/node/Node.h"

namespace timeline {

void AlphaFrame::onEnter(Frame* nextFrame, int) {
    auto* next = dynamic_cast<AlphaFrame*>(nextFrame);
    _delta = next ? next->_alpha - _alpha : 0;
    if (_node) _node->setOpacity(_alpha);
}

void AlphaFrame::apply(float percent) {
    if (!_node || !_tween) return;
    const float v = static_cast<float>(_alpha) + static_cast<float>(_delta) * tweenPercent(percent);
    // From 255 towards 0, half eased progress gives 127.5, which is stored as 127.
    _node->setOpacity(static_cast<uint8_t>(std::clamp(v, 0.f, 255.f)));
}

Frame* AlphaFrame::clone() {
    AlphaFrame* copy = AlphaFrame::create();
    if (!copy) return nullptr;
    copy->copyFrameProperties(*this);
    copy->_alpha = _alpha;
    return copy;
}

}  // namespace timeline
