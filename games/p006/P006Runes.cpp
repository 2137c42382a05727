/*
 * Plays what follows a finished line drawing, then the closing scene. In the close-up, the lines
 * shrink away, a rune pops up in their place and flies to a cup, and the size of _pictureList
 * decides between another hint and the fade back to the scene. There the collected runes are
 * seated in scene layers, gathered one after another at the centre, and followed by icons that fly
 * into the holes of the broken ufo before the mended one appears with its button. _doneRunes
 * carries the runes from the popup to the scene, so it must be filled before homecoming runs. The
 * stages are joined by action callbacks and fixed delays, so changing one duration shifts it
 * against the others.
 */
#include <cstdio>
#include <string>

#include "core/dialogs/TQModalDialogEx.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "games/p006/P006.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
// snprintf cuts the text at 31 characters plus the terminator, so formats must stay short. The
// result is copied into a string because the buffer ends with the call.
std::string numbered(const char* format, int n) {
    char name[32];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// A node's position is given in its parent's space, so the parent does the conversion. Without a
// parent, the position is taken as a world point already.
Vec2 worldOf(const Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                             : node->getPosition();
}

// A world point in the space a node is positioned in.
Vec2 inParentOf(const Node* node, const Vec2& world) {
    return node->getParent() ? node->getParent()->convertToNodeSpace(world) : world;
}

template <typename Ease>
engine::FiniteTimeAction* eased(engine::ActionInterval* action) {
    return Ease::create(action);
}
}  // namespace

// Turns the finished drawing into its rune. _currentPicture counts from 0 and the rune names from
// 1, so picture 0 brings up rune_01.
void P006::completePicMoveToVec() {
    Common::sound.play("P006:020");
    Node* lineLayer = _popupLayout->getSubNode("linelayer");
    RZBase* lineBase = RZBase::convertToRZBase(lineLayer);
    // The clone of the line layer gives the loose lines one common parent, so a single ScaleTo
    // below shrinks the whole drawing about one point.
    RZBase* copyBase =
        lineBase ? lineBase->cloneToNode(lineLayer->getParent(), -99999, false, false) : nullptr;
    Node* copy = copyBase ? copyBase->nodeInstance() : nullptr;
    for (RZSprite* line : _lineSprites) {
        // Actions still running on a line would go on moving it inside the shrinking group, so
        // they are stopped before the line changes parent.
        line->stopAllActions();
        if (copy) GameUtils::layerChange(line, copy, 0.f);
    }
    _lineSprites.clear();

    Node* runes = _popupLayout->getSubNode("runeLayer");
    auto* rune = dynamic_cast<RZSprite*>(
        _popupLayout->getSubNodeIn(runes, numbered("rune_%02d", _currentPicture + 1)));
    if (!rune || !copy) {
        engine::logPrint(engine::LogPriority::Error, "P006", "rune %d or the line layer missing",
                         _currentPicture + 1);
        return;
    }
    // This reference keeps the rune alive until homecoming moves it into the scene layout. The
    // list is in order of completion, so index 0 is the first rune finished, whatever its picture
    // number.
    rune->retain();
    _doneRunes.push_back(rune);
    copy->runAction(Sequence::create(
        engine::ScaleTo::create(2.f, 0.2f), CallFunc::create([this, rune, copy] {
            // Half the content size is the middle of the rune in its own space: a rune of 100 by
            // 60 gets the particle at (50, 30).
            const engine::Size size = rune->getContentSize();
            GameUtils::onPlayParticle(rune, "p006_combine", Vec2(size.width * 0.5f, size.height * 0.5f),
                                      "combine", 0);
            // The parent is changed before the position is set, because setPosition is read in the
            // space of the new parent.
            GameUtils::layerChange(rune, _popupLayout, 0.f);
            rune->setLocalZOrder(999999999);
            rune->setPosition(copy->getPosition());
            // The rune stays hidden until the pop below shows it, and the shrunken copy goes in
            // the same callback, so the two are not seen together. runeToCup starts from the end
            // callback of the pop.
            rune->setVisible(false);
            copy->setVisible(false);
            Common::sound.play("Effect:correct02");
            Interaction::showWithEndFunc(rune, TQAniTypeShowPop,
                                         CallFunc::create([this, rune] { runeToCup(rune); }));
        }),
        nullptr));
}

