// The fish in the water and the feeding: each fish swims, bounces off the walls, wiggles now and
// then and snaps at food near its mouth; the hand brings a feed bag that drops food when shaken.
#include <algorithm>
#include <cmath>

#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p009/FishEntity.h"
#include "games/p009/P009.h"
#include "skeleton/Skeleton.h"

using engine::Vec2;

namespace {
constexpr float kRadToDeg = 57.29578f;

// Tells whether the rotation has passed a quarter turn from the starting pose, where the fish
// would be upside down unless flipped. The sign and whole turns are dropped: -180 and 540 both
// become 180, which is true, while 450 becomes 90, which is false.
bool headsLeft(float rotation) {
    const int c = std::abs(static_cast<int>(rotation)) % 360;
    return c >= 91 && c <= 269;
}
}  // namespace

// Wraps a skeleton in a FishEntity and sets it swimming to the left with a random tilt. Rotation
// counts clockwise and the angle counter-clockwise, hence 180 - r: for r = 10 the angle is 170 and
// the direction about (-0.98, 0.17), left and slightly up.
void P009::_createOneFish(RZSkeletonAnimation* skeleton) {
    if (!skeleton) return;
    FishEntity* fish = FishEntity::create(skeleton);
    const int r = 20 - RZUtils::randomInt(40);
    const float angle = static_cast<float>(180 - r) / kRadToDeg;
    fish->direction = Vec2(std::cos(angle), std::sin(angle));
    skeleton->setRotation(static_cast<float>(r));
    // Runs when an animation completes. During a meal a change clip or aniBig_eat returns the fish
    // to swimming; aniSmall_eat and aniMiddle_eat just play a sound, so the fish stays in kEating
    // until a later clip ends it.
    skeleton->setCompleteListener([fish](int, int) {
        RZSkeletonAnimation* s = fish->skeleton;
        const std::string name = s->getPlayingAnimationName(0);
        if (fish->state == FishEntity::kEating &&
            (name == "aniChange01" || name == "aniChange02" || name == "aniBig_eat")) {
            fish->state = FishEntity::kSwimming;
            fish->playSwimAnim();
        } else if (name == "aniSmall_eat" || name == "aniMiddle_eat" || name == "aniBig_eat") {
            Common::sound.play("Common:button2");
        }
    });
    fish->playSwimAnim();
    skeleton->setUserRef(fish);
    _fish.push_back(fish);
    ++_fishCount;
}

// Advances the fish by one frame. The bowl is set to scale 1 for the loop, so world positions and
// ranges are measured at one size whatever zoom is showing, and the scale is put back at the end.
// An early return in between would leave the bowl at the wrong size.
void P009::_fishact(float dt) {
    const float sx = _bowl->getScaleX(), sy = _bowl->getScaleY();
    _bowl->setScale(1.f);
    for (FishEntity* fish : _fish) {
        RZSkeletonAnimation* s = fish->skeleton;
        if (fish->state == FishEntity::kSwimming) fish->timer += dt;
        // After more than two seconds of swimming one roll is made, with about one chance in five
        // of a wiggle. The timer restarts either way, so a failed roll is not repeated on the next
        // frame.
        if (fish->timer > 2.f && fish->state == FishEntity::kSwimming) {
            if (RZUtils::randomInt(100) % 5 == 0) fish->state = FishEntity::kWiggleDue;
            fish->timer = 0.f;
        }
        if (fish->state == FishEntity::kSwimming) {
            int edge = -1;
            Vec2 segments[8];
            // A fish about to hit a wall turns in this frame instead of moving; changeDir gets the
            // wall's index and the same segments that were tested.
            if (_checkFishEdgeCollision(fish, edge, segments)) {
                fish->changeDir(edge, segments);
            } else {
                fish->act();
                _encounterFood(fish);
                _changeMouthNode(fish);
            }
        } else if (fish->state == FishEntity::kWiggleDue) {
            // kWiggleDue lasts just until this line, so the action is started a single time. The
            // two turns of 20 and -20 degrees cancel out, and the fish does not advance meanwhile
            // because act() belongs to kSwimming.
            fish->state = FishEntity::kWiggling;
            s->stopAllActions();
            s->runAction(
                engine::Sequence::create(engine::EaseIn::create(engine::RotateBy::create(0.5f, 20.f), 1.f),
                                         engine::EaseOut::create(engine::RotateBy::create(0.5f, -20.f), 1.f),
                                         engine::CallFunc::create([fish] {
                                             fish->state = FishEntity::kSwimming;
                                             fish->timer = 0.f;
                                         }),
                                         nullptr));
        }
    }
    _bowl->setScaleX(sx);
    _bowl->setScaleY(sy);
}

