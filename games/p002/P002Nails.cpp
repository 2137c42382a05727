// The nailing: the two halves of the new seat come in, a nail drops onto each of their bones in
// turn, and a hammer sweeping over it drives it in with four counted knocks.
#include <cstdio>

#include "core/dialogs/TQModalDialogEx.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "games/p002/BoardSprite.h"
#include "games/p002/P002.h"
#include "games/p002/SeesawRules.h"

namespace {
const char* const kSweepKey = "p002_hammer_sweep";
const engine::Vec2 kNoPoint(-9999.f, -9999.f);
}  // namespace

// Finds a seat half by name inside _bench, and gives null while there is no bench. The callers
// test the result before they use it.
RZSkeletonAnimation* P002::seatHalf(const std::string& name) const {
    return _bench ? _bench->getSubSkeleton(name) : nullptr;
}

// Adds the content heights of nail_01 and nail_02, the two parts a nail is built of; a part that
// is not found counts as 0. The sum does not shrink as the nail goes in, so the callers subtract
// 27 for each knock already made. _bench must exist here.
float P002::nailHeight(engine::Node* nail) const {
    float h = 0.f;
    for (const char* part : {"nail_01", "nail_02"})
        if (engine::Node* node = _bench->getSubNodeIn(nail, part)) h += node->getContentSize().height;
    return h;
}

// The nail's place in the hammer's space: the hammer sweeps and knocks in the workbench layout,
// the nails ride on the seat halves' bones.
engine::Vec2 P002::nailWorld(engine::Node* nail) const {
    // A missing or detached nail gives the zero point, not an error, so callers check that a nail
    // is left before they rely on the result.
    if (!nail || !nail->getParent()) return engine::Vec2::ZERO;
    const engine::Vec2 world = nail->getParent()->convertToWorldSpace(nail->getPosition());
    // Without a hammer the point stays in world coordinates. With one it is in the hammer's parent
    // space, so its x can be compared directly with _hammer->getPositionX().
    return _hammer && _hammer->getParent() ? _hammer->getParent()->convertToNodeSpace(world) : world;
}

// Prepares the hidden pieces and fills _nails in working order: two nails for board_top_02, then
// two for board_top_01. The front nail is the one being worked on, and later methods tell the
// current half from the number of nails left, so that order and the count of four matter.
void P002::initNailsAndHammer() {
    RZSkeletonAnimation* top1 = seatHalf("board_top_01");
    RZSkeletonAnimation* top2 = seatHalf("board_top_02");
    if (top1) top1->setVisible(false);
    if (top2) top2->setVisible(false);
    for (int n = 1; n <= 4; ++n) {
        RZSkeletonAnimation* half = n <= 2 ? top2 : top1;
        char name[16];
        std::snprintf(name, sizeof name, "nailLayer_%02d", n);
        engine::Node* nail = half ? _bench->getSubNodeIn(half, name) : nullptr;
        if (!nail) continue;
        // Behind its seat half, so a driven nail disappears into the wood.
        nail->setLocalZOrder(half->getLocalZOrder() - 999);
        if (RZBase* base = RZBase::convertToRZBase(nail)) {
            // The layout position is saved before the nail is parked above the screen, because
            // moveNailIn uses the saved y as the landing height.
            base->saveCurrentProperties();
            // The user tag keeps the nail's number, 0 to 3. It stays the same while _nails
            // shrinks, and it selects the bone and the seat half.
            base->setUserTag(static_cast<float>(n - 1));
        }
        nail->setPositionY(_visibleSize.height + 100.f);
        nail->setVisible(false);
        // The node tag records the state of the head: 0 upright, 1 tilted by a near hit.
        nail->setTag(0);
        // This reference belongs to _nails and is given back by the release in completeKnockNail.
        nail->retain();
        _nails.push_back(nail);
    }
    _hammer = _bench->getSubSkeleton("hammer");
    if (_hammer) {
        _hammer->setVisible(false);
        _hammer->saveCurrentProperties();
        _hammer->setPosition(engine::Vec2(_visibleSize.width * 0.5f, _visibleSize.height * 0.5f));
    }
    _bench->noClickMoveEffect();
    _bench->setClickAble(false);
    // Touches stay off until setHammerBeginPos has shown the hammer, so no knock can come before
    // there is a nail to hit.
    _bench->setEnabled(false, false);
    _bench->setOnTouchAble(
        [this](engine::Node* n, RZTouchEvent* e) { return onPop2ClickLayerTouchAble(n, e); });
    _bench->setOnWillMoveTo(
        [this](engine::Node* n, RZTouchEvent* e) { return onPop2ClickLayerWillMoveTo(n, e); });
    _bench->setOnTouchEnded([this](engine::Node* n, RZTouchEvent* e) { onPop2ClickLayerTouchEnded(n, e); });
}

