/*
 * Moves one fish and turns it at the walls. act advances it along `direction` and sets the
 * vertical flip from its rotation, while changeDir mirrors direction and rotation and picks the
 * flips from a table. The swim and eat animations are chosen by `size`, which must stay within 0
 * to 2.
 */
#include "games/p009/FishEntity.h"

#include <cmath>
#include <cstdlib>

#include "framework/skeleton/RZSkeletonAnimation.h"
#include "skeleton/Skeleton.h"

namespace {
const char* const kSwim[] = {"aniSmall_swim", "aniMiddle_swim", "aniBig_swim"};
const char* const kEat[] = {"aniSmall_eat", "aniMiddle_eat", "aniBig_eat"};
const char* const kGrow[] = {"aniChange01", "aniChange02", nullptr};

bool headsLeft(float rotation) {
    // The sign and fraction are dropped, so -100.7 counts as 100 and heads left.
    const int c = std::abs(static_cast<int>(rotation)) % 360;
    return c >= 91 && c <= 269;
}
}  // namespace

// The new fish is autoreleased, so a caller that keeps it must retain it.
FishEntity* FishEntity::create(RZSkeletonAnimation* skeleton) {
    auto* fish = new FishEntity();
    fish->skeleton = skeleton;
    fish->autorelease();
    return fish;
}

void FishEntity::act() {
    if (!skeleton) return;
    if (spSkeleton* s = skeleton->getSkeleton()) s->flipY = headsLeft(skeleton->getRotation());
    skeleton->setPosition(skeleton->getPosition() + direction * speed);
}

// Bounces off wall `edge`, whose end points are segments[2 * edge] and the one after it. Other
// indices are ignored.
void FishEntity::changeDir(int edge, const engine::Vec2* segments) {
    if (!skeleton || edge < 0 || edge > 3) return;
    const engine::Vec2 e = segments[edge * 2 + 1] - segments[edge * 2];
    engine::Vec2 n(-e.y, e.x);
    n.normalize();
    const engine::Vec2 d = direction;
    // Mirrors the direction: with d (1,-1) and n (0,1), r is (1,1). The normal's sign cancels out,
    // so the segment may run either way.
    const engine::Vec2 r = d - n * (2.f * d.dot(n));
    const float g = r.getAngle(d);
    skeleton->stopAllActions();
    state = kSwimming;
    timer = 0.f;
    skeleton->setRotation(skeleton->getRotation() + 180.f + g * 57.29578f);
    // Must follow setRotation, because the table is read with the new rotation.
    _flipFish(edge, skeleton);
    direction = r;
}

void FishEntity::flipsAfterBounce(int edge, float rotation, bool& flipX, bool& flipY) {
    const int c = std::abs(static_cast<int>(rotation) % 360);
    // Rows: the quadrant of the turned fish, then the four axis angles; columns: the wall.
    // 1 on, 0 off, 2 toggle, -1 unchanged.
    struct Flip {
        int x, y;
    };
    static const Flip kQuadrant[4][4] = {
        {{1, 0}, {0, 0}, {1, 0}, {0, 0}},
        {{0, 1}, {1, 1}, {1, 1}, {0, 1}},
        {{0, 1}, {1, 1}, {0, 1}, {1, 1}},
        {{1, 0}, {0, 0}, {0, 0}, {1, 0}},
    };
    static const Flip kAxis[4][4] = {
        {{2, 0}, {2, 0}, {-1, -1}, {-1, -1}},
        {{-1, -1}, {-1, -1}, {2, 0}, {0, 2}},
        {{2, 0}, {2, 0}, {-1, -1}, {-1, -1}},
        {{-1, -1}, {-1, -1}, {0, 2}, {2, 0}},
    };
    Flip f{-1, -1};
    // Exact multiples of 90 have their own table: 180 reads kAxis[2], while 100 reads
    // kQuadrant[1], which for wall 2 turns both flips on.
    if (c % 90 == 0)
        f = kAxis[c / 90][edge];
    else
        f = kQuadrant[c / 90][edge];
    auto apply = [](int how, bool& flag) {
        if (how == 0) flag = false;
        if (how == 1) flag = true;
        if (how == 2) flag = !flag;
    };
    apply(f.x, flipX);
    apply(f.y, flipY);
}

void FishEntity::_flipFish(int edge, RZSkeletonAnimation* fish) {
    spSkeleton* s = fish ? fish->getSkeleton() : nullptr;
    if (!s) return;
    flipsAfterBounce(edge, fish->getRotation(), s->flipX, s->flipY);
}

void FishEntity::playSwimAnim() {
    if (!skeleton) return;
    skeleton->stopAllAnimation();
    skeleton->playAnimation(kSwim[size], true);
}

void FishEntity::playEatAnim() {
    if (!skeleton) return;
    skeleton->stopAllAnimation();
    skeleton->playAnimation(kEat[size], false);
    // Queued behind the eating; the largest size has no entry and grows no further.
    if (kGrow[size]) skeleton->addAnimation(kGrow[size], false);
}
