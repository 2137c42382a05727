#pragma once

#include <string>

#include "timeline/Frame.h"

namespace timeline {

// Hands itself to the action timeline's frame-event callback when the play head reaches its index
// (passing it while playing counts; being sent to a frame after it, or before the first key frame,
// does not).
class EventFrame : public Frame {
public:
    ENGINE_CREATE_FUNC(EventFrame)

    void setEvent(const std::string& event) { _event = event; }
    const std::string& getEvent() const { return _event; }

    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

protected:
    EventFrame() = default;

    std::string _event;
};

}  // namespace timeline