// Brings in the first half and starts a chain: board02In plays, aniCombine follows 1 second after
// it, then the first nail drops, and the hammer appears last.
void P002::board02In() {
    if (!_bench) return;
    _bench->setEnabled(false, false);
    _phase = kNailing;
    RZSkeletonAnimation* half = seatHalf("board_top_02");
    if (half) half->playAnimation("aniIdle_new", false);
    Common::sound.play("Common:move");
    _bench->playAnimation("board02In", true, false, nullptr, nullptr);
    _bench->runActionDelay(_bench->getAnimationDuration("board02In") + 1.f, [this, half] {
        Common::sound.play("P001:014");
        if (!half) return;
        half->setCompleteListener([this, half](int track, int) {
            // The same half plays other animations too, such as aniIdle_new here and aniAct after
            // a miss, so only the end of aniCombine may start the nail.
            if (half->getAnimationName(track) != "aniCombine") return;
            _bench->runAction(engine::Sequence::create(
                engine::DelayTime::create(1.f),
                engine::CallFunc::create([this] { moveNailIn(0, "board_top_02"); }),
                engine::DelayTime::create(0.3f), engine::CallFunc::create([this] { setHammerBeginPos(0); })));
        });
        half->playAnimation("aniCombine", false);
    });
}

// Drops a nail straight down over its bone and then ties it to that bone, so that it follows the
// half's later animations. The index counts from the current front of _nails, so 0 is the next
// undriven nail.
void P002::moveNailIn(int index, const std::string& skeleton) {
    if (index >= static_cast<int>(_nails.size())) return;
    engine::Node* nail = _nails[index];
    RZSkeletonAnimation* half = seatHalf(skeleton);
    RZBase* base = RZBase::convertToRZBase(nail);
    if (!half || !base) return;
    nail->setVisible(true);
    Common::sound.play("P002:002");
    const int t = static_cast<int>(base->getUserTag());
    char bone[32];
    // Tags 0, 1, 2 and 3 give guadian2, guadian1, guadian1 and guadian2. For tag 3, for example, 3
    // % 2 + 1 = 2.
    std::snprintf(bone, sizeof bone, "guadian%d", t < 2 ? 2 - t : (t % 2) + 1);
    const engine::Vec2 p = nail->getParent()->convertToNodeSpace(half->getBoneWorldPosition(bone));
    // Setting x before the move keeps the fall vertical; only y changes on the way down.
    nail->setPositionX(p.x);
    const std::string boneName = bone;
    nail->runAction(engine::Sequence::create(
        engine::EaseOut::create(engine::MoveTo::create(0.2f, engine::Vec2(p.x, base->getSavedPosition().y)),
                                1.f),
        engine::CallFunc::create([half, nail, boneName] {
            // Binding waits until the fall is over, so the bone and the move do not both set the
            // nail's position.
            half->bindNodeToBone(nail, boneName, engine::Vec2::ZERO, false, 0.f, false, 1.f);
        })));
}