// Looks ahead along the heading and reports the first wall that the path crosses. The reach grows
// with size: at speed 2 and size 2 a unit direction gives 40 points. Without a range node nothing
// is reported and the segments stay unset.
bool P009::_checkFishEdgeCollision(FishEntity* fish, int& edge, Vec2* segments) {
    const float s = std::max(1.f, static_cast<float>(fish->size));
    const Vec2 p = fish->skeleton->getPositionWorld();
    const Vec2 q = p + fish->direction * (fish->speed * 10.f * s);
    // The inner range lives in the bowl layout, or in the room once the bowl is mended.
    engine::Node* range = _bowl->getSubNode("range_in");
    if (!range || !range->getParent()) range = _room->getSubNode("range_in");
    if (!range) return false;
    const engine::Rect r = _getWorldBoundingBox(range);
    // The segments come in pairs: left, right, top, bottom. They lie 30 points inside the range,
    // the bottom a further 10 times s higher. A range from (0, 0) to (600, 400) at size 2 gives
    // walls at x 30 and 570 and at y 370 and 50. In a corner the side wall is found first.
    segments[0] = Vec2(r.getMinX() + 30.f, r.getMinY() + 30.f);
    segments[1] = Vec2(r.getMinX() + 30.f, r.getMaxY() - 30.f);
    segments[2] = Vec2(r.getMaxX() - 30.f, r.getMinY() + 30.f);
    segments[3] = Vec2(r.getMaxX() - 30.f, r.getMaxY() - 30.f);
    segments[4] = Vec2(r.getMinX() + 30.f, r.getMaxY() - 30.f);
    segments[5] = Vec2(r.getMaxX() - 30.f, r.getMaxY() - 30.f);
    segments[6] = Vec2(r.getMinX() + 30.f, r.getMinY() + 30.f + 10.f * s);
    segments[7] = Vec2(r.getMaxX() - 30.f, r.getMinY() + 30.f + 10.f * s);
    for (int i = 0; i < 4; ++i) {
        if (segmentsCross(p, q, segments[i * 2], segments[i * 2 + 1])) {
            edge = i;
            return true;
        }
    }
    return false;
}

void P009::_encounterFood(FishEntity* fish) {
    if (fish->state != FishEntity::kSwimming) return;
    // An eaten piece leaves the list during the walk, so the walk goes by index.
    for (size_t i = 0; i < _fallingFood.size();) {
        bool eaten = false;
        const bool seen = _chaseFood(fish, _fallingFood[i], eaten);
        // A piece in sight ends the walk, so the fish follows one at a time. After an eaten piece
        // the index stays, since the next piece has moved into its slot.
        if (seen) break;
        if (!eaten) ++i;
    }
}

// Tests one piece of food: whether it is in sight, whether to turn towards it and whether the
// mouth has reached it. The return value says it was seen; eaten says it has left the list and
// must not be used again.
bool P009::_chaseFood(FishEntity* fish, engine::Node* food, bool& eaten) {
    RZSkeletonAnimation* s = fish->skeleton;
    const Vec2 d0 = fish->direction;
    const Vec2 f = worldOf(food);
    const Vec2 p = s->getPositionWorld();
    const float h = std::atan2(d0.y, d0.x) * kRadToDeg;
    Vec2 u = f - p;
    const float distance = u.length();
    u.normalize();
    const float a = d0.getAngle(u) * kRadToDeg;
    // In sight means within 30 degrees of the heading, 20 to 50 points away, and with the fish not
    // swimming too steeply: a heading of 170 passes because 80 exceeds 45, while 100 fails with
    // 10.
    const bool seen = std::fabs(a) < 30.f && distance > 20.f && distance < 50.f &&
                      std::abs(std::abs(static_cast<int>(h)) - 90) > 45;
    // The turn is made as food comes into reach, between 47 and 50 points; nearer than that the
    // fish holds its course. The signed angle is subtracted because rotation counts clockwise.
    if (seen && distance > 47.f) {
        fish->direction = u;
        s->setRotation(s->getRotation() - a);
        if (spSkeleton* sk = s->getSkeleton()) sk->flipY = headsLeft(s->getRotation());
    }
    engine::Node* mouth = nullptr;
    for (engine::Node* child : s->getChildren())
        if (child->getName() == "mouth") mouth = child;
    const Vec2 m = mouth ? worldOf(mouth) : p;
    // The bite is measured from the mouth and does not depend on the sight test. Stopping the
    // food's actions first keeps its falling sequence from running on after it is eaten.
    if ((f - m).length() < 10.f) {
        food->stopAllActions();
        fish->state = FishEntity::kEating;
        fish->playEatAnim();
        Common::sound.play("P009:010");
        // The first bite that finds the button armed and hidden brings it back; the two flags keep
        // later bites from shifting it another 150 points.
        if (!_nextReturned && _nextArmed && _nextButton && !_nextButton->isVisible()) {
            _nextReturned = true;
            _nextArmed = false;
            _nextButton->setPositionX(_nextButton->getPositionX() + 150.f);
            showNextButton();
        }
        if (fish->size < 2) ++fish->size;
        auto it = std::find(_fallingFood.begin(), _fallingFood.end(), food);
        if (it != _fallingFood.end()) _fallingFood.erase(it);
        food->setVisible(false);
        food->removeFromParent();
        eaten = true;
    }
    return seen;
}

