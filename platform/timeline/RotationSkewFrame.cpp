/*
 * Skews a node from one key frame to the next: onEnter sets this frame's skews and stores the
 * differences, which apply later scales, so onEnter has to run first.
 */
#include "timeline/RotationSkewFrame.h"

#include "engine/node/Node.h"

namespace timeline {

void RotationSkewFrame::onEnter(Frame* nextFrame, int) {
    auto* next = dynamic_cast<RotationSkewFrame*>(nextFrame);
    // With no next frame, or one of another type, the differences are zero and apply holds this
    // frame's skews.
    _deltaX = next ? next->_skewX - _skewX : 0.f;
    _deltaY = next ? next->_skewY - _skewY : 0.f;
    if (!_node) return;
    _node->setRotationSkewX(_skewX);
    _node->setRotationSkewY(_skewY);
}

void RotationSkewFrame::apply(float percent) {
    if (!_node || !_tween) return;
    const float p = tweenPercent(percent);
    _node->setRotationSkewX(_skewX + _deltaX * p);
    _node->setRotationSkewY(_skewY + _deltaY * p);
}

Frame* RotationSkewFrame::clone() {
    RotationSkewFrame* copy = RotationSkewFrame::create();
    if (!copy) return nullptr;
    copy->copyFrameProperties(*this);
    copy->_skewX = _skewX;
    copy->_skewY = _skewY;
    return copy;
}

}  // namespace timeline
