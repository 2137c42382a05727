#include "framework/layout/RZInnerActionFrame.h"

#include <algorithm>
#include <climits>

#include "framework/layout/RZActionTimeline.h"
#include "framework/layout/RZLayerJson.h"
#include "timeline/Timeline.h"

RZInnerActionFrame* RZInnerActionFrame::create() {
    auto* frame = new RZInnerActionFrame();
    if (!frame->init()) {
        delete frame;
        return nullptr;
    }
    frame->autorelease();
    return frame;
}

void RZInnerActionFrame::onEnter(timeline::Frame*, int currentFrameIndex) {
    auto* nested = dynamic_cast<RZLayerJson*>(_node);
    if (!nested || currentFrameIndex != _frameIndex) return;
    RZActionTimeline* layoutTimeline = nested->getActionTimeline();
    if (!layoutTimeline) return;
    RZActionTimeline* inner = layoutTimeline->clone();
    if (!inner) return;
    inner->setTag(RZActionTimeline::kActionTag);
    // The key frame sets what the nested layout plays from here on. A looping outer animation
    // enters it once per turn, and a looping or held inner timeline never ends by itself, so the
    // earlier one goes rather than piling up on the nested layout.
    nested->stopAllAnimation();
    nested->runAction(inner);
    if (_innerActionType == SingleFrame) {
        inner->gotoFrameAndPause(_singleFrameIndex);
        return;
    }
    int start = _startFrameIndex;
    int end = _endFrameIndex;
    if (_enterWithName) {
        if (_animationName == timeline::ActionTimeline::kAnimationAllName) {
            start = 0;
            end = inner->getDuration();
        } else if (const timeline::AnimationInfo* info = inner->getAnimationInfo(_animationName)) {
            start = info->startIndex;
            end = info->endIndex;
        }
    }
    const timeline::ActionTimeline* outer = _timeline ? _timeline->getActionTimeline() : nullptr;
    if (outer) {
        // In 64 bits: frame numbers set through the API are not bounded the way a file's are.
        const long long remaining = static_cast<long long>(outer->getDuration()) - _frameIndex;
        if (remaining + start - end < 0)
            end = static_cast<int>(std::clamp<long long>(remaining + start, INT_MIN, INT_MAX));
    }
    inner->gotoFrameAndPlay(start, end, _innerActionType == LoopAction);
}

timeline::Frame* RZInnerActionFrame::clone() {
    RZInnerActionFrame* copy = create();
    if (!copy) return nullptr;
    copy->copyFrameProperties(*this);
    copy->setInnerActionType(_innerActionType);
    copy->setSingleFrameIndex(_singleFrameIndex);
    if (_enterWithName) {
        copy->setEnterWithName(true);
        copy->setAnimationName(_animationName);
    } else {
        copy->setStartFrameIndex(_startFrameIndex);
        copy->setEndFrameIndex(_endFrameIndex);
    }
    return copy;
}
