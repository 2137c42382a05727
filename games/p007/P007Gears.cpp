// Step 3: four new gears dragged from the tray onto their seats in each compartment; a full
// compartment spins and its cap comes back down.
#include <cstdio>

#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/kit/TQAniType.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/events/Touch.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "games/p007/P007.h"
#include "games/p007/SmoothieRules.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
// Fills one number into a name, so "gear_%02d_con" with 2 gives "gear_02_con". The buffer holds 47
// characters and the terminator; anything longer is cut.
std::string numbered(const char* format, int n) {
    char text[48];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// Reads back the seat that initGears stored as user data, so it is meaningful only for gears wired
// there.
Node* seatOf(RZSprite* gear) {
    return static_cast<Node*>(gear->getUserData());
}
}  // namespace

// The same gear sprites serve twice: gearFrop throws them out as the old gears, and resetGear
// later gives them a new texture and lays them in the tray.
void P007::initGears() {
    for (int i = 1; i <= 3; ++i) {
        RZLayer* layer = _sceneLayout->getSubLayer(numbered("gear%02dLayer", i));
        if (!layer) continue;
        // gearFrop raises this layer while its gears fly and then restores the order saved here.
        layer->saveCurrentProperties();
        // The place in this list is the compartment's index, and it is matched with the same index
        // in _caps and with the cap's tag.
        _gearLayers.push_back(layer);
        for (int n = 1; n <= 4; ++n) {
            auto* gear = dynamic_cast<RZSprite*>(_sceneLayout->getSubNodeIn(layer, numbered("gear_%02d", n)));
            Node* seat = _sceneLayout->getSubNodeIn(layer, numbered("gear_%02d_con", n));
            Node* tip = _sceneLayout->getSubNodeIn(layer, numbered("gear_%02d_tip", n));
            if (!gear || !seat) continue;
            gear->setClickAble(true);
            gear->noClickMoveEffect();
            gear->setOnTouchAble([this](Node* nd, RZTouchEvent* e) { return onGearTouchAble(nd, e); });
            gear->setOnWillMoveTo([this](Node* nd, RZTouchEvent* e) { return onGearWillMoveTo(nd, e); });
            gear->setOnTouchEnded([this](Node* nd, RZTouchEvent* e) { onGearTouchEnded(nd, e); });
            seat->setVisible(true);
            gear->setUserData(seat);
            if (tip) tip->setVisible(false);
            // The user data holds the seat and the user ref holds the tip. The tip may be null,
            // which the touch handlers check for.
            gear->setUserRef(tip);
        }
    }
    _gearTray = node("gearLayer");
    if (RZBase* tray = RZBase::convertToRZBase(_gearTray)) tray->saveCurrentPosition();
}

// Moves on to the next compartment and lays its gears in the tray, out of view. It must run before
// showGear, which animates whatever _currentGears holds.
void P007::resetGear() {
    _gearsPlaced = 0;
    ++_gearLayerIndex;
    // Past the last compartment the index stays out of range, which is why the other methods test
    // it before using it.
    if (_gearLayerIndex < 0 || _gearLayerIndex >= static_cast<int>(_gearLayers.size()) || !_gearTray) return;
    RZLayer* layer = _gearLayers[static_cast<size_t>(_gearLayerIndex)];
    _currentGears.clear();
    for (int n = 1; n <= 4; ++n) {
        auto* gear = dynamic_cast<RZSprite*>(_sceneLayout->getSubNodeIn(layer, numbered("gear_%02d", n)));
        if (!gear) continue;
        gear->loadSpriteTexture(numbered("game/p007_smoothie/gear_%02d.png", n), false, true);
        _currentGears.push_back(gear);
    }
    // The shuffle decides which tray point each gear gets, so the gear numbers don't give away the
    // order.
    SmoothieRules::shuffle(_currentGears);
    for (size_t j = 0; j < _currentGears.size(); ++j) {
        RZSprite* gear = _currentGears[j];
        // A leftover action would go on changing the turn or position set below.
        gear->stopAllActions();
        gear->setRotation(0.f);
        gear->setEnabled(true, true);
        GameUtils::layerChange(gear, _gearTray, 0.f);
        if (Node* place = node(numbered("gearPoint_%02d", static_cast<int>(j) + 1)))
            gear->setPosition(place->getPosition());
        // Saved before the drop of 400, so this is the place showGear flies to and a missed gear
        // returns to. A tray point at y 300 gives a start at -100.
        gear->saveCurrentProperties();
        gear->setPositionY(gear->getPositionY() - 400.f);
        gear->setVisible(false);
    }
}

// Gear j waits 0.3 * j seconds, shows itself and flies for one second; with four gears the last
// starts at 0.9 and arrives at 1.9.
void P007::showGear() {
    Common::sound.play("P001:001");
    for (size_t j = 0; j < _currentGears.size(); ++j) {
        RZSprite* gear = _currentGears[j];
        const bool last = j + 1 == _currentGears.size();
        gear->runAction(Sequence::create(
            DelayTime::create(0.3f * static_cast<float>(j)), engine::Show::create(),
            engine::EaseBackOut::create(engine::MoveTo::create(1.f, gear->getSavedPosition())),
            CallFunc::create([this, last] {
                // Touches are let through by the gear with the longest delay, when the rest are
                // already in the tray.
                if (last) hideBlocker();
            }),
            nullptr));
    }
}

