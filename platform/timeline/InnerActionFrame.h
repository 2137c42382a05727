#pragma once

#include <string>

#include "timeline/Frame.h"

namespace timeline {

// Starts the timeline of a nested layout: loop a range, play it once, or hold one frame. The range
// is either given by indexes or, with the enter-with-name flag, by the name of one of the nested
// timeline's animations. Only the layout layer knows a nested layout's timeline, so the layer's own
// frame kind overrides `onEnter`; this one carries the values.
class InnerActionFrame : public Frame {
public:
    enum InnerActionType { LoopAction = 0, NoLoopAction = 1, SingleFrame = 2 };

    ENGINE_CREATE_FUNC(InnerActionFrame)

    void setInnerActionType(InnerActionType type) { _innerActionType = type; }
    InnerActionType getInnerActionType() const { return _innerActionType; }
    void setSingleFrameIndex(int index) { _singleFrameIndex = index; }
    int getSingleFrameIndex() const { return _singleFrameIndex; }
    void setStartFrameIndex(int index) { _startFrameIndex = index; }
    int getStartFrameIndex() const { return _startFrameIndex; }
    void setEndFrameIndex(int index) { _endFrameIndex = index; }
    int getEndFrameIndex() const { return _endFrameIndex; }
    void setEnterWithName(bool enterWithName) { _enterWithName = enterWithName; }
    bool isEnterWithName() const { return _enterWithName; }
    void setAnimationName(const std::string& name) { _animationName = name; }
    const std::string& getAnimationName() const { return _animationName; }

    Frame* clone() override;

protected:
    InnerActionFrame() = default;

    // The values of this kind, for subclasses' `clone`.
    void copyInnerActionProperties(const InnerActionFrame& source);

    InnerActionType _innerActionType = LoopAction;
    int _singleFrameIndex = 0;
    int _startFrameIndex = 0;
    int _endFrameIndex = 0;
    bool _enterWithName = false;
    std::string _animationName;
};

}  // namespace timeline
