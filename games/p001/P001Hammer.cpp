// The hammer and the three cracked battens it knocks out, one broken area after another.
#include <cstdio>

#include "core/hand/VimsyHand.h"
#include "core/helpers/GameUtils.h"
#include "core/helpers/ParticleSystemQuadEx.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "framework/base/RZActionSetEnabled.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/utils/RZUtils.h"
#include "games/p001/CBatten.h"
#include "games/p001/P001.h"

namespace {
// The hammer's tag serves as a lock: 2 means a new strike may begin, 1 that a swing is still
// running.
constexpr int kHammerMayStrike = 2;
constexpr int kHammerStriking = 1;
// Lies outside the tags 1 to 3 given to whole battens, so pollHammering can tell a broken one
// apart.
constexpr int kBrokenTag = -1;
// Limits strikes made by dragging to fewer than two a second.
constexpr int64_t kDragStrikeMs = 500;

// The pattern must take exactly one int: "hammer_%02d" with 3 gives "hammer_03". A result longer
// than 31 characters is cut off, not written past the buffer.
std::string numbered(const char* pattern, int i) {
    char name[32];
    std::snprintf(name, sizeof name, pattern, i);
    return name;
}
}  // namespace

engine::Node* P001::getCurrentHammerPosition() const {
    return _hammerPositions.empty() ? nullptr : _hammerPositions.front();
}

void P001::setUpHammer() {
    // Stops update from calling this again, and keeps polling off until the hammer has arrived.
    _step = kWait;
    _hammerPositions.clear();
    engine::Node* lanes = _closeUp->getSubNode("waypointLayer");
    // The same 3, 1, 2 order as _areas in init, so the front position and _areaIndex always speak
    // of the same area.
    for (int number : {3, 1, 2})
        if (engine::Node* position = _closeUp->getSubNodeIn(lanes, numbered("hammer_%02d", number)))
            _hammerPositions.push_back(position);
    _cracks.clear();
    for (int i = 1; i <= 3; ++i)
        if (auto* crack = dynamic_cast<RZSkeletonAnimation*>(
                _closeUp->getSubNodeIn(_boardCrack, numbered("board_crackAnim%02d", i)))) {
            // The tag is later compared with the current hammer position's tag to find the batten
            // being struck.
            crack->setTag(i);
            // The crack carries its counter as a raw pointer; pollHammering deletes it when the
            // batten breaks, and the destructor deletes those that remain.
            crack->setUserData(new CBatten());
            _cracks.push_back(crack);
        }
    if (!_hammer || _hammerPositions.empty()) return;
    _hammer->setTag(kHammerMayStrike);
    // The position and the hammer may have different parents, so the target goes through world
    // space.
    const engine::Vec2 target = worldToParent(_hammer, worldPositionOf(_hammerPositions.front()));
    // The first position is ready on arrival just like the later ones: without it no strike counts.
    _hammer->runAction(engine::Sequence::create(
        engine::EaseOut::create(engine::MoveTo::create(0.8f, target), 1.f), engine::CallFunc::create([this] {
            _hammerReady = true;
            _step = kHammering;
        }),
        RZActionSetEnabled::create(true, false)));
    _hammer->noClickMoveEffect();
    _hammer->setOnTouchAble([this](engine::Node* n, RZTouchEvent* e) { return onHammerTouchAble(n, e); });
    _hammer->setOnWillMoveTo([this](engine::Node* n, RZTouchEvent* e) { return onHammerWillMoveTo(n, e); });
    _hammer->setOnTouchEnded([](engine::Node*, RZTouchEvent*) {});
}

// A tap sends the hammer to the touched point and strikes only when the move ends. A touch at any
// other step is refused.
bool P001::onHammerTouchAble(engine::Node*, RZTouchEvent* event) {
    if (_step != kHammering) return false;
    Interaction::move(_hammer, 2, event->point, 0.f, 0.f, engine::Vec2(0.f, 0.f), 1.f, nullptr,
                      engine::CallFunc::create([this] { _doHammer(); }));
    return true;
}

