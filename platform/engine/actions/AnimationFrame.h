#pragma once

#include "engine/base/Ref.h"

namespace engine {

class SpriteFrame;

// One picture of a frame animation and how long it stays, in delay units of its animation.
class AnimationFrame : public Ref {
public:
    // Null for a null sprite frame.
    static AnimationFrame* create(SpriteFrame* spriteFrame, float delayUnits = 1.f);
    ~AnimationFrame() override;

    SpriteFrame* getSpriteFrame() const { return _spriteFrame; }
    void setSpriteFrame(SpriteFrame* spriteFrame);
    float getDelayUnits() const { return _delayUnits; }
    void setDelayUnits(float delayUnits) { _delayUnits = delayUnits; }

    AnimationFrame* clone() const;

private:
    AnimationFrame() = default;

    SpriteFrame* _spriteFrame = nullptr;  // retained
    float _delayUnits = 1.f;
};

}  // namespace engine
