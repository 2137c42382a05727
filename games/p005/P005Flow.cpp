/*
 * Moves the game from step to step. Most changes of step go through nextStep, which looks at the
 * current step, starts what follows and, where needed, leaves a delayed action or a timeline end
 * to carry on. The fade between stage and circuit board reports to gameInsideTransitionFinish,
 * which advances the step in both directions. The end of the game is a chain of hat animations,
 * each started by the end of the one before.
 */
#include "core/dialogs/TQModalDialogEx.h"
#include "core/hand/VimsyHand.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "framework/layout/RZActionTimeline.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p005/P005.h"
#include "skeleton/Animation.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Sequence;
using engine::Vec2;

void P005::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    _step = kEntry;
    if (!_capBroken) return;
    // Without the broken cap's skeleton the opening sequence isn't started, and the step stays at
    // kEntry.
    auto* capb = dynamic_cast<RZSkeletonAnimation*>(_capBroken->getChildByName("capb"));
    if (!capb) return;
    // The cap starts to move after 1.5 seconds; at 2 seconds nextStep goes from kEntry to
    // kCapFalls, and at 2.5 seconds the scene click is made by code. No touch stands behind that
    // click, so both of its arguments are null.
    capb->runAction(Sequence::create(DelayTime::create(1.5f), CallFunc::create([capb] {
                                         capb->playAnimation("aniAct", false);
                                         capb->addAnimation("aniAct_idle", true);
                                     }),
                                     DelayTime::create(0.5f), CallFunc::create([this] {
                                         playBrokenParticle(_capGood, Vec2::ZERO);
                                         nextStep();
                                     }),
                                     DelayTime::create(0.5f),
                                     CallFunc::create([this] { onSceneClick(nullptr, nullptr); }), nullptr));
}

void P005::playTimeline(RZLayerJson* layout, const char* name, std::function<void()> atEnd) {
    RZActionTimeline* timeline =
        layout ? layout->playAnimation(name, false, false, nullptr, nullptr) : nullptr;
    // A timeline that can't be played still runs its end callback, at once, so the steps waiting
    // on it go on.
    if (!timeline) {
        engine::log("P005: no timeline \"%s\" to play; its end is taken at once", name);
        if (atEnd) atEnd();
        return;
    }
    if (atEnd) timeline->setLastFrameCallFunc(std::move(atEnd));
}

// Call this when the current step's work is done. Some cases set the new step at once, while
// others start an action whose callback sets it later. kThread is entered through startThreading,
// not through an assignment here.
void P005::nextStep() {
    switch (_step) {
        case kEntry:
            _step = kCapFalls;
            break;
        // Reached when the circuit board has faded in. The chip, hidden and 200 below its place
        // since initCircuit, is shown and slides up to its saved position.
        case kCapFalls:
            if (_chip) {
                _chip->setVisible(true);
                Interaction::move(_chip, TQAniTypeMoveSlow, _chip->getSavedPosition(), 0.5f, 0.f, Vec2::ZERO,
                                  1.f, nullptr, nullptr);
                Interaction::tip(_chip, TQAniTypeTipPulse, 3.f, 0, true, 5.f, 1.f, nullptr, nullptr);
            }
            _step = kChip;
            break;
        // Comes up once when the chip is seated and again after each maze, because solveMaze sets
        // the step back to kChip to get showLight run again.
        case kChip:
            _step = kFasteners;
            showLight();
            break;
        case kFasteners:
            playSmallStepParticle1(1.f, _capGood, Vec2::ZERO);
            if (_toolHand) _toolHand->showTool("cap", 1.5f);
            _step = kNewCap;
            break;
        case kNewCap:
            _step = kHat;
            // The hand button is enabled only once the zoom timeline has ended, so it can't be
            // pressed during the switch.
            playTimeline(_sceneLayout, "switchIn", [this] {
                if (_handButton) _handButton->setEnabled(true, true);
            });
            break;
        case kHat:
            // A true result zooms the hat out and leads to the finale. Otherwise another round of
            // threading starts after two seconds, and the step stays kHat until startThreading
            // changes it.
            if (chechHoleList()) {
                playStepParticle(_sceneLayout, Vec2::ZERO);
                runAction(Sequence::create(DelayTime::create(1.f), CallFunc::create([this] {
                                               GameUtils::nodeZoomOut(_sceneLayout->getSubNode("zoomLayer"),
                                                                      CallFunc::create([this] {
                                                                          // The step must be kFinale before nextStep is called
                                                                          // again, as that case schedules the closing show;
                                                                          // still at kHat, the call would check the holes once
                                                                          // more.
                                                                          _step = kFinale;
                                                                          nextStep();
                                                                      }));
                                           }),
                                           nullptr));
            } else {
                runAction(Sequence::create(DelayTime::create(2.f),
                                           CallFunc::create([this] { startThreading(); }), nullptr));
            }
            break;
        case kThread:
            if (_toolHand) _toolHand->showTool("needleicon", 0.f);
            _step = kNeedleIcon;
            break;
        case kNeedleIcon:
            _step = kSewing;
            showNeedlePopup();
            break;
        case kFinale:
            runAction(Sequence::create(DelayTime::create(1.f), CallFunc::create([this] { finishAction(); }),
                                       nullptr));
            break;
        // kSewing has no case, so calling nextStep during sewing changes nothing.
        default:
            break;
    }
}