// The mouth is a child node that does not follow the skeleton's flips by itself, so its saved
// offset is mirrored here for the bite test in _chaseFood. A flipped axis is also scaled by 1.1 to
// the power of size: at size 2 a saved y of 10 becomes about -12.1.
void P009::_changeMouthNode(FishEntity* fish) {
    RZSkeletonAnimation* s = fish->skeleton;
    RZBase* mouth = nullptr;
    for (engine::Node* child : s->getChildren())
        if (child->getName() == "mouth") mouth = RZBase::convertToRZBase(child);
    spSkeleton* sk = s->getSkeleton();
    if (!mouth || !sk) return;
    const double k = std::max(1.0, std::pow(static_cast<double>(1.1f), fish->size));
    const Vec2 saved = mouth->getSavedPosition();
    engine::Node* node = mouth->nodeInstance();
    node->setPositionX(sk->flipX ? static_cast<float>(-saved.x * k) : saved.x);
    node->setPositionY(sk->flipY ? static_cast<float>(-saved.y * k) : saved.y);
}

// ---- Feeding

void P009::updateFeedIn() {
    // Wires the bag, then chains three waits: the fish tray leaves, the hand slides in, the bag is
    // released. kFeeding is set at the end of the chain, and until then the bag's callbacks
    // refuse.
    RZSprite* hand = _bowl->getSubSprite("vimsyHand");
    RZLayer* bag = _bowl->getSubLayer("feedbag");
    if (!hand || !bag) {
        _step = kIdle;
        return;
    }
    hand->setVisible(true);
    bag->noClickMoveEffect();
    bag->setOnTouchAble([this](engine::Node* n, RZTouchEvent* e) { return onFeedbagTouchAble(n, e); });
    bag->setOnWillMoveTo([this](engine::Node* n, RZTouchEvent* e) { return onFeedbagWillMoveTo(n, e); });
    bag->setOnTouchEnded([bag](engine::Node*, RZTouchEvent*) {
        // Stopping the tilt first keeps it from working against the turn back to upright.
        bag->stopAllActions();
        bag->runAction(engine::EaseOut::create(engine::RotateTo::create(0.1f, 0.f), 1.f));
    });
    runAction(engine::CallFunc::create([this, hand, bag] {
        _boardOut(_bowl->getSubNode("fish"), [this, hand, bag] {
            Common::sound.play("Common:move");
            const float length = Interaction::move(hand, TQAniTypeMoveSlow, hand->getSavedPosition(), 0.f,
                                                   0.f, Vec2(0.f, 0.f), 0.5f, nullptr, nullptr);
            hand->runAction(engine::Sequence::create(engine::DelayTime::create(length),
                                                     engine::CallFunc::create([this, hand, bag] {
                                                         // Under the bowl the bag keeps its place on screen
                                                         // and is not carried along when the hand leaves at
                                                         // the first touch.
                                                         moveKeepingPlace(bag, _bowl);
                                                         bag->setLocalZOrder(hand->getLocalZOrder());
                                                         bag->setEnabled(true, true);
                                                         _step = kFeeding;
                                                     }),
                                                     nullptr));
        });
    }));
    _step = kIdle;
}

bool P009::onFeedbagTouchAble(engine::Node* node, RZTouchEvent*) {
    if (_step != kFeeding) return false;
    Common::sound.play("Common:touch");
    RZSprite* hand = _bowl->getSubSprite("vimsyHand");
    // Tag 110 marks a hand that has already been sent off, so later touches do not start the move
    // again.
    if (hand && hand->getTag() != 110) {
        hand->setTag(110);
        Interaction::move(hand, TQAniTypeMoveSlow, hand->getSavedPosition() + Vec2(310.f, 0.f), 0.f, 0.f,
                          Vec2(0.f, 0.f), 1.f, nullptr, nullptr);
    }
    node->runAction(engine::EaseOut::create(engine::RotateBy::create(0.1f, -60.f), 1.f));
    return true;
}