// Places the hammer under the finger, pulls it back into the area and only then tries to strike.
bool P001::onHammerWillMoveTo(engine::Node*, RZTouchEvent* event) {
    if (_step != kHammering) return false;
    _hammer->setPosition(event->point);
    if (_areaIndex < 3) _constraintHammer(_areas[_areaIndex]);
    const int64_t now = RZUtils::millisecond();
    // With the last attempt at 1000, one at 1500 is still too early and 1501 is the first to pass.
    // The time is noted even if _doHammer refuses the strike.
    if (now - _lastDragStrike > kDragStrikeMs) {
        _doHammer();
        _lastDragStrike = now;
    }
    return false;
}

bool P001::_canBeat() const {
    return _hammerReady && _step == kHammering;
}

bool P001::isHammerByHammerPosLayer(engine::Node* crack) const {
    engine::Node* position = getCurrentHammerPosition();
    return position && crack && crack->getTag() == position->getTag();
}

// Begins a strike only if the hammer has arrived, the previous swing is complete and the tag lock
// is open; otherwise the call has no effect and no hit is counted.
void P001::_doHammer() {
    if (!_canBeat() || !_hammerAnim || !_hammerAnim->isSkeletonAniCompleted(0) ||
        _hammer->getTag() != kHammerMayStrike)
        return;
    _hammer->setTag(kHammerStriking);
    _hammerAnim->stopAllAnimation();
    _hammerAnim->playAnimation("aniAct1", false, 0);
    // Opens the lock again at the end of the swing. Without it the first strike would be the only
    // one.
    _hammerAnim->setCompleteListener([this](int, int) { _hammer->setTag(kHammerMayStrike); });
    for (RZSkeletonAnimation* crack : _cracks)
        if (isHammerByHammerPosLayer(crack)) {
            auto* batten = static_cast<CBatten*>(crack->getUserData());
            // The hit counts immediately, although the damage is shown 0.3 seconds later.
            batten->hit();
            _doBatten(crack, batten);
        }
}

// The first hit shows the first damage animation, the second and third show the next one, and the
// fourth breaks the batten.
void P001::_doBatten(RZSkeletonAnimation* crack, CBatten* batten) {
    engine::Node* anchor = _closeUp->getSubNodeIn(_hammerAnim, "anchor");
    if (!anchor) anchor = _hammerAnim;
    const int hits = batten->getHits();
    if (hits <= 3) {
        const char* act = hits == 1 ? "aniAct1" : "aniAct2";
        const char* idle = hits == 1 ? "aniIdle1" : "aniIdle2";
        // The delay lets the swing play for 0.3 seconds before particles and damage appear.
        crack->runAction(engine::Sequence::create(
            engine::DelayTime::create(0.3f), engine::CallFunc::create([anchor, crack, act, idle] {
                GameUtils::playParticle(anchor, "particles/hitboard.plist", engine::Vec2(0.f, 0.f), true);
                crack->playAnimation(act, false, 0);
                crack->addAnimation(idle, false, 0);
            })));
        stopAndPlay("P001:004");
        return;
    }
    stopAndPlay("P001:005");
    crack->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.3f), engine::CallFunc::create([anchor, crack] {
            GameUtils::playParticle(anchor, "particles/crash.plist", engine::Vec2(0.f, 0.f), true);
            crack->setVisible(false);
        })));
    // The batten is only marked here; pollHammering removes it once the swing is over. The new tag
    // and the cleared flag together keep further strikes from reaching it.
    crack->setTag(kBrokenTag);
    _hammerReady = false;
}

