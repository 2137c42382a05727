/*
 * Reports itself through its timeline to the owning player, but only when the head is exactly on
 * its index; an unowned frame or timeline stays silent.
 */
#include "timeline/EventFrame.h"

#include "timeline/ActionTimeline.h"
#include "timeline/Timeline.h"

namespace timeline {

void EventFrame::onEnter(Frame*, int currentFrameIndex) {
    if (currentFrameIndex != _frameIndex || !_timeline) return;
    if (ActionTimeline* owner = _timeline->getActionTimeline()) owner->emitFrameEvent(this);
}

Frame* EventFrame::clone() {
    EventFrame* copy = EventFrame::create();
    if (!copy) return nullptr;
    copy->copyFrameProperties(*this);
    copy->_event = _event;
    return copy;
}

}  // namespace timeline