// Breathes for one second, then moves and turns through 360 degrees for another, so the landing
// callback comes two seconds after the start. The cup's position is used unconverted, which needs
// the cup and the rune to be placed in the same coordinate space.
void P006::runeToCup(RZSprite* rune) {
    Interaction::idle(rune, TQAniTypeIdleBreathe, 0.f, 1.f, nullptr);
    // The counter is read before it is raised: if it stands at 1, this rune goes to cup_31_1 and
    // the next one to cup_31_2.
    Node* cup = _popupLayout->getSubNode(numbered("cup_31_%d", _cupCounter));
    ++_cupCounter;
    // If the cup is not found, the rune's own position is the target. It then turns on the spot
    // and the sequence still reaches its last callback.
    const Vec2 target = cup ? cup->getPosition() : rune->getPosition();
    rune->runAction(Sequence::create(
        DelayTime::create(1.f),
        engine::Spawn::create(eased<engine::EaseQuadOut>(engine::MoveTo::create(1.f, target)),
                              eased<engine::EaseQuadOut>(engine::RotateBy::create(1.f, 360.f)), nullptr),
        CallFunc::create([this, rune] {
            Common::sound.play("P004:018");
            Interaction::stopIdle(rune);
            const engine::Size size = rune->getContentSize();
            GameUtils::onPlayParticle(rune, "p006_hit", Vec2(size.width * 0.5f, size.height * 0.5f), "hit",
                                      0);
            // With 4 entries in _pictureList another hint picture follows; with 3 the close-up is
            // over and the fade to the scene is prepared.
            if (_pictureList.size() >= 4) {
                gotoNextHintPic();
            } else {
                playStepParticle(_popupLayout, Vec2::ZERO);
                ufoFly();
            }
        }),
        nullptr));
}

void P006::ufoFly() {
    _sceneLayout->runAction(Sequence::create(
        DelayTime::create(2.f), CallFunc::create([this] {
            // The step is changed before the fade starts, so code that reads _step during the
            // transition already sees the new one.
            _step = 1;
            gameInsideTransitionFade(_sceneLayout, _popupDialog, 1.f, engine::Color4B(255, 255, 255, 255));
        }),
        nullptr));
}

// Needs the runes that completePicMoveToVec stored. It seats them, lets the layout bring them in,
// and then schedules both the flights and the final change of ufo.
void P006::homecoming() {
    Common::sound.play("P006:011");
    // At most three runes are seated, index 0 in rune_01. With fewer in the list the remaining
    // layers get none, and a missing layer is passed over.
    for (size_t i = 0; i < _doneRunes.size() && i < 3; ++i) {
        Node* layer = _sceneLayout->getSubNode(numbered("rune_%02d", static_cast<int>(i) + 1));
        if (!layer) continue;
        GameUtils::layerChange(_doneRunes[i], layer, 0.f);
        // Once inside the layer, the rune is put at its origin. From here on it follows the layer,
        // which is what runeFlight moves, scales and fades.
        _doneRunes[i]->setPosition(Vec2::ZERO);
    }
    _sceneLayout->playAnimation("iconIn", true, false, nullptr, nullptr);
    // The same sound is started three times, at 0, 0.2 and 0.6 seconds.
    runAction(
        Sequence::create(CallFunc::create([] { Common::sound.play("P006:021"); }), DelayTime::create(0.2f),
                         CallFunc::create([] { Common::sound.play("P006:021"); }), DelayTime::create(0.4f),
                         CallFunc::create([] { Common::sound.play("P006:021"); }), nullptr));
    // The flights wait for the entrance animation and one more second, so their own moves do not
    // compete with it for the layers' positions.
    const float iconIn = _sceneLayout->getAnimationDuration("iconIn");
    _sceneLayout->runAction(Sequence::create(DelayTime::create(iconIn + 1.f), CallFunc::create([this] {
                                                 for (int a = 0; a < 3; ++a) runeFlight(a);
                                             }),
                                             nullptr));
    // The 14 seconds count from the start of homecoming, not from the last flight. With an iconIn
    // of 2 seconds the third rune leaves at 10 and reaches the centre at 11, which leaves 3
    // seconds for its icon. A longer iconIn eats into that time.
    _sceneLayout->runAction(
        Sequence::create(DelayTime::create(14.f), CallFunc::create([this] { showMendedUfo(); }), nullptr));
}

