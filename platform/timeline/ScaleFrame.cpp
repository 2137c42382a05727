/*
 * Scales a node between key frames: onEnter stores the distance to the next scale frame, and apply
 * adds a share of it.
 */
#include "timeline/ScaleFrame.h"

#include "engine/node/Node.h"

namespace timeline {

void ScaleFrame::onEnter(Frame* nextFrame, int) {
    auto* next = dynamic_cast<ScaleFrame*>(nextFrame);
    _deltaX = next ? next->_scaleX - _scaleX : 0.f;
    _deltaY = next ? next->_scaleY - _scaleY : 0.f;
    if (_node) _node->setScale(_scaleX, _scaleY);
}

void ScaleFrame::apply(float percent) {
    if (!_node || !_tween) return;
    const float p = tweenPercent(percent);
    // From 1 towards 3 the difference is 2, so p = 0.5 gives 2.
    _node->setScale(_scaleX + _deltaX * p, _scaleY + _deltaY * p);
}

Frame* ScaleFrame::clone() {
    ScaleFrame* copy = ScaleFrame::create();
    if (!copy) return nullptr;
    copy->copyFrameProperties(*this);
    copy->_scaleX = _scaleX;
    copy->_scaleY = _scaleY;
    return copy;
}

}  // namespace timeline
