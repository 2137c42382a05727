/*
 * Runs the ice cream machine, from putting the well box back to eating the finished cone.
 * _sceneTouchOn gates the make and flavour buttons and _coneReady gates taking the cone; pressing
 * a button closes the first, and onMachineComplete opens them again when the machine's animation
 * ends. _lastFlavour is the flavour of the cone in the machine, or -1 once it has been taken. A
 * taken cone is kept in _iceInHand, follows _iceTouchLayer while dragged, and is then either
 * passed to _hand or dropped by downIceCream.
 */
#include <cstdio>

#include "core/bubble/TipArrowSprite.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/events/Touch.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p004/P004.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
const engine::Size kScaleOne(1.f, 1.f);

Vec2 worldOf(Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                             : node->getPosition();
}
}  // namespace

// ---- The well box

void P004::pulseWellBox() {
    Interaction::tip(_boxWell, TQAniTypeTipPulse, 3.f, 0, true, 3.f, 1.f, nullptr, nullptr);
}

bool P004::onBoxWellTouchAble(Node*, RZTouchEvent* event) {
    if (!_boxWell->isEnabled()) return false;
    Interaction::stopTip(_boxWell);
    Common::sound.play("Common:touch2");
    if (_arrows[2]) _arrows[2]->playTipAni(TQAniTypeArrowPoke, true, 0.f, 5.f, 1.f);
    const Vec2 at = _boxWell->getParent()->convertToNodeSpace(event->touch->getLocation());
    Interaction::move(_boxWell, TQAniTypeMoveLinear, at, 0.f, 0.f, Vec2(-50.f, -50.f), 1.f, nullptr, nullptr);
    return true;
}

void P004::onBoxWellTouchEnded(Node*, RZTouchEvent* event) {
    // Disabled at once so the box cannot be grabbed during either move. A hit leaves it off and
    // opens the buttons once the box is home; a miss sends it to _wellWaitPlace and enables it
    // again on arrival.
    _boxWell->setEnabled(false, true);
    if (_arrows[2]) _arrows[2]->stopTipAni();
    if (_boxInsideTouch && GameUtils::isTouchInsideNode(event->touch, _boxInsideTouch, kScaleOne)) {
        _boxWell->cancelThisTouch(event->touch);
        Common::sound.play("P004:005");
        Interaction::move(_boxWell, TQAniTypeMoveSlow, _boxWell->getSavedPosition(), 0.f, 0.f, Vec2::ZERO,
                          1.f, nullptr, CallFunc::create([this] {
                              if (_smoke) {
                                  _smoke->stopAllActions();
                                  _smoke->setVisible(false);
                              }
                              _boxBroken->setRotation(_boxBroken->getSavedRotation());
                              _boxBroken->setPosition(_boxBroken->getSavedPosition());
                              if (_boxUp) _boxUp->setVisible(true);
                              if (_cap) _cap->setVisible(false);
                              _boxWell->setLocalZOrder(_boxBroken->getLocalZOrder() - 1);
                              for (int i = 0; i < 2; ++i)
                                  if (_arrows[i])
                                      _arrows[i]->playTipAni(TQAniTypeArrowPoke, true, 0.f, 5.f, 1.f);
                              _sceneTouchOn = true;
                              _spine->playAnimation("aniWellidle", false);
                          }));
        return;
    }
    Common::sound.play("Common:return");
    Interaction::move(_boxWell, TQAniTypeMoveLinear, _wellWaitPlace, 0.f, 0.2f, Vec2::ZERO, 1.f, nullptr,
                      CallFunc::create([this] {
                          _boxWell->setEnabled(true, true);
                          pulseWellBox();
                      }));
}

// ---- The make and flavour buttons

bool P004::onSceneTouchAble(Node*, RZTouchEvent* event) {
    // The buttons act on touch down, and the answer is false on every path, so this handler does
    // not claim the touch.
    if (!_sceneTouchOn) return false;
    if (_barIcon && GameUtils::isTouchInsideNode(event->touch, _barIcon, kScaleOne)) {
        makeIceCream();
    } else if (_barIce && GameUtils::isTouchInsideNode(event->touch, _barIce, kScaleOne)) {
        changeFlavour();
    }
    return false;
}

