/*
 * Copies the settings for starting a nested timeline, shared fields included. A field added to
 * this class must be added to the copy helper too, or clones silently fall back to its default.
 */
#include "timeline/InnerActionFrame.h"

namespace timeline {

void InnerActionFrame::copyInnerActionProperties(const InnerActionFrame& source) {
    copyFrameProperties(source);
    _innerActionType = source._innerActionType;
    _singleFrameIndex = source._singleFrameIndex;
    _startFrameIndex = source._startFrameIndex;
    _endFrameIndex = source._endFrameIndex;
    _enterWithName = source._enterWithName;
    _animationName = source._animationName;
}

Frame* InnerActionFrame::clone() {
    InnerActionFrame* copy = InnerActionFrame::create();
    if (!copy) return nullptr;
    copy->copyInnerActionProperties(*this);
    return copy;
}

}  // namespace timeline
