#pragma once

#include <functional>

#include "framework/layers/RZLayer.h"

class RZSkeletonAnimation;

// The bubble that floats over a broken building or a waiting customer on the town map. A press
// swells it, a release inside pops it, and when the pop has played the owner's callback opens the
// building's repair game. The owner (the town map) says whether bubbles may be pressed at all, so
// only one bubble is handled at a time.
class ThoughtBubble : public RZLayer {
public:
    using ClickCallback = std::function<void(engine::Node*, void*)>;

    static ThoughtBubble* create();
    ~ThoughtBubble() override;

    bool init() override;

    virtual RZSkeletonAnimation* getBubbleSkeleton() const { return _skeleton; }

private:
    ThoughtBubble() = default;

    engine::Node* _owner = nullptr;
    RZSkeletonAnimation* _skeleton = nullptr;
    ClickCallback _onClick;
};