void P002::setHammerBeginPos(int index) {
    if (!_hammer || index >= static_cast<int>(_nails.size())) return;
    engine::Node* nail = _nails[index];
    const engine::Vec2 w = nailWorld(nail);
    // The hammer starts 45 above the full height of the nail. A nail at y 300 with parts 100 high
    // in total puts it at 445.
    _hammer->setPosition(engine::Vec2(w.x, w.y + 45.f + nailHeight(nail)));
    _hammer->saveCurrentPosition();
    Interaction::show(_hammer, 1, 0.f, 1.f, 0.2f, nullptr, engine::CallFunc::create([this] {
                          // Touches and the sweep start together once the hammer is shown, so a
                          // tap cannot catch it while it is still appearing.
                          _bench->setEnabled(true, false);
                          scheduleSweep();
                      }));
}

// Starts the repeated call of updateHammerPos. The touch handler stops it through the same key, so
// both places must use kSweepKey.
void P002::scheduleSweep() {
    _sweeping = true;
    schedule([this](float dt) { updateHammerPos(dt); }, 0.001f, kSweepKey);
}

// Moves the hammer 3 units a call whatever time has passed, so its speed follows the call rate.
// The direction changes only beyond 120 units from the nail: with the nail at 400, a hammer at 521
// turns back to 518. Between the limits _sweep keeps its value, even across a knock.
void P002::updateHammerPos(float) {
    if (!_hammer || _nails.empty()) return;
    const float x = _hammer->getPositionX();
    const float n = nailWorld(_nails.front()).x;
    if (x > n + 120.f) _sweep = -1;
    if (x < n - 120.f) _sweep = 1;
    _hammer->setPositionX(x + 3.f * static_cast<float>(_sweep));
}

int P002::isKnockOkPos() const {
    if (!_hammer || _nails.empty()) return 0;
    return SeesawRules::knockKind(nailWorld(_nails.front()).x, _hammer->getPositionX());
}

bool P002::onPop2ClickLayerTouchAble(engine::Node*, RZTouchEvent*) {
    if (_phase != kNailing || _nails.empty() || !_hammer) return false;
    _bench->setEnabled(false, false);
    unschedule(kSweepKey);
    _sweeping = false;
    const int k = isKnockOkPos();
    if (k != 0) {
        engine::Node* nail = _nails.front();
        // _knockCount still holds the knocks made before this one, so the four knocks lower the
        // hammer by 0, 27, 54 and 81.
        _hammer->setPositionY(nailWorld(nail).y + 45.f + nailHeight(nail) -
                              27.f * static_cast<float>(_knockCount));
        _hammer->playAnimation("aniAct1", false);
        runActionDelay(0.2f, [this, k] {
            if (k == 2)
                knockExact();
            else
                knockNear(k);
        });
    } else {
        _hammer->playAnimation("aniAct2", false);
        runActionDelay(0.2f, [this] { knockMiss(); });
    }
    // The tap has been dealt with above; no drag is to follow from it, so every path answers
    // false.
    return false;
}

// Drives the nail one step and straightens a head tilted by an earlier near hit. Only the two
// parts move down while the nail node stays where it is, so nailWorld remains a fixed reference
// through all four knocks.
void P002::knockExact() {
    if (_nails.empty()) return;
    engine::Node* nail = _nails.front();
    engine::Node* head = _bench->getSubNodeIn(nail, "nail_01");
    engine::Node* shank = _bench->getSubNodeIn(nail, "nail_02");
    if (nail->getTag() != 0) {
        if (head) head->runAction(engine::RotateTo::create(0.1f, 0.f));
        nail->setTag(0);
    }
    for (engine::Node* part : {shank, head})
        if (part) part->runAction(engine::MoveBy::create(0.1f, engine::Vec2(0.f, -27.f)));
    Common::sound.play("P002:003");
    // The sparks use the count before completeKnockNail raises it, which puts them at the head's
    // height before this step. On the third knock that is 54 below the full height.
    const engine::Vec2 at =
        nailWorld(nail) + engine::Vec2(0.f, nailHeight(nail) - 27.f * static_cast<float>(_knockCount));
    GameUtils::onPlayParticle(_bench, "hitfire", at, "hitfire", _hammer->getLocalZOrder() + 1);
    completeKnockNail();
}

