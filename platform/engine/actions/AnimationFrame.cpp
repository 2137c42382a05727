/*
 * Pairs a retained sprite frame with its delay units; create and clone both store the picture
 * through setSpriteFrame, which keeps the reference count right.
 */
#include "engine/actions/AnimationFrame.h"

#include "engine/sprites/SpriteFrame.h"

namespace engine {

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits) {
    if (!spriteFrame) return nullptr;
    auto* frame = new AnimationFrame();
    frame->setSpriteFrame(spriteFrame);
    frame->_delayUnits = delayUnits;
    frame->autorelease();
    return frame;
}

AnimationFrame::~AnimationFrame() {
    if (_spriteFrame) _spriteFrame->release();
}

void AnimationFrame::setSpriteFrame(SpriteFrame* spriteFrame) {
    // Null is ignored and leaves the current picture in place, so a created frame keeps a picture
    // for clone to pass on.
    if (spriteFrame == _spriteFrame || !spriteFrame) return;
    spriteFrame->retain();
    if (_spriteFrame) _spriteFrame->release();
    _spriteFrame = spriteFrame;
}

AnimationFrame* AnimationFrame::clone() const {
    return create(_spriteFrame, _delayUnits);
}

}  // namespace engine
