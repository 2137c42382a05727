// The mounting: the painted blades dragged one by one onto their slots on the rotor.
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "core/bubble/TipArrowSprite.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/kit/TQAniType.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/events/Touch.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p008/P008.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
// Holds 31 characters at most and cuts off longer text; the format must take exactly one int.
std::string numbered(const char* format, int n) {
    char text[32];
    std::snprintf(text, sizeof(text), format, n);
    return text;
}
// A node's position is relative to its parent, so the parent does the conversion; without a parent
// the position is returned as it is.
Vec2 worldOf(const Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                             : node->getPosition();
}
}  // namespace

// Gathers the blades the layout has, blade_01 to blade_04, with touch off, and puts them in random
// order. A missing blade is skipped and simply makes the round shorter. The order does not affect
// where a blade belongs, since its slot is found by tag.
void P008::updateMountSetUp() {
    _sceneLayout->stopAllAnimation();
    _hub = _sceneLayout->getSubNode("circle");
    _mountList.clear();
    for (int n = 1; n <= 4; ++n)
        if (RZSprite* blade = _sceneLayout->getSubSprite(numbered("blade_%02d", n))) {
            blade->setEnabled(false, true);
            _mountList.push_back(blade);
        }
    std::mt19937 order(RZUtils::randomDevice());
    std::shuffle(_mountList.begin(), _mountList.end(), order);
    runAction(Sequence::create(DelayTime::create(1.8f), CallFunc::create([this] { _step = kNextMountBlade; }),
                               nullptr));
    // Leaves kMountSetUp at once; otherwise update would repeat this set-up on each frame of the
    // 1.8 s delay.
    _step = kMountWait;
}

// Runs once per blade: takes the first from the list, slides it to its waiting place and hands
// over to the touch callbacks. seatBlade sets this step again, so the call after the last blade
// finds the list empty and moves on to the turning.
void P008::updateNextMountBlade() {
    if (_mountList.empty()) {
        Common::sound.stop("Vimsy:tone");
        Common::sound.play("Vimsy:tone");
        GameUtils::playParticle(_hub, "particles/step01.plist", Vec2::ZERO, true);
        _sceneLayout->stopAllAnimation();
        _step = kTurnSetUp;
        return;
    }
    RZSprite* blade = _mountList.front();
    blade->setVisible(true);
    // Stays the blade's own position when no waiting place carries its tag.
    Vec2 waiting = blade->getPosition();
    Node* places = _sceneLayout->getSubNode("movein_point");
    Node* place = childTagged(places, blade->getTag());
    // The place and the blade can have different parents, so the point goes through world
    // coordinates into the blade's parent space, where the move takes place.
    if (place && blade->getParent()) waiting = blade->getParent()->convertToNodeSpace(worldOf(place));

    // Each blade gets a new finger at its own waiting place, so the one from the blade before goes
    // first.
    if (_finger) _finger->removeFromParent();
    // The finger lives in the scene, the waiting point in the blade's layout: the same place on
    // screen whatever the window's shape.
    const Vec2 fingerAt =
        convertToNodeSpace(blade->getParent() ? blade->getParent()->convertToWorldSpace(waiting) : waiting);
    _finger = TipArrowSprite::create("game/general/finger.png", fingerAt, 0.f, 1.f);
    if (_finger) {
        addChild(_finger, 1000);
        hintMountFinger();
    }

    initBladeEvent(blade);
    Common::sound.play("Common:move");
    // Touch stays off until the slide ends. The properties are saved on arrival because a missed
    // drop sends the blade back to the saved position, which must be the waiting place and not
    // where it came from.
    Interaction::move(blade, TQAniTypeMoveSlow, waiting, 0.f, 0.f, Vec2::ZERO, 1.f, nullptr,
                      CallFunc::create([blade] {
                          blade->saveCurrentProperties();
                          blade->setEnabled(true, false);
                      }));
    // onBladeTouchAble accepts this blade alone, and only during kMounting, so both are set before
    // the method returns.
    _mountBlade = blade;
    _mountList.erase(_mountList.begin());
    _step = kMounting;
}

// Called for a new blade and again after a missed drop, so the hint comes back after 3 s; picking
// up the blade stops it.
void P008::hintMountFinger() {
    if (!_finger) return;
    _finger->setmoveDistance(-200.f);
    _finger->playTipAniDelay(TQAniTypeArrowSlide, 3.f);
}

void P008::initBladeEvent(RZSprite* blade) {
    blade->noClickMoveEffect();
    blade->setOnTouchAble([this](Node* node, RZTouchEvent* event) { return onBladeTouchAble(node, event); });
    blade->setOnWillMoveTo([this](Node*, RZTouchEvent*) { return _step == kMounting; });
    blade->setOnTouchEnded([this](Node* node, RZTouchEvent* event) { onBladeTouchEnded(node, event); });
}