// Keeps the hammer's range box inside the area, both measured in world space. If the area begins
// at x 100 and the range at 80, the hammer moves right by 20. The branches exclude each other, so
// a hammer outside at a corner is put right over two calls.
void P001::_constraintHammer(engine::Node* area) {
    if (!area || !_hammer) return;
    engine::Node* range = _closeUp->getSubNodeIn(_hammer, "hammberrange");
    if (!range) return;
    const engine::Rect r = _getWorldBoundingBox(range);
    const engine::Rect a = _getWorldBoundingBox(area);
    if (a.getMinX() > r.getMinX())
        _hammer->setPositionX(_hammer->getPositionX() + (a.getMinX() - r.getMinX()));
    else if (a.getMaxX() < r.getMaxX())
        _hammer->setPositionX(_hammer->getPositionX() - (r.getMaxX() - a.getMaxX()));
    else if (a.getMinY() > r.getMinY())
        _hammer->setPositionY(_hammer->getPositionY() + (a.getMinY() - r.getMinY()));
    else if (a.getMaxY() < r.getMaxY())
        _hammer->setPositionY(_hammer->getPositionY() - (r.getMaxY() - a.getMaxY()));
    else
        return;
    // Reached only after a correction: a move still running on the hammer would carry it straight
    // out again.
    _hammer->stopAllActions();
}

// Each frame this holds the hammer in its area and, after a finished swing, clears away a broken
// batten. It then sends the hammer to the next position, or ends the stage when no batten is left.
void P001::pollHammering() {
    if (_areaIndex < 3 && _areas[_areaIndex]) _constraintHammer(_areas[_areaIndex]);
    bool removed = false;
    if (_hammerAnim && _hammerAnim->isSkeletonAniCompleted(0))
        for (auto it = _cracks.begin(); it != _cracks.end(); ++it)
            if ((*it)->getTag() == kBrokenTag) {
                // Deleted before the entry goes, since the list is the only way back to it.
                // Erasing invalidates the iterator, so the loop stops at once and removes at most
                // one batten per frame.
                delete static_cast<CBatten*>((*it)->getUserData());
                (*it)->setUserData(nullptr);
                _cracks.erase(it);
                removed = true;
                break;
            }
    if (_cracks.empty()) {
        // Leaving kHammering makes sure the ending is scheduled only once.
        _step = kWait;
        runAction(engine::Sequence::create(engine::DelayTime::create(0.5f),
                                           engine::CallFunc::create([this] { endBattens(); })));
        return;
    }
    if (!removed) return;
    // The hammer cannot be touched while it travels; the last action of the sequence enables it
    // again.
    _hammer->setEnabled(false, true);
    if (!_hammerPositions.empty()) _hammerPositions.erase(_hammerPositions.begin());
    if (_hammerPositions.empty()) return;
    // Polling stops during the journey. Otherwise the clamp would still hold the hammer to the old
    // area and stop the very action that moves it away.
    _step = kWait;
    _hammerReady = false;
    _hammer->stopAllActions();
    const engine::Vec2 target = worldToParent(_hammer, worldPositionOf(_hammerPositions.front()));
    _hammer->runAction(engine::Sequence::create(
        engine::EaseOut::create(engine::MoveTo::create(0.8f, target), 1.f), engine::CallFunc::create([this] {
            _hammerReady = true;
            // Advanced only on arrival and before polling resumes, so the first clamp already uses
            // the new area.
            ++_areaIndex;
            _step = kHammering;
        }),
        RZActionSetEnabled::create(true, false)));
}

// Runs half a second after the last batten is removed, puts the hammer away and hands over to the
// puzzle through the step.
void P001::endBattens() {
    playToneUnlessPlaying();
    playStepParticle(_board);
    if (VimsyHand* hand = getToolHand()) hand->setToolOnComplete();
    if (_screenTouchLayer) _screenTouchLayer->setEnabled(false, true);
    Interaction::hide(_hammer, 1, 0.f, 1.f, engine::Vec2(-9999.f, -9999.f), false, nullptr, nullptr);
    _step = kPuzzleSetUp;
}
