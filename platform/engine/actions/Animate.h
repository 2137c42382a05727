#pragma once

#include <vector>

#include "engine/actions/ActionInterval.h"

namespace engine {

class Animation;
class Sprite;
class SpriteFrame;

// Shows the frames of an animation on a sprite. The duration is one pass through the frames times
// the animation's loops (at least one). Frame i comes up once the progress within the current loop
// reaches its start (the delay units before it over all units), so the first frame shows at once
// and the last one is left showing at the end, unless the animation restores the original frame:
// then the sprite shows what it showed at the start again when the action stops (done or not).
// A target that is not a sprite is left alone (logged).
class Animate : public ActionInterval {
public:
    // Null for a null animation. The animation is retained.
    static Animate* create(Animation* animation);
    ~Animate() override;

    Animation* getAnimation() const { return _animation; }
    // Index of the frame shown last by this run, -1 before the first.
    int getCurrentFrameIndex() const { return _currentFrame; }

    Animate* clone() const override;
    // The frames in the opposite order, with the same timing, loops and restore flag.
    Animate* reverse() const override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    Animate() = default;
    bool initWithAnimation(Animation* animation);

private:
    Animation* _animation = nullptr;  // retained
    // Start of each frame as a fraction of one loop.
    std::vector<float> _splitTimes;
    Sprite* _sprite = nullptr;              // the target as a sprite, while running
    SpriteFrame* _originalFrame = nullptr;  // retained while running, with restore on
    size_t _nextFrame = 0;
    unsigned _executedLoops = 0;
    int _currentFrame = -1;
};

}  // namespace engine