// A near hit sinks the nail just as far as an exact one and counts the same; the difference is the
// head, which tilts on one near hit and straightens on the next.
void P002::knockNear(int k) {
    if (_nails.empty()) return;
    engine::Node* nail = _nails.front();
    engine::Node* head = _bench->getSubNodeIn(nail, "nail_01");
    engine::Node* shank = _bench->getSubNodeIn(nail, "nail_02");
    for (engine::Node* part : {shank, head})
        if (part) part->runAction(engine::MoveBy::create(0.1f, engine::Vec2(0.f, -27.f)));
    // Two or fewer nails left means board_top_01 is being worked on, and there the tilt is
    // mirrored. A hit from the right (k = 1) turns the head to -25 on the first half and to 25 on
    // the second.
    const int w = _nails.size() <= 2 ? -1 : 1;
    // _knockCount is 3 on the fourth knock, so the last one leaves the head upright however it
    // lands.
    if (nail->getTag() != 0 || _knockCount == 3) {
        if (head) head->runAction(engine::RotateTo::create(0.1f, 0.f));
        nail->setTag(0);
    } else {
        if (head) head->runAction(engine::RotateTo::create(0.1f, static_cast<float>(k * w) * -25.f));
        nail->setTag(1);
    }
    Common::sound.play("P002:003");
    const engine::Vec2 at =
        nailWorld(nail) + engine::Vec2(0.f, nailHeight(nail) - 27.f * static_cast<float>(_knockCount));
    GameUtils::onPlayParticle(_bench, "hitfire", at, "hitfire", _hammer->getLocalZOrder() + 1);
    completeKnockNail();
}

// A miss does not count and does not move the nail. The current half plays aniAct, and only when
// that ends do touches and the sweep return.
void P002::knockMiss() {
    Common::sound.play("P002:004");
    // Nails leave the list only when fully driven, so 4 or 3 left means the first half and 2 or 1
    // the second.
    RZSkeletonAnimation* half = seatHalf(_nails.size() >= 3 ? "board_top_02" : "board_top_01");
    if (!half) return;
    half->setCompleteListener([this, half](int track, int) {
        if (half->getAnimationName(track) != "aniAct") return;
        _bench->setEnabled(true, false);
        scheduleSweep();
    });
    half->playAnimation("aniAct", false);
}

// Brings the next nail on the same half. It runs after the hammer has been hidden, and the
// finished nail is already out of the list, so the front is the new one.
void P002::nailNextAfterFade() {
    if (_nails.empty()) return;
    RZBase* base = RZBase::convertToRZBase(_nails.front());
    const std::string half = base && base->getUserTag() < 2.f ? "board_top_02" : "board_top_01";
    _bench->runAction(engine::Sequence::create(
        engine::DelayTime::create(1.f), engine::CallFunc::create([this, half] { moveNailIn(0, half); }),
        engine::DelayTime::create(0.3f), engine::CallFunc::create([this] { setHammerBeginPos(0); })));
}

