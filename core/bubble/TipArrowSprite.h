#pragma once

#include "engine/math/Vec2.h"
#include "framework/sprites/RZSprite.h"

namespace engine {
class FiniteTimeAction;
}
class UnionData;

// The hint arrow of the repair games: 0 poke, 1 pulse, 2 slide, 3 swing, 4 jump.
enum TQAniTypeArrow {
    TQAniTypeArrowPoke = 0,
    TQAniTypeArrowPulse = 1,
    TQAniTypeArrowSlide = 2,
    TQAniTypeArrowSwing = 3,
    TQAniTypeArrowJump = 4,
};

// A hidden arrow that, when asked, shows itself, plays one short motion once or again every few
// seconds, and vanishes. Between motions it is hidden and transparent at its saved place, angle
// and size.
class TipArrowSprite : public RZSprite {
public:
    // Null when the picture cannot be loaded.
    static TipArrowSprite* create(const char* file, const engine::Vec2& position, float rotation,
                                  float scale);
    // Takes the placeholder's picture, settings and z order and removes the placeholder; the
    // caller adds the arrow where the placeholder was.
    static TipArrowSprite* create(RZSprite* placeholder);
    ~TipArrowSprite() override;

    virtual float getmoveDistance() const { return _moveDistance; }
    virtual void setmoveDistance(float distance) { _moveDistance = distance; }
    void onEnter() override;

    // Replaces any running motion. A type outside 0 to 4 is logged and nothing plays.
    void playTipAni(int type, bool repeat, float delay, float interval, float speed);
    void playTipAniNotRapeat(int type) { playTipAni(type, false, 0.f, 3.f, 1.f); }
    void playTipAniDelay(int type, float delay) { playTipAni(type, true, delay, 3.f, 1.f); }
    // Each argument when present and of its kind (bool, float, float), else true, 0, 3.
    void playTipAniDefault(int type, UnionData* repeat = nullptr, UnionData* delay = nullptr,
                           UnionData* interval = nullptr);
    // Stops, puts the saved place, angle and size back at once, hidden and transparent.
    void stopTipAni();

    // Each sets the value and keeps it as the one stopTipAni puts back.
    void updatePosition(const engine::Vec2& position);
    void updateRotation(float rotation);
    void updateScale(float scale);
    // The slide always goes -|x| along the arrow.
    void resetMoveDistance(float x);
    // Turns only the shown angle of the poke and the slide; their direction follows the arrow.
    void correctArrowRotation(float degrees) { _rotationCorrection = degrees; }

private:
    TipArrowSprite() = default;
    engine::FiniteTimeAction* motion(int type, float speed);

    float _rotationCorrection = 0.f;
    float _moveDistance = -50.f;
};
