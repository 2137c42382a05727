/*
 * Runs the circuit board: the chip is dragged into its socket, the board animation that follows
 * moves the game to the fasteners, and a tap on a broken one opens its maze. Progress is carried
 * by animation ends, since the listeners of the board and the fasteners start the next animation,
 * unlock the board or advance the step. Each fastener's number doubles as its animation track,
 * which is how the shared listeners tell them apart. The maze code comes back through showLight
 * after each solved maze.
 */
#include <cstdio>

#include "core/bubble/TipArrowSprite.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "games/p005/P005.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
const char* const kCircuitLayout = "game/json/p005_popup01.json";
const engine::Size kAsIs(1.f, 1.f);

// Fills a number into a layout or animation name: "fastener%02d" with 3 gives "fastener03". The
// buffer holds 39 characters, and a longer result would be cut.
std::string named(const char* pattern, int n) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, pattern, n);
    return buffer;
}
}  // namespace

void P005::initCircuit() {
    _circuitLayout = RZLayerJson::create(kCircuitLayout);
    if (!_circuitLayout) {
        engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "P005::initCircuit",
                         "circuit layout missing, the magician opens nothing");
        return;
    }
    _circuitLayout->setIgnoreAnchorPointForPosition(false);
    _circuitLayout->setAnchorPoint(Vec2(0.5f, 0.5f));
    _circuitLayout->setPosition(Vec2(_winSize.width / 2.f, _winSize.height / 2.f));
    _circuitLayout->setScale(TO_SCALE_HEIGHT);

    _chip = _circuitLayout->getSubSprite("chip");
    if (_chip) {
        // The layout position is saved before the chip is lowered by 200, so the saved position is
        // the resting place. nextStep slides the chip up to it, and a missed drop sends the chip
        // back there.
        _chip->saveCurrentProperties();
        _chip->setPositionY(_chip->getPositionY() - 200.f);
        _chip->setClickAble(true);
        _chip->noClickMoveEffect();
        _chip->setOnTouchAble([this](Node* n, RZTouchEvent* e) { return onChipTouchAble(n, e); });
        _chip->setOnWillMoveTo([this](Node* n, RZTouchEvent* e) { return onChipWillMoveTo(n, e); });
        _chip->setOnTouchEnded([this](Node* n, RZTouchEvent* e) { onChipTouchEnded(n, e); });
        // Tag 0 means the chip is loose and 1 that it sits in the socket; onChipTouchAble refuses
        // a chip with any tag but 0.
        _chip->setTag(0);
        _chip->setVisible(false);
    }
    _chipSocket = _circuitLayout->getSubSprite("chip_con");
    if (_chipSocket) _chipSocket->setVisible(false);
    if (RZSprite* arrow = _circuitLayout->getSubSprite("tipArrow")) {
        Node* parent = arrow->getParent();
        const int z = _chipSocket ? _chipSocket->getLocalZOrder() : arrow->getLocalZOrder();
        _tipArrow = TipArrowSprite::create(arrow);
        if (_tipArrow && parent) parent->addChild(_tipArrow, z);
    }
    // A fastener lacking either its skeleton or its sparks gets no record. The fourth starts out
    // solved, so at most the first three need a maze.
    for (int n = 1; n <= 4; ++n) {
        auto* fastener = _circuitLayout->getSubSkeleton(named("fastener%02d", n));
        Node* sparks = _circuitLayout->getSubNode(named("electricLayer_%02d", n));
        if (!fastener || !sparks) continue;
        // A broken fastener stays hidden until showLight reveals it as mended, yet it must take
        // the tap that opens its maze.
        fastener->setInvisibleTouchAble(true);
        fastener->noClickMoveEffect();
        fastener->setOnTouchAble(
            [this](Node* node, RZTouchEvent* e) { return onFastenerTouchAble(node, e); });
        fastener->setOnWillMoveTo(
            [this](Node* node, RZTouchEvent* e) { return onFastenerWillMoveTo(node, e); });
        fastener->setOnTouchEnded([this](Node* node, RZTouchEvent* e) { onFastenerTouchEnd(node, e); });
        fastener->setCompleteListener([this](int track, int loops) { onFastenerAniComplete(track, loops); });
        fastener->setVisible(false);
        _fasteners.push_back(Fastener{n, fastener, sparks, n == 4});
    }
    // The board layer takes no touches until a mended fastener's current animation has finished;
    // see onPcbAniComplete.
    if (auto* pcbLayer = _circuitLayout->getSubLayer("pcbLayer")) pcbLayer->setEnabled(false, true);
    _pcb = _circuitLayout->getSubSkeleton("pcb");
    if (_pcb) {
        _pcb->setCompleteListener([this](int track, int loops) { onPcbAniComplete(track, loops); });
        _pcb->playAnimation("aniIdle", true, 0);
    }
    _fingerTip = _circuitLayout->getSubSkeleton("tipFinger");
    if (_fingerTip) {
        _fingerTip->playAnimation("aniAct", true, 0);
        _fingerTip->setTag(0);
        _fingerTip->setVisible(false);
    }
    _circuitDialog = TQModalDialogEx::create(_circuitLayout, true);
    addChild(_circuitDialog, 800);
    const engine::Rect whole(0.f, 0.f, 1363.f, 768.f);
    _circuitLayout->setCustomizeTouchRect(whole, true);
    _circuitDialog->setCustomizeTouchRect(whole, true);
    setCustomizeTouchRect(whole, true);
    _circuitDialog->setKeyEscapeClose(false);
}