bool P008::onBladeTouchAble(Node* node, RZTouchEvent* event) {
    if (_step != kMounting || node != _mountBlade || !event->touch) return false;
    // Only the blade itself and its oar take the finger, not the empty corners of its picture.
    Node* finger = Node::create();
    // A box of 2 by 2 centred on the touch stands for the fingertip, so the rotated rectangle test
    // can be used on parts that are turned. It is never added to the scene. A part the blade lacks
    // is skipped, and a blade with neither part cannot be picked up.
    finger->setAnchorPoint(Vec2(0.5f, 0.5f));
    finger->setContentSize(engine::Size(2.f, 2.f));
    finger->setPosition(event->touch->getLocation());
    bool onBlade = false;
    for (const char* part : {"blade", "oar"})
        if (Node* area = node->getChildByName(part))
            onBlade = onBlade || GameUtils::isCollideForRotateRect(finger, area);
    if (!onBlade) return false;
    Common::sound.play("Common:touch");
    // Scaled from the saved size and not the current one, so picking the blade up repeatedly does
    // not make it grow: a saved scale of 0.8 gives 0.88 each time.
    node->runAction(engine::ScaleTo::create(0.22f, 1.1f * _mountBlade->getSavedScaleX(),
                                            1.1f * _mountBlade->getSavedScaleY()));
    node->setLocalZOrder(100);
    if (_finger) _finger->stopTipAni();
    return true;
}

void P008::onBladeTouchEnded(Node* node, RZTouchEvent*) {
    auto* blade = dynamic_cast<RZSprite*>(node);
    if (!blade || blade != _mountBlade || _step != kMounting) return;
    // The slot with the blade's own tag is the only one that counts. Touching it with any part of
    // the blade's rectangle is enough, and a missing slot is treated as a miss.
    Node* slot = childTagged(_hub, blade->getTag());
    if (slot && GameUtils::isCollideForRotateRect(blade, slot)) {
        seatBlade(blade, slot);
        return;
    }
    Common::sound.play("Common:return");
    blade->runAction(engine::ScaleTo::create(0.22f, blade->getSavedScaleX(), blade->getSavedScaleY()));
    // The raised z order is given back only when the return move ends, so the blade stays in front
    // on its way.
    Interaction::move(blade, TQAniTypeMoveQuick, blade->getSavedPosition(), 0.f, 0.f, Vec2::ZERO, 1.f,
                      nullptr, CallFunc::create([blade] { blade->restoreSavedZOrder(); }));
    hintMountFinger();
}

// Takes the blade to its slot in two moves of 0.5 s: first to the approach point while it shrinks
// to its saved size, then, as a child of the hub, to its seat. For tag 3 these points are "03A"
// and "03B".
void P008::seatBlade(RZSprite* blade, Node* slot) {
    // _step remains kMounting until the second move ends, so switching touch off is what keeps the
    // blade from being picked up meanwhile.
    blade->setEnabled(false, true);
    Common::sound.play("Common:move");
    Node* hub = slot->getParent();
    const int tag = blade->getTag();
    Node* approach = hub->getChildByName(numbered("%02dA", tag));
    // Without an approach point the blade only shrinks where it was dropped.
    const Vec2 near = approach && blade->getParent()
                          ? blade->getParent()->convertToNodeSpace(worldOf(approach))
                          : blade->getPosition();
    // The scaling begun at pick-up lasts 0.22 s and could still be running after a quick drop; it
    // would work against the shrinking below.
    blade->stopAllActions();
    blade->runAction(Sequence::create(
        engine::Spawn::create(engine::EaseSineInOut::create(engine::ScaleTo::create(
                                  0.5f, blade->getSavedScaleX(), blade->getSavedScaleY())),
                              engine::EaseSineInOut::create(engine::MoveTo::create(0.5f, near)), nullptr),
        CallFunc::create([this, blade, hub, tag] {
            Common::sound.stop("P008:004");
            Common::sound.play("P008:004");
            // Must come before the seat is read: once the blade hangs under the hub, the seat's
            // position is in the same space and needs no conversion. It also makes the blade
            // follow the hub when that turns.
            GameUtils::layerChange(blade, hub, 0.f);
            Node* seat = hub->getChildByName(numbered("%02dB", tag));
            const Vec2 at = seat ? seat->getPosition() : blade->getPosition();
            blade->runAction(Sequence::create(engine::EaseSineInOut::create(engine::MoveTo::create(0.5f, at)),
                                              CallFunc::create([this, hub] {
                                                  GameUtils::playParticle(hub, "particles/correct02.plist",
                                                                          Vec2::ZERO, true);
                                                  // Set only after the blade has arrived, so the next
                                                  // one does not slide in while this one is still
                                                  // moving.
                                                  _step = kNextMountBlade;
                                              }),
                                              nullptr));
        }),
        nullptr));
}