// Moves the bag itself and turns sideways travel into food: a drop needs more than 300 points of
// shaking, more than 200 ms since the last drop and a bag inside the range across. Eleven moves of
// 30 points make 330, so the next move in range drops a piece.
bool P009::onFeedbagWillMoveTo(engine::Node* node, RZTouchEvent* event) {
    if (_step != kFeeding) return false;
    const engine::Rect f = _getWorldBoundingBox(_bowl->getSubNode("range_feedbag"));
    const Vec2 step = event->stepOffset;
    const Vec2 world = worldOf(node);
    const int64_t now = RZUtils::millisecond();
    if (_shake > 300.f && now - _lastDropMs > 200 && world.x > f.getMinX() && world.x < f.getMaxX()) {
        dropFood(f);
        _lastDropMs = now;
        _shake = 0.f;
    }
    // The absolute value counts both directions, so shaking to and fro adds up instead of
    // cancelling out.
    _shake += std::fabs(step.x);
    Vec2 next = world + step;
    next.y = std::max(f.getMinY() + 50.f, std::min(f.getMaxY(), next.y));
    node->setPosition(toParent(node, next));
    return false;
}

void P009::dropFood(const engine::Rect& range) {
    Common::sound.play("P009:009");
    engine::Node* layer = _bowl->getSubNode("foodZorderLayer");
    engine::Node* foodRT = layer ? _bowl->getSubNodeIn(layer, "foodRT") : nullptr;
    engine::Node* point = _bowl->getSubNode("feed_point");
    engine::Node* bag = _bowl->getSubNode("feedbag");
    if (_foodPool.empty() || !point || !foodRT || !bag) return;
    // The remainder keeps the index inside a pool of fewer than three: with two templates a draw
    // of 2 gives 0.
    RZBase* source =
        RZBase::convertToRZBase(_foodPool[static_cast<size_t>(RZUtils::randomInt(3)) % _foodPool.size()]);
    RZBase* copy =
        source ? source->cloneToNode(point, source->nodeInstance()->getLocalZOrder(), false, true) : nullptr;
    if (!copy) return;
    engine::Node* food = copy->nodeInstance();
    food->setVisible(true);
    food->setRotation(0.f);
    food->setPosition(Vec2(0.f, 0.f));
    _fallingFood.push_back(food);
    // Turning the point against the bag's tilt keeps the first part of the fall straight down. Tag
    // 123 marks the repeating action, so later drops do not add another.
    if (!point->getActionByTag(123)) {
        auto* upright = engine::RepeatForever::create(engine::Sequence::create(
            engine::CallFunc::create([point, bag] { point->setRotation(-bag->getRotation()); }), nullptr));
        upright->setTag(123);
        point->runAction(upright);
    }
    // Copied as plain numbers because range belongs to the caller and is gone by the time the
    // repeating action runs.
    const float minX = range.getMinX(), maxX = range.getMaxX();
    food->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::CallFunc::create([food, minX, maxX] {
                                     const Vec2 w = worldOf(food);
                                     const float x = std::max(minX, std::min(maxX, w.x));
                                     if (x != w.x) food->setPosition(toParent(food, Vec2(x, w.y)));
                                 }),
                                 nullptr)));
    food->setTag(0);
    // The piece falls 50 points with the bag, then moves to foodRT so that further shaking no
    // longer drags it along. After 0.1, 5 and 0.5 s it leaves _fallingFood and cannot be eaten; it
    // then fades for 0.5 s and is removed, about 6.1 s after the drop.
    food->runAction(engine::Sequence::create(
        engine::EaseInOut::create(engine::MoveBy::create(0.1f, Vec2(0.f, -50.f)), 1.f),
        engine::CallFunc::create([food, foodRT] { moveKeepingPlace(food, foodRT); }),
        engine::EaseInOut::create(engine::MoveBy::create(5.f, Vec2(0.f, -380.f)), 1.f),
        engine::EaseOut::create(
            engine::RotateBy::create(0.5f, static_cast<float>(20 - RZUtils::randomInt(40))), 1.f),
        engine::CallFunc::create([this, food] {
            auto it = std::find(_fallingFood.begin(), _fallingFood.end(), food);
            // Taken off the list before RemoveSelf, so the fish do not meet a pointer to a removed
            // node.
            if (it != _fallingFood.end()) _fallingFood.erase(it);
            food->setTag(1);
        }),
        engine::FadeOut::create(0.5f), engine::RemoveSelf::create(), nullptr));
}