bool P005::onChipTouchAble(Node*, RZTouchEvent* event) {
    if (_step != kChip || _chip->getTag() != 0) return false;
    if (_tipArrow) _tipArrow->playTipAniDelay(TQAniTypeArrowPoke, 3.f);
    Interaction::stopTip(_chip);
    _chip->runAction(engine::ScaleTo::create(0.1f, _chip->getSavedScale() * 1.1f));
    Interaction::move(_chip, TQAniTypeMoveLinear, event->point, 0.f, 0.f, Vec2::ZERO, 1.f, nullptr, nullptr);
    Common::sound.play("Common:touch2");
    return true;
}

bool P005::onChipWillMoveTo(Node*, RZTouchEvent*) {
    return true;
}

void P005::onChipTouchEnded(Node*, RZTouchEvent*) {
    if (_tipArrow) _tipArrow->stopTipAni();
    // The chip only has to overlap the socket; neither its centre nor the finger needs to be over
    // it.
    if (_chipSocket && GameUtils::isNodeIntersectOtherNode(_chip, _chipSocket, kAsIs, kAsIs)) {
        Common::sound.play("P004:018");
        _chip->setTag(1);
        _chip->runAction(engine::ScaleTo::create(0.1f, _chip->getSavedScale()));
        Interaction::moveWithEndFunc(
            _chip, TQAniTypeMoveLinear, _chipSocket->getPosition(),
            CallFunc::create([this] { playSmallStepParticle1(_chip, Vec2::ZERO, true); }));
        // The board waits one second before it reacts. The end of "aniAct" reaches
        // onPcbAniComplete, and that is what advances the step.
        if (_pcb)
            _pcb->runAction(Sequence::create(DelayTime::create(1.f), CallFunc::create([this] {
                                                 Common::sound.play("P005:016");
                                                 _pcb->playAnimation("aniAct", false, 0);
                                                 _pcb->addAnimation("aniAct_idle", true, 0);
                                             }),
                                             nullptr));
        return;
    }
    // A missed drop returns the chip to its saved scale and position and brings back the pulsing
    // tip that the touch had stopped.
    _chip->runAction(engine::ScaleTo::create(0.2f, _chip->getSavedScale()));
    Interaction::move(_chip, TQAniTypeMoveQuick, _chip->getSavedPosition(), 0.f, 0.f, Vec2::ZERO, 1.f,
                      nullptr, nullptr);
    Interaction::tip(_chip, TQAniTypeTipPulse, 3.f, 0, true, 5.f, 1.f, nullptr, nullptr);
}

// Two kinds of animation matter here. "aniAct" ends the chip step, and the step check keeps it
// from advancing any other. A current animation counts only on its own track: fastener 2 plays
// "anicurrent_02_act" on track 2, and its end unlocks the board and points the finger at a
// fastener still broken.
void P005::onPcbAniComplete(int track, int) {
    const std::string name = _pcb->getAnimationName(track);
    if (name == "aniAct") {
        if (_step == kChip) nextStep();
    } else if (name == named("anicurrent_%02d_act", track)) {
        if (auto* pcbLayer = _circuitLayout->getSubLayer("pcbLayer")) pcbLayer->setEnabled(true, true);
        showFingerTip();
    }
}