// Serves both fades and tells them apart by the step: at kCapFalls the circuit board has come up
// and the chip step begins, and otherwise the stage is back and kFasteners moves on to kNewCap.
void P005::gameInsideTransitionFinish() {
    if (_step == kCapFalls) {
        // The circuit board has just come up.
        if (_magician) {
            _magician->setVisible(false);
            _magician->setEnabled(false, true);
        }
        nextStep();
        return;
    }
    // Back on the stage after the high five.
    nextStep();
    if (auto* cap = RZBase::convertToRZBase(_capBroken)) {
        // The broken cap is hidden, turned upright and put back at its saved position, undoing its
        // fall.
        _capBroken->setVisible(false);
        _capBroken->setRotation(0.f);
        cap->restoreSavedPosition(0.f);
    }
}

void P005::startThreading() {
    _step = kThread;
    bgBlurIn();
    playTimeline(_sceneLayout, "handIn", [this] {
        // The marker starts where the hand ended its entrance, converted into the move area's
        // space. This comes before rightHandAction, and touches are let in last, so none arrives
        // while the hand is still coming in.
        if (_wanderMarker && _threadHand)
            _wanderMarker->setPosition(_moveArea->convertToNodeSpace(
                _threadHand->getParent()->convertToWorldSpace(_threadHand->getPosition())));
        rightHandAction();
        if (_touchLayer) _touchLayer->setEnabled(true, true);
    });
}

void P005::finishAction() {
    auto* hat = _sceneLayout->getSubSkeleton("hat");
    if (!hat) return;
    Common::sound.play("P005:012", 0.f, 0.f, false, nullptr, 0.72f);
    hat->playAnimation("aniApp", false);
    // One listener drives the whole show: the end of "aniApp" starts "aniMagicin", and the end of
    // that starts the looping "aniMagic", the two smokes and the skulls. Loops of "aniMagic" and
    // "aniDance" also report here but match neither name, so nothing is started twice.
    hat->setCompleteListener([this, hat](int track, int) {
        if (track != 0) return;
        const std::string name = hat->getAnimationName(0);
        if (name == "aniApp") {
            Common::sound.play("P005:015");
            hat->playAnimation("aniMagicin", false);
        } else if (name == "aniMagicin") {
            hat->playAnimation("aniMagic", true);
            auto* yan1 = _sceneLayout->getSubSkeleton("yan01");
            auto* yan2 = _sceneLayout->getSubSkeleton("yan02");
            // Each skull waits as long as its own smoke animation lasts. If the smoke or its
            // animation is missing, the length stays 0 and the skull comes on without a wait.
            float yan1Length = 0.f, yan2Length = 0.f;
            for (auto* yan : {yan1, yan2}) {
                if (!yan) continue;
                yan->setVisible(true);
                yan->playAnimation("aniIdle", false);
                spAnimation* idle = yan->getAnimation("aniIdle");
                (yan == yan1 ? yan1Length : yan2Length) = idle ? idle->duration : 0.f;
            }
            Common::sound.play("P005:012");
            auto* skull1 = _sceneLayout->getSubSkeleton("skull01");
            auto* skull2 = _sceneLayout->getSubSkeleton("skull02");
            if (skull1)
                skull1->runAction(Sequence::create(DelayTime::create(yan1Length),
                                                   CallFunc::create([this, skull1, hat] {
                                                       // The first skull also swaps the background music
                                                       // for the show's sounds, sets the hat dancing and
                                                       // brings up the next button. onNextButtonClick later
                                                       // stops "P005:005" and brings the game music back.
                                                       skull1->setVisible(true);
                                                       RZUtils::stopBackgroundMusic();
                                                       Common::sound.play("P005:005");
                                                       Common::sound.play("P005:004");
                                                       skull1->playAnimation("aniDance", true);
                                                       hat->playAnimation("aniDance", true);
                                                       showNextButton();
                                                   }),
                                                   nullptr));
            if (skull2)
                skull2->runAction(Sequence::create(DelayTime::create(yan2Length), CallFunc::create([skull2] {
                                                       skull2->setVisible(true);
                                                       skull2->playAnimation("aniDance", true);
                                                   }),
                                                   nullptr));
        }
    });
}
