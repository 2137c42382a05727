/*
 * Writes the stored anchor point to the bound node on entry; with no apply override, the value
 * holds until another frame changes it.
 */
#include "timeline/AnchorPointFrame.h"

#include "engine/node/Node.h"

namespace timeline {

void AnchorPointFrame::onEnter(Frame*, int) {
    if (_node) _node->setAnchorPoint(_anchorPoint);
}

Frame* AnchorPointFrame::clone() {
    AnchorPointFrame* copy = AnchorPointFrame::create();
    if (!copy) return nullptr;
    copy->copyFrameProperties(*this);
    copy->_anchorPoint = _anchorPoint;
    return copy;
}

}  // namespace timeline