// Starts a new cone; the buttons and the cone's touch layer stay off until onMachineComplete sees
// the matching animation end. The old _lastFlavour has to be used for the throw-away animation
// before it is overwritten. Animation names count from 1, so flavour 2 plays aniWellmake03.
void P004::makeIceCream() {
    _arrowUsed[0] = true;
    for (int i = 0; i < 2; ++i)
        if (_arrows[i]) _arrows[i]->stopTipAni();
    _sceneTouchOn = false;
    const int flavour = _iconPosition ? _iconPosition->getTag() : 0;
    Common::sound.play("P004:006");
    Common::sound.play("P004:007");
    _iceTouchLayer->setEnabled(false, true);
    moveInVimsyHand();
    if (_lastFlavour >= 0) {
        // The cone that waited is thrown away for the new one.
        _spine->playAnimation("aniWellidle", false);
        Common::sound.play("P009:020");
        char name[24];
        std::snprintf(name, sizeof name, "aniWellmake%02db", _lastFlavour + 1);
        _spine2->playAnimation(name, false);
    }
    showIceScreamHandTip();
    _lastFlavour = flavour;
    _coneReady = false;
    char name[24];
    std::snprintf(name, sizeof name, "aniWellmake%02d", flavour + 1);
    _spine->playAnimation(name, false);
}

void P004::changeFlavour() {
    _sceneTouchOn = false;
    for (int i = 0; i < 2; ++i)
        if (_arrows[i]) _arrows[i]->stopTipAni();
    _arrowUsed[1] = true;
    const int old = _iconPosition->getTag();
    // Flavours cycle through 0 to 3, so 3 is followed by 0.
    _iconPosition->setTag((old + 1) % 4);
    Node* leaving = _icons[static_cast<size_t>(old)];
    const Vec2 bottom = _iconPlaces[3];
    for (Node* icon : _icons) {
        if (!icon) continue;
        icon->stopAllActions();
        // All icons rise by 100, then the leaving one is put at the bottom place. Every icon's
        // callback does this, including the leaving icon's own, so its finished move cannot leave
        // it at the top.
        Interaction::move(icon, TQAniTypeMoveSlow, icon->getPosition() + Vec2(0.f, 100.f), 0.f, 0.f,
                          Vec2::ZERO, 1.f, nullptr, CallFunc::create([leaving, bottom] {
                              if (leaving) leaving->setPosition(bottom);
                          }));
    }
    Common::sound.play("P004:006");
    _spine->playAnimation("aniWellchange", false);
}

void P004::onMachineComplete(int track) {
    const std::string name = _spine->getPlayingAnimationName(track);
    if (name == "aniAct" && _ropeState == -1 && _step == -1) {
        // The intro: smoke, a shaking machine, then the sign sags.
        if (_smoke) {
            _smoke->playAnimation("aniIdle", true);
            Interaction::show(_smoke, TQAniTypeShowFade, 0.f, 1.f, 0.3f, nullptr, nullptr);
        }
        _spine->playAnimation("aniAct_idle", true);
        _canvasBroken->playAnimation("aniAct", false);
        return;
    }
    if (name == "aniWellchange") {
        // An arrow is offered until its button has been used: the end of a flavour change points
        // to the make button, the end of a cone to the flavour button.
        if (!_arrowUsed[0] && _arrows[0]) _arrows[0]->playTipAni(TQAniTypeArrowPoke, true, 0.f, 5.f, 1.f);
        _sceneTouchOn = true;
        _ropeState = 3;
        return;
    }
    // Accepts the 11 characters of aniWellmake plus two digits. The throw-away names, such as
    // aniWellmake01b, have 14 characters and do not match.
    if (name.rfind("aniWellmake", 0) == 0 && name.size() == 13) {
        if (!_arrowUsed[1] && _arrows[1]) _arrows[1]->playTipAni(TQAniTypeArrowPoke, true, 0.f, 5.f, 1.f);
        _iceTouchLayer->setEnabled(true, true);
        _coneReady = true;
        _sceneTouchOn = true;
        _ropeState = 3;
    }
}

