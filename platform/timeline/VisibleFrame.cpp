/*
 * Hands a stored visibility flag to the bound node when the key frame is entered, and does nothing
 * while unbound.
 */
#include "timeline/VisibleFrame.h"

#include "engine/node/Node.h"

namespace timeline {

void VisibleFrame::onEnter(Frame*, int) {
    if (_node) _node->setVisible(_visible);
}

Frame* VisibleFrame::clone() {
    VisibleFrame* copy = VisibleFrame::create();
    if (!copy) return nullptr;
    copy->copyFrameProperties(*this);
    copy->_visible = _visible;
    return copy;
}

}  // namespace timeline
