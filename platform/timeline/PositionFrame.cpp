/*
 * Places a node on entry, then moves it along the stored offset to the next position frame.
 */
#include "timeline/PositionFrame.h"

#include "engine/node/Node.h"

namespace timeline {

void PositionFrame::onEnter(Frame* nextFrame, int) {
    auto* next = dynamic_cast<PositionFrame*>(nextFrame);
    _delta = next ? next->_position - _position : engine::Vec2();
    if (_node) _node->setPosition(_position);
}

void PositionFrame::apply(float percent) {
    if (!_node || !_tween) return;
    // From x 10 to 30, progress 0.25 gives 15; nothing is clamped, so an ease reaching 1.1
    // overshoots to 32.
    _node->setPosition(_position + _delta * tweenPercent(percent));
}

Frame* PositionFrame::clone() {
    PositionFrame* copy = PositionFrame::create();
    if (!copy) return nullptr;
    copy->copyFrameProperties(*this);
    copy->_position = _position;
    return copy;
}

}  // namespace timeline