// ---- The hero's hand

void P004::moveInVimsyHand() {
    Common::sound.play("Common:move");
    // Clears moves still running on the hand, which would pull against the new one. The pulse
    // starts on arrival; with a visible width of 1000 and origin 0 the hand stops at x = 950.
    _hand->stopAllActions();
    Interaction::stopTip(_hand);
    const Vec2 to(_visibleSize.width + _visibleOrigin.x - 50.f, _hand->getPositionY());
    _hand->runAction(Sequence::create(
        engine::EaseCubicActionOut::create(engine::MoveTo::create(0.2f, to)), CallFunc::create([this] {
            Interaction::tip(_hand, TQAniTypeTipPulse, 0.f, 0, true, 5.f, 1.f, nullptr, nullptr);
        }),
        nullptr));
}

void P004::showIceScreamHandTip() {
    if (!_iceFinger || !_handTouch) return;
    _iceFinger->stopAllActions();
    const Vec2 start = _iceTouchLayer->getPosition() + Vec2(0.f, -20.f);
    _iceFinger->setPosition(start);
    _iceFinger->saveCurrentPosition();
    _iceFinger->setOpacity(0);
    Node* parent = _iceFinger->getParent();
    Node* handTouch = _handTouch;
    RZSprite* finger = _iceFinger;
    // The target is worked out anew in each round, because the hand can move while the tip
    // repeats.
    auto moveToHand = CallFunc::create([finger, parent, handTouch] {
        const Vec2 target = parent->convertToNodeSpace(worldOf(handTouch)) + Vec2(0.f, -50.f);
        finger->runAction(engine::EaseQuadraticActionOut::create(engine::MoveTo::create(1.f, target)));
    });
    // moveToHand merely starts the glide and returns, so the one second delay after it covers the
    // glide before the fade. The finger goes back to the start while faded out, and a round takes
    // 0.2 + 1 + 0.3 + 5 = 6.5 seconds.
    _iceFinger->runAction(engine::RepeatForever::create(
        Sequence::create(engine::Show::create(), engine::FadeIn::create(0.2f), moveToHand,
                         DelayTime::create(1.f), engine::FadeOut::create(0.3f), engine::Place::create(start),
                         engine::Hide::create(), DelayTime::create(5.f), nullptr)));
}

void P004::stopIceScreamHandTip() {
    if (!_iceFinger) return;
    _iceFinger->stopAllActions();
    // Opacity hides the finger here; the Show at the head of the loop makes the node visible again
    // if the stop came during the hidden pause.
    _iceFinger->setOpacity(0);
}

// ---- Taking the ice cream

void P004::addOneIce(int flavour) {
    char file[48];
    std::snprintf(file, sizeof file, "game/p004_ice/ice_cream_%02d.png", flavour + 1);
    RZSprite* ice = RZSprite::create(file, true);
    if (!ice) return;
    ice->setPosition(_iceTouchLayer->getPosition());
    _sceneLayout->addChild(ice, _hand->getLocalZOrder() + 1);
    _iceInHand = ice;
}

bool P004::onIceCreamTouchLayerTouchAble(Node*, RZTouchEvent* event) {
    if (!_coneReady) return false;
    _sceneTouchOn = false;
    _iceTouchLayer->setEnabled(false, true);
    stopIceScreamHandTip();
    Common::sound.play("Common:touch");
    _spine->playAnimation("aniWellidle", false);
    addOneIce(_lastFlavour);
    if (_iceInHand) _iceInHand->followNode(_iceTouchLayer, Vec2::ZERO, true, true);
    _iceTouchLayer->setScale(0.5f);
    _iceTouchLayer->runAction(engine::ScaleTo::create(0.2f, 1.f));
    const Vec2 at = _iceTouchLayer->getParent()->convertToNodeSpace(event->touch->getLocation());
    Interaction::move(_iceTouchLayer, TQAniTypeMoveLinear, at, 0.f, 0.2f, Vec2::ZERO, 1.f, nullptr, nullptr);
    // Cleared after addOneIce has used it; with -1 the next makeIceCream has no waiting cone to
    // throw away.
    _lastFlavour = -1;
    return true;
}

