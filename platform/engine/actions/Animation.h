#pragma once

#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class AnimationFrame;
class SpriteFrame;

// The pictures of a frame animation, in order. Each frame lasts its delay units times the delay per
// unit; the whole sequence plays `loops` times (at least once). With "restore original frame" the
// sprite shows what it showed before once the animation stops.
class Animation : public Ref {
public:
    static Animation* create();
    // One delay unit per frame; null frames are left out.
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames,
                                             float delayPerUnit = 0.f, unsigned loops = 1);
    static Animation* create(const std::vector<AnimationFrame*>& frames, float delayPerUnit,
                             unsigned loops = 1);
    ~Animation() override;

    // Appends a frame of one delay unit.
    void addSpriteFrame(SpriteFrame* frame);
    void addFrame(AnimationFrame* frame);
    const std::vector<AnimationFrame*>& getFrames() const { return _frames; }

    float getDelayPerUnit() const { return _delayPerUnit; }
    void setDelayPerUnit(float delayPerUnit) { _delayPerUnit = delayPerUnit; }
    unsigned getLoops() const { return _loops; }
    void setLoops(unsigned loops) { _loops = loops; }
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }
    void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }

    float getTotalDelayUnits() const;
    // One pass through the frames, in seconds.
    float getDuration() const { return getTotalDelayUnits() * _delayPerUnit; }

    // Shares the sprite frames; the frame records are new.
    Animation* clone() const;

private:
    Animation() = default;

    std::vector<AnimationFrame*> _frames;  // retained
    float _delayPerUnit = 0.f;
    unsigned _loops = 1;
    bool _restoreOriginalFrame = false;
};

}  // namespace engine
