#pragma once

#include "engine/base/Ref.h"
#include "engine/math/Vec2.h"

class RZSkeletonAnimation;

// A fish swimming in the bowl: straight ahead, mirrored off the walls, now and then a wiggle, and
// a snap at food it meets. It grows small, middle, big with what it eats.
class FishEntity : public engine::Ref {
public:
    enum State { kSwimming = 1, kWiggleDue = 2, kWiggling = 3, kEating = 5 };
    enum Size { kSmall = 0, kMiddle = 1, kBig = 2 };

    static FishEntity* create(RZSkeletonAnimation* skeleton);

    // One swim step along the direction.
    void act();
    // A mirror on the wall `edge` (0 left, 1 right, 2 top, 3 bottom) of `segments` (eight points,
    // two per wall).
    void changeDir(int edge, const engine::Vec2* segments);
    void playSwimAnim();
    void playEatAnim();

    // The flips for a fish turned `rotation` degrees after bouncing off `edge`, given the flips it had.
    static void flipsAfterBounce(int edge, float rotation, bool& flipX, bool& flipY);

    int state = kSwimming;
    RZSkeletonAnimation* skeleton = nullptr;
    engine::Vec2 direction;
    float speed = 1.5f;
    float timer = 0.f;
    int size = kSmall;

private:
    FishEntity() = default;
    void _flipFish(int edge, RZSkeletonAnimation* fish);
};