void P004::onIceCreamTouchLayerTouchEnded(Node*, RZTouchEvent* event) {
    _sceneTouchOn = true;
    _coneReady = false;
    RZSprite* ice = _iceInHand;
    // Detached before the layer jumps home, otherwise the ice cream would follow it there instead
    // of staying where it was dropped.
    if (ice) ice->followNode(nullptr, Vec2::ZERO, false, false);
    Interaction::stopTip(_iceTouchLayer);
    _iceTouchLayer->stopAllActions();
    _iceTouchLayer->setScale(1.f);
    _iceTouchLayer->setPosition(_iceTouchLayer->getSavedPosition());
    // Enabled again, but with _coneReady false a touch here does nothing until the next cone is
    // made.
    _iceTouchLayer->setEnabled(true, true);
    Interaction::stopTip(_hand);
    auto handHome = [this] {
        _hand->runAction(
            engine::EaseCubicActionOut::create(engine::MoveTo::create(0.5f, _hand->getSavedPosition())));
    };
    if (ice && GameUtils::isTouchInsideNode(event->touch, _hand, kScaleOne)) {
        Common::sound.play("Common:touch");
        // From here the cone is a child of the hand and travels with it, so the slot it moves to
        // is given in the hand's space.
        GameUtils::layerChange(ice, _hand, 0.f);
        const Vec2 slot = _handTouch ? _handTouch->getPosition() : Vec2::ZERO;
        Interaction::move(
            ice, TQAniTypeMoveLinear, slot, 0.f, 0.f, Vec2::ZERO, 1.f, nullptr, CallFunc::create([this, ice] {
                _hand->setUserObject(ice);
                Common::sound.play("Common:move");
                stopIceScreamHandTip();
                _hand->runAction(Sequence::create(
                    engine::EaseCubicActionOut::create(
                        engine::MoveTo::create(0.5f, _hand->getSavedPosition())),
                    CallFunc::create([this] {
                        showNextButton();
                        auto* held = dynamic_cast<RZSprite*>(_hand->getUserObject());
                        if (!held) return;
                        Common::sound.play("Vimsy:lick");
                        // Runs on this object because the held sprite is removed right after, and
                        // a delayed action on that sprite would be lost.
                        runAction(Sequence::create(DelayTime::create(1.f), CallFunc::create([] {
                                                       char key[24];
                                                       std::snprintf(key, sizeof key, "Vimsy:yummy%02d",
                                                                     RZUtils::randomInt(3) + 1);
                                                       Common::sound.play(key);
                                                   }),
                                                   nullptr));
                        held->removeFromParent();
                        _hand->setUserObject(nullptr);
                        // Another cone may have been taken while the hand was moving home, and
                        // that newer pointer has to survive.
                        if (_iceInHand == held) _iceInHand = nullptr;
                    }),
                    nullptr));
            }));
        return;
    }
    downIceCream();
    stopIceScreamHandTip();
    handHome();
}

void P004::downIceCream() {
    RZSprite* ice = _iceInHand;
    // Given up before the fall begins, so a new cone can use _iceInHand while this sprite finishes
    // and removes itself.
    _iceInHand = nullptr;
    if (!ice) return;
    // getPositionX is read while the sequence is built, before the first move. From x = 300 the
    // cone tips over to 260, and the last target is also 300 - 40 = 260, so it then drops straight
    // down.
    ice->runAction(Sequence::create(engine::Spawn::create(engine::MoveBy::create(0.2f, Vec2(-40.f, 40.f)),
                                                          engine::RotateBy::create(0.2f, -45.f)),
                                    DelayTime::create(0.5f),
                                    CallFunc::create([] { Common::sound.play("P009:020"); }),
                                    engine::MoveTo::create(0.2f, Vec2(ice->getPositionX() - 40.f, -200.f)),
                                    engine::RemoveSelf::create(true), nullptr));
}
