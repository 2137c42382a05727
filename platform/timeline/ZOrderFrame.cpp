/*
 * Hands a stored z-order to the bound node on entry, as a jump: no values in between are computed
 * here.
 */
#include "timeline/ZOrderFrame.h"

#include "engine/node/Node.h"

namespace timeline {

void ZOrderFrame::onEnter(Frame*, int) {
    if (_node) _node->setLocalZOrder(_zOrder);
}

Frame* ZOrderFrame::clone() {
    ZOrderFrame* copy = ZOrderFrame::create();
    if (!copy) return nullptr;
    copy->copyFrameProperties(*this);
    copy->_zOrder = _zOrder;
    return copy;
}

}  // namespace timeline
