/*
 * Holds an ordered list of frames with the timing and loop settings that Animate reads. Both
 * filled create functions and clone add their frames through addFrame, which takes the reference
 * that the destructor gives back.
 */
#include "engine/actions/Animation.h"

#include "engine/actions/AnimationFrame.h"

namespace engine {

Animation* Animation::create() {
    auto* animation = new Animation();
    animation->autorelease();
    return animation;
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
    Animation* animation = create();
    for (SpriteFrame* frame : frames) animation->addSpriteFrame(frame);
    animation->_delayPerUnit = delayPerUnit;
    animation->_loops = loops;
    return animation;
}

Animation* Animation::create(const std::vector<AnimationFrame*>& frames, float delayPerUnit, unsigned loops) {
    Animation* animation = create();
    for (AnimationFrame* frame : frames) animation->addFrame(frame);
    animation->_delayPerUnit = delayPerUnit;
    animation->_loops = loops;
    return animation;
}

Animation::~Animation() {
    for (AnimationFrame* frame : _frames) frame->release();
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    // A null sprite frame makes AnimationFrame::create return null, which addFrame then skips.
    addFrame(AnimationFrame::create(frame, 1.f));
}

void Animation::addFrame(AnimationFrame* frame) {
    if (!frame) return;
    frame->retain();
    _frames.push_back(frame);
}

float Animation::getTotalDelayUnits() const {
    float units = 0.f;
    // Summed on each call, so later changes to a frame's delay units count. Units 1, 2, 1 give 4,
    // or 2 seconds at 0.5 per unit.
    for (const AnimationFrame* frame : _frames) units += frame->getDelayUnits();
    return units;
}

Animation* Animation::clone() const {
    Animation* copy = create();
    // Frames are cloned, not shared, so changing a delay in the copy leaves this animation alone.
    for (const AnimationFrame* frame : _frames) copy->addFrame(frame->clone());
    copy->_delayPerUnit = _delayPerUnit;
    copy->_loops = _loops;
    copy->_restoreOriginalFrame = _restoreOriginalFrame;
    return copy;
}

}  // namespace engine