// Sends one rune to the centre and its icon on to a hole. The index a counts from 0 and picks the
// layer, the hole and the entry in _chosenPictures, which must have an element at that index.
void P006::runeFlight(int a) {
    Node* layer = _sceneLayout->getSubNode(numbered("rune_%02d", a + 1));
    if (!layer) return;
    // The middle of what the window shows, in the layer's own parent's space, so that a cropped
    // or stretched window still gathers the runes where the player looks.
    const Vec2 centre =
        inParentOf(layer, _visibleOrigin + Vec2(_visibleSize.width * 0.5f, _visibleSize.height * 0.5f));
    // The flights start together, and this delay spaces them at 0, 3.5 and 7 seconds. The four
    // actions in the Spawn share one second; an opacity of 178 out of 255 leaves the rune at about
    // 70 percent.
    layer->runAction(Sequence::create(
        DelayTime::create(static_cast<float>(a) * 3.5f),
        CallFunc::create([] { Common::sound.play("P006:022"); }),
        engine::Spawn::create(eased<engine::EaseQuadOut>(engine::MoveTo::create(1.f, centre)),
                              eased<engine::EaseQuadOut>(engine::RotateBy::create(1.f, 360.f)),
                              eased<engine::EaseQuadOut>(engine::ScaleTo::create(1.f, 2.f)),
                              eased<engine::EaseQuadOut>(engine::FadeTo::create(1.f, 178)), nullptr),
        CallFunc::create([this, layer, a] {
            GameUtils::playParticle(layer, "particles/p006_combine.plist", Vec2::ZERO, true);
            Interaction::hide(layer, TQAniTypeHideFade, 0.f, 1.f, Vec2(-9999.f, -9999.f), false, nullptr,
                              nullptr);
            // The picture chosen picks the icon, while a picks the hole. A negative entry turns
            // into a huge unsigned value and is stopped by the bounds check.
            const size_t chosen = static_cast<size_t>(_chosenPictures[static_cast<size_t>(a)]);
            if (chosen >= _runeIcons.size()) return;
            RZLayer* icon = _runeIcons[chosen];
            Node* holes = _sceneLayout->getSubNodeIn(_brokenUfo, "holeLayer");
            Node* hole = _sceneLayout->getSubNodeIn(holes, numbered("hole_%02d", a + 1));
            if (!hole) return;
            Interaction::show(icon, TQAniTypeShowPop, 0.f, 1.f, 0.3f, nullptr, CallFunc::create([icon, hole] {
                                  // This shrink is an action of its own beside the move below. The
                                  // move's target goes through world space because the icon and
                                  // the hole may have different parents.
                                  icon->runAction(Sequence::create(
                                      DelayTime::create(0.5f), engine::ScaleTo::create(0.5f, 0.1f), nullptr));
                                  Common::sound.play("P006:023", 0.f, 0.5f, false, nullptr, 1.f);
                                  Interaction::move(
                                      icon, TQAniTypeMoveSlow, inParentOf(icon, worldOf(hole)), 0.5f, 0.f,
                                      Vec2::ZERO, 1.f, nullptr, CallFunc::create([icon, hole] {
                                          icon->setVisible(false);
                                          GameUtils::playParticle(hole, "particles/p006_hit.plist",
                                                                  Vec2::ZERO, true);
                                          Interaction::hideWithEndFunc(
                                              hole, TQAniTypeHideShrink, CallFunc::create([icon, hole] {
                                                  // removeFromParent may drop the last reference, so
                                                  // the icon is held across the change of parent.
                                                  // addChild takes its own reference, after which this
                                                  // one is given back.
                                                  icon->retain();
                                                  icon->removeFromParent();
                                                  hole->getParent()->addChild(icon);
                                                  // Icon and hole now share a parent, so the hole's
                                                  // position can be used without conversion.
                                                  icon->setPosition(hole->getPosition());
                                                  icon->release();
                                              }));
                                      }));
                              }));
        }),
        nullptr));
}

// Fades the broken ufo out while the mended one fades in. The hand and the button are brought in
// from the callback of that second fade, so they depend on _ufoFly being there.
void P006::showMendedUfo() {
    Common::sound.stop("P006:011");
    if (_brokenUfo)
        Interaction::hide(_brokenUfo, TQAniTypeHideFade, 0.f, 2.f, Vec2(-9999.f, -9999.f), false, nullptr,
                          nullptr);
    if (!_ufoFly) return;
    Interaction::show(_ufoFly, TQAniTypeShowFade, 0.f, 1.f, 1.f, nullptr, CallFunc::create([this] {
                          // This sound accompanies the waiting ufo until onButtonClick stops it,
                          // just before the departure sound.
                          Common::sound.play("P006:008", 0.f, 0.f, true, nullptr, 1.f);
                          _ufoFly->playAnimation("aniIdle", true, 0);
                          Common::sound.play("Common:move");
                          _sceneLayout->playAnimation("handIn", true, false, nullptr, nullptr);
                          // The button answers from the moment it comes into view: a button that is seen but
                          // ignores the finger, with nothing to tell it is not ready, looks broken.
                          if (_button) _button->setEnabled(true, true);
                      }));
}

// Works once: both flags tested here are cleared below, so a second tap during the departure
// returns at once and cannot schedule another gameFinish.
void P006::onButtonClick(Node*, RZTouchEvent*) {
    if (!_button || !_button->isEnabled() || !_button->isClickAble()) return;
    Common::sound.stop("P006:011");
    Common::sound.play("P006:010");
    _button->setEnabled(false, true);
    _button->setClickAble(false);
    const float handOut = _sceneLayout->getAnimationDuration("handOut");
    _sceneLayout->runAction(Sequence::create(DelayTime::create(1.f), CallFunc::create([this] {
                                                 Common::sound.stop("P006:008");
                                                 Common::sound.play("P006:009");
                                                 _sceneLayout->playAnimation("handOut", true, false, nullptr,
                                                                             nullptr);
                                             }),
                                             DelayTime::create(handOut), CallFunc::create([this] {
                                                 if (_ufoFly) _ufoFly->playAnimation("aniAway", false, 0);
                                             }),
                                             nullptr));
    // Four seconds are counted from the tap, whatever the animations last. With a handOut of 1.5
    // seconds the ufo starts away at 2.5, which leaves 1.5 seconds of flight before the game ends.
    _sceneLayout->runAction(
        Sequence::create(DelayTime::create(4.f), CallFunc::create([this] { gameFinish(); }), nullptr));
}
