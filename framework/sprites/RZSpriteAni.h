#pragma once

#include <string>

#include "framework/sprites/RZSprite.h"

namespace engine {
class Action;
class Animation;
}  // namespace engine

// A framework sprite that plays a frame animation made of numbered image files.
class RZSpriteAni : public RZSprite {
public:
    static constexpr int kAniActionTag = 1331;

    // Null when the file cannot be loaded.
    static RZSpriteAni* create(const std::string& file);

    ~RZSpriteAni() override;

    // The frames are the files prefix + (firstNumber + i, zero-padded to digits) + ".png" for i
    // below count, each shown whole; files that cannot be loaded are left out. Stops the sprite's
    // actions and replaces any earlier animation.
    void initAni(const std::string& prefix, int count, float delayPerUnit, unsigned loops,
                 bool restoreOriginalFrame, int firstNumber, int digits);
    void playAni(bool loop, bool restore, bool reverse);
    // Runs `action` as the animation; null only stops the running one.
    void playAni(engine::Action* action, bool restore);
    // With restore, the sprite shows its own file again.
    void stopAni(bool restore);
    void restoreToOriginalFrame();
    engine::Animation* getAnimation() const { return _animation; }

protected:
    RZSpriteAni() = default;

private:
    engine::Animation* _animation = nullptr;  // retained
};