// Counts a knock and decides what comes next: the same nail again, its neighbour, the other seat
// half, or the end of the nailing.
void P002::completeKnockNail() {
    ++_knockCount;
    // The first three knocks leave the count at 1 to 3 and resume the sweep; the fourth makes it 4
    // and finishes the nail.
    if (_knockCount <= 3) {
        _bench->setEnabled(true, false);
        scheduleSweep();
        return;
    }
    _knockCount = 0;
    if (!_nails.empty()) {
        // Gives back the reference taken in initNailsAndHammer, before the pointer is dropped from
        // the list.
        _nails.front()->release();
        _nails.erase(_nails.begin());
    }
    RZSkeletonAnimation* top1 = seatHalf("board_top_01");
    RZSkeletonAnimation* top2 = seatHalf("board_top_02");
    switch (_nails.size()) {
        case 0: {
            Interaction::hide(_hammer, 1, 0.f, 1.f, kNoPoint, false, nullptr, nullptr);
            if (engine::Node* touch = top1 ? _bench->getSubNodeIn(top1, "touchLayer") : nullptr)
                GameUtils::playParticle(touch, "particles/correct01.plist", engine::Vec2::ZERO, true);
            Common::sound.play("Vimsy:tone");
            runActionDelay(1.5f, [this] {
                Common::sound.play("Common:move");
                _bench->playAnimation("board01Out", true, false, nullptr, nullptr);
                _bench->runActionDelay(_bench->getAnimationDuration("board01Out") + 2.f,
                                       [this] { endNailing(); });
            });
            break;
        }
        // The first half is done. It leaves, the second comes in and plays aniCombine, and only
        // then does the third nail, now at the front, drop. Touches stay off through the whole
        // chain until setHammerBeginPos turns them on.
        case 2: {
            Interaction::hide(_hammer, 1, 0.f, 1.f, kNoPoint, false, nullptr, nullptr);
            _bench->setEnabled(false, false);
            if (engine::Node* touch = top2 ? _bench->getSubNodeIn(top2, "touchLayer") : nullptr)
                GameUtils::playParticle(touch, "particles/correct01.plist", engine::Vec2::ZERO, true);
            runActionDelay(1.5f, [this, top1] {
                Common::sound.play("Common:move");
                _bench->playAnimation("board02Out", true, false, nullptr, nullptr);
                _bench->runActionDelay(_bench->getAnimationDuration("board02Out"), [this, top1] {
                    if (top1) top1->playAnimation("aniIdle_new", false);
                    Common::sound.play("Common:move");
                    _bench->playAnimation("board01In", true, false, nullptr, nullptr);
                    _bench->runActionDelay(_bench->getAnimationDuration("board01In") + 1.f, [this, top1] {
                        Common::sound.play("P001:014");
                        if (!top1) return;
                        top1->setCompleteListener([this, top1](int track, int) {
                            if (top1->getAnimationName(track) != "aniCombine") return;
                            _bench->runAction(engine::Sequence::create(
                                engine::DelayTime::create(1.f),
                                engine::CallFunc::create([this] { moveNailIn(0, "board_top_01"); }),
                                engine::DelayTime::create(0.3f),
                                engine::CallFunc::create([this] { setHammerBeginPos(0); })));
                        });
                        top1->playAnimation("aniCombine", false);
                    });
                });
            });
            break;
        }
        // With 3 or 1 nails left the half still has one to go, so the board stays and only the
        // hammer goes away for a moment.
        default:
            Interaction::hideWithEndFunc(_hammer, 1,
                                         engine::CallFunc::create([this] { nailNextAfterFade(); }));
            break;
    }
}

void P002::endNailing() {
    // The phase changes before touches are turned on again below, so onPop2ClickLayerTouchAble
    // refuses them from here on.
    _phase = kScrewingIn;
    for (const char* name : {"board_top_01", "board_top_02"})
        if (engine::Node* half = _bench->getSubNode(name)) half->setVisible(false);
    if (_puzzleLayer) _puzzleLayer->setVisible(false);
    if (_stackLayer) _stackLayer->setVisible(false);
    for (Pair& pair : _row)
        if (pair.node) pair.node->setVisible(false);
    _bench->setEnabled(true, false);
    gameInsideTransitionFade(_sceneLayout, _benchDialog, 1.f, engine::Color4B::WHITE);
}