// Runs when the fastener step begins and again after each solved maze. On the first run the
// unsolved fasteners get sparks and the fourth lights up; later runs reveal the one just mended. A
// solved fastener that is already visible is passed over, so its change animation plays once.
void P005::showLight() {
    destroyWorld();
    bool all = true;
    for (Fastener& record : _fasteners) {
        if (!record.solved) {
            all = false;
            record.sparks->setVisible(true);
        } else if (!record.fastener->isVisible()) {
            playParticle(record.fastener, "change01", Vec2::ZERO);
            record.fastener->setVisible(true);
            record.fastener->playAnimation("aniChange", false, record.number);
            record.fastener->addAnimation("aniLight", false, record.number);
            record.sparks->setVisible(false);
        }
    }
    // With no records the loop would leave "all" true, so the empty list is ruled out before the
    // high five is called.
    if (all && !_fasteners.empty()) {
        playStepParticle(_circuitLayout, Vec2::ZERO);
        _circuitLayout->runAction(
            Sequence::create(DelayTime::create(3.f), CallFunc::create([this] { showMeFive(); }), nullptr));
    }
}

// All fasteners report here, and the track names the one that finished: showLight plays
// "aniChange" on the track equal to the fastener's number. The queued "aniLight" ends on the same
// track, so the name is checked too.
void P005::onFastenerAniComplete(int track, int) {
    for (Fastener& record : _fasteners) {
        if (record.number != track || record.fastener->getAnimationName(track) != "aniChange") continue;
        if (_pcb) {
            _pcb->playAnimation(named("anicurrent_%02d_act", track), false, track);
            _pcb->addAnimation(named("anicurrent_%02d_idle", track), true, track, 0.f);
        }
        Common::sound.play("P005:014");
    }
}

void P005::showFingerTip() {
    // Tag 0 means no tip is pending or showing. Once set to 1, further calls do nothing until
    // hideFingerTip clears it.
    if (!_fingerTip || _fingerTip->getTag() != 0) return;
    // A random order makes the finger point at a random unsolved fastener. Nothing depends on the
    // order of the list, as records are looked up by number or node.
    shuffle(_fasteners);
    for (Fastener& record : _fasteners) {
        if (record.solved) continue;
        _fingerTip->setTag(1);
        // The finger and the fastener may have different parents, so the position goes through
        // world space.
        _fingerTip->setPosition(_fingerTip->getParent()->convertToNodeSpace(
            record.fastener->getParent()->convertToWorldSpace(record.fastener->getPosition())));
        _fingerTip->setOpacity(0);
        _fingerTip->runAction(Sequence::create(DelayTime::create(3.f), engine::Show::create(),
                                               engine::FadeIn::create(0.5f), nullptr));
        break;
    }
}

void P005::hideFingerTip() {
    if (!_fingerTip || _fingerTip->getTag() != 1) return;
    _fingerTip->setTag(0);
    // Also cancels a tip still in its three second wait; as the finger is then not yet visible, it
    // needs no fade.
    _fingerTip->stopAllActions();
    if (_fingerTip->isVisible())
        _fingerTip->runAction(
            Sequence::create(engine::FadeOut::create(0.5f), engine::Hide::create(), nullptr));
}

// The pointer names a slot in the list, and a later shuffle can put another fastener there, so use
// it at once and don't keep it.
P005::Fastener* P005::fastenerOf(Node* node) {
    for (Fastener& record : _fasteners)
        if (record.fastener == node) return &record;
    return nullptr;
}

bool P005::onFastenerTouchAble(Node* node, RZTouchEvent*) {
    Fastener* record = fastenerOf(node);
    // A number other than 0 means a maze is already open, so a second one can't be started over
    // it.
    if (_step != kFasteners || !record || record->solved || _mazeNumber != 0) return false;
    hideFingerTip();
    return true;
}

bool P005::onFastenerWillMoveTo(Node*, RZTouchEvent*) {
    return false;
}

void P005::onFastenerTouchEnd(Node* node, RZTouchEvent* event) {
    Fastener* record = fastenerOf(node);
    // The finger must lift inside the fastener; sliding off it first cancels the tap.
    if (!record || record->solved || !event || !GameUtils::isTouchInsideNode(event->touch, node, kAsIs))
        return;
    record->fastener->setEnabled(false, true);
    if (auto* pcbLayer = _circuitLayout->getSubLayer("pcbLayer")) pcbLayer->setEnabled(false, true);
    // Has to be set before the popup opens, because the popup picks its maze layer and wall shape
    // by this number.
    _mazeNumber = record->number;
    showPuzzlePopup();
}