bool P007::onGearTouchAble(Node* node, RZTouchEvent* event) {
    auto* gear = dynamic_cast<RZSprite*>(node);
    if (_step != kGears || !gear || !event || !event->touch) return false;
    gear->setLocalZOrder(250);
    // Scaled from the saved size, not the present one, so repeated grabs don't make the gear grow
    // step by step.
    gear->setScaleX(gear->getSavedScaleX() * 1.05f);
    gear->setScaleY(gear->getSavedScaleY() * 1.05f);
    // The touch comes in world coordinates and has to be brought into the parent's space before it
    // can be used as a position.
    const Vec2 at = gear->getParent() ? gear->getParent()->convertToNodeSpace(event->touch->getLocation())
                                      : event->touch->getLocation();
    Interaction::move(gear, TQAniTypeMoveLinear, at, 0.f, 0.f, Vec2::ZERO, 1.f, nullptr, nullptr);
    Common::sound.play("Common:touch2");
    if (auto* tip = dynamic_cast<Node*>(gear->getUserRef()))
        Interaction::tip(tip, TQAniTypeTipGlow, 0.f, 0, true, 5.f, 1.f, nullptr, nullptr);
    return true;
}

void P007::onGearTouchEnded(Node* node, RZTouchEvent*) {
    auto* gear = dynamic_cast<RZSprite*>(node);
    if (!gear) return;
    // The glow ends whether the gear hits or misses, so it is stopped before the drop is judged.
    if (auto* tip = dynamic_cast<Node*>(gear->getUserRef())) Interaction::stopTip(tip);
    gear->restoreSavedScale(0.f);
    Node* seat = seatOf(gear);
    // A gear fits only its own seat, even though all four seats are visible until they are filled.
    if (_gearLayerIndex >= 0 && _gearLayerIndex < static_cast<int>(_gearLayers.size()) && seat &&
        GameUtils::isNodeIntersectOtherNode(gear, seat, engine::Size(1.f, 1.f), engine::Size(1.f, 1.f))) {
        // Moved into the compartment's layer first, so that the seat's position below is in the
        // right space.
        GameUtils::layerChange(gear, _gearLayers[static_cast<size_t>(_gearLayerIndex)], 0.f);
        // A seated gear can't be dragged out again, which keeps _gearsPlaced from counting it
        // twice.
        gear->setEnabled(false, true);
        Interaction::moveWithEndFunc(gear, TQAniTypeMoveQuick, seat->getPosition(),
                                     CallFunc::create([this, gear] { gearLanded(gear); }));
        return;
    }
    Interaction::moveWithEndFunc(gear, TQAniTypeMoveQuick, gear->getSavedPosition(),
                                 CallFunc::create([gear] { gear->restoreSavedZOrder(); }));
}

void P007::gearLanded(RZSprite* gear) {
    if (Node* seat = seatOf(gear)) seat->setVisible(false);
    Common::sound.play("P007:007");
    // A full turn ends at the angle it began with, so the seated gear isn't left crooked.
    gear->runAction(engine::EaseBackOut::create(engine::RotateBy::create(1.f, 360.f)));
    // Replaces the 250 given by the touch, so the gear no longer lies above everything in its
    // layer.
    gear->setLocalZOrder(10);
    if (_gearLayerIndex >= 0 && _gearLayerIndex < static_cast<int>(_gearLayers.size()))
        _gearLayers[static_cast<size_t>(_gearLayerIndex)]->setLocalZOrder(10);
    ++_gearsPlaced;
    // Tested for equality right after the increment, so it fires once per compartment; resetGear
    // sets the count back to 0.
    if (_gearsPlaced == 4) compartmentFull();
}

void P007::compartmentFull() {
    // The one-second wait matches the landing turn of the fourth gear, so sound and spin begin as
    // that turn ends.
    runActionDelay(1.f, [] { Common::sound.play("P007:015"); });
    for (size_t k = 0; k < _currentGears.size(); ++k) {
        RZSprite* gear = _currentGears[k];
        // Neighbours in _currentGears turn opposite ways: -360 degrees a second at places 0 and 2,
        // 360 at places 1 and 3.
        const float turn = (k % 2 == 1) ? 360.f : -360.f;
        gear->runActionDelay(1.f, [gear, turn] {
            // Clears the gear's earlier turn so that two rotations don't add up.
            gear->stopAllActions();
            gear->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.f, turn)));
        });
    }
    // Copied by value, so the delayed call closes the cap of the compartment just filled, whatever
    // _gearLayerIndex holds by then.
    const int index = _gearLayerIndex;
    _sceneLayout->runActionDelay(1.5f, [this, index] {
        if (index >= 0 && index < static_cast<int>(_caps.size())) capClose(_caps[static_cast<size_t>(index)]);
    });
}

void P007::capClose(RZSkeletonAnimation* cap) {
    Common::sound.play("P004:005");
    // Goes back to the position that initCapsAndKeys saved before capOpen carried the cap away.
    cap->runAction(Sequence::create(
        engine::EaseQuadOut::create(engine::MoveTo::create(1.f, cap->getSavedPosition())),
        CallFunc::create([this, cap] { playParticle(cap, "correct04", Vec2::ZERO); }), nullptr));
    // Cap tags run from 0 to 2, so 2 is the last compartment and ends the step with the zoom out.
    if (cap->getTag() >= 2) {
        GameUtils::nodeZoomOut(_sceneLayout, CallFunc::create([this] {
                                   Common::sound.play("Vimsy:tone");
                                   runActionDelay(0.5f, [this] { showMeFive(); });
                               }));
        return;
    }
    // The filled gears keep spinning, since resetGear fills _currentGears with those of the next
    // compartment and stops only them. Their entry waits one second, the time the cap takes to
    // close.
    resetGear();
    _sceneLayout->runActionDelay(1.f, [this] { showGear(); });
}
