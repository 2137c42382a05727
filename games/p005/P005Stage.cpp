/*
 * Wires up the stage scene and plays its steps around the cap, the magician and the hat. initStage
 * finds the nodes in _sceneLayout, attaches the handlers and gives each hole its cloth line. The
 * handlers check _step or a node's enabled state, so a tap counts only at its own moment.
 * Timelines and delayed callbacks then carry the scene forward, and placing the new cap or
 * pressing the hand button ends in nextStep().
 */
#include "core/dialogs/TQModalDialogEx.h"
#include "core/hand/VimsyHand.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/events/Touch.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "framework/base/RZActionSetEnabled.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "games/p005/P005.h"
#include "skeleton/Animation.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
// Returns 0 when the skeleton or the animation is missing, so a delay built on it ends at once.
float lengthOf(RZSkeletonAnimation* skeleton, const char* name) {
    spAnimation* animation = skeleton ? skeleton->getAnimation(name) : nullptr;
    return animation ? animation->duration : 0.f;
}

// Returns the buffer so that the call can stand as an argument. The next call with the same buffer
// overwrites the name, so a result must be used before then.
char* format(char* buffer, size_t size, const char* pattern, int k) {
    std::snprintf(buffer, size, pattern, k);
    return buffer;
}
}  // namespace

// Needs _sceneLayout, and _toolHand as well if the cap and the needle icon are to be draggable:
// without it they are found but not registered as tools.
void P005::initStage() {
    RZLayerJson* layout = _sceneLayout;
    _touchLayer = RZLayer::create();
    _touchLayer->setContentSize(engine::Size(1363.f, 768.f));
    _touchLayer->setPosition(Vec2::ZERO);
    _touchLayer->noClickMoveEffect();
    // The layer lies over the scene at order 500, so it must let touches through to the nodes
    // below.
    _touchLayer->setTouchSwallowsTouches(false);
    _touchLayer->setOnClick([this](Node* node, RZTouchEvent* event) { onSceneClick(node, event); });
    layout->addChild(_touchLayer, 500);

    _magician = layout->getSubSkeleton("arrow_hint");
    if (_magician) {
        _magician->noClickMoveEffect();
        _magician->setOnClick([this](Node* node, RZTouchEvent* event) { onMagicianClick(node, event); });
        // Stays hidden and disabled until dropBrokenCap brings him in.
        _magician->setVisible(false);
        _magician->setEnabled(false, true);
    }
    if (RZLayer* touch = layout->getSubLayer("touch")) {
        touch->noClickMoveEffect();
        touch->setOnClick([this](Node* node, RZTouchEvent* event) { onTouchAreaClick(node, event); });
    }

    _capGood = layout->getSubSprite("cap_good");
    _capBroken = layout->getSubNode("capbroken");
    if (auto* broken = RZBase::convertToRZBase(_capBroken)) broken->saveCurrentPosition();

    _cap = layout->getSubSprite("cap");
    if (_cap && _toolHand) {
        // The tag records contact: 0 until onCapWillMoveTo finds the cap touching its target and
        // sets 1, which onCapTouchEnded reads.
        _cap->setTag(0);
        _toolHand->addToolWithNode(
            _cap, "cap", Vec2::ZERO, 0, [this](Node* n, RZTouchEvent* e) { return onCapTouchAble(n, e); },
            [this](Node* n, RZTouchEvent* e) { return onCapWillMoveTo(n, e); },
            [this](Node* n, RZTouchEvent* e) { onCapTouchEnded(n, e); });
    }

    _handButton = layout->getSubBase("Button");
    if (_handButton) {
        _handButton->noClickMoveEffect();
        _handButton->setOnClick([this](Node* node, RZTouchEvent* event) { onHandButtonClick(node, event); });
        _handButton->setEnabled(false, true);
    }

    _threadHand = layout->getSubSprite("handthreadC");
    if (_threadHand) _threadHand->saveCurrentPosition();
    _thread = layout->getSubSkeleton("string");
    _moveArea = layout->getSubNode("moveArea");
    _targetArea = layout->getSubNode("targetArea");
    if (_moveArea && _threadHand) {
        _wanderMarker = RZSprite::create("dotGray.png", true);
        if (_wanderMarker) {
            // The marker starts at the thread hand's place, converted through world space because
            // it becomes a child of _moveArea.
            _wanderMarker->setPosition(_moveArea->convertToNodeSpace(
                _threadHand->getParent()->convertToWorldSpace(_threadHand->getPosition())));
            _wanderMarker->setVisible(false);
            _moveArea->addChild(_wanderMarker);
        }
    }

    _needleIcon = layout->getSubSprite("needleicon");
    if (_needleIcon && _toolHand) {
        _toolHand->addToolWithNode(
            _needleIcon, "needleicon", Vec2::ZERO, 0,
            [this](Node* n, RZTouchEvent* e) { return onNeedleiconTouchAble(n, e); },
            [this](Node* n, RZTouchEvent* e) { return onNeedleiconWillMoveTo(n, e); },
            [this](Node* n, RZTouchEvent* e) { onNeedleiconTouchEnded(n, e); });
    }
    _needleIconTop = layout->getSubNode("needleiconTop");

    // Each hole gets its own cloth line, three different ones out of five.
    std::vector<int> lines = {1, 2, 3, 4, 5};
    shuffleList(lines);
    char name[32];
    for (int k = 1; k <= 3; ++k) {
        RZSprite* hole = layout->getSubSprite(format(name, sizeof name, "hole_%02d", k));
        RZSprite* hint = layout->getSubSprite(format(name, sizeof name, "hint%02d", k));
        Node* place = layout->getSubNode(format(name, sizeof name, "needleposition_%02d", k));
        // A hole lacking one of its parts is left out whole, which keeps _holes and _hints matched
        // index by index. The index is therefore not always the hole number less one: without
        // hint02, hole 3 ends up at index 1.
        if (!hole || !hint || !place) continue;
        hole->setTag(lines[static_cast<size_t>(k - 1)]);
        place->setVisible(false);
        hole->setUserObject(place);
        hole->setUserTag(0.f);
        // User data is an untyped pointer, so code that reads the hint back must cast it to
        // RZSprite, the type stored here.
        hole->setUserData(hint);
        hole->saveCurrentProperties();
        // Made transparent before the save, so the saved state of the hint is the invisible one.
        hint->setOpacity(0);
        hint->saveCurrentProperties();
        _holes.push_back(hole);
        _hints.push_back(hint);
    }

    if (auto* stage = layout->getSubSkeleton("stage_01")) {
        stage->noClickMoveEffect();
        stage->playAnimation("aniIdle", true, 0);
        stage->setOnClick([this](Node* node, RZTouchEvent* event) { onStageClick(node, event); });
    }
    // Keeps both particle effects quiet until onStageClick restarts them.
    for (const char* name : {"pengleft", "pengright"})
        if (auto* particle = layout->getSubParticle(name)) particle->stopSystem();
}

void P005::onSceneClick(Node* node, RZTouchEvent* event) {
    if (_step == kCapFalls) {
        dropBrokenCap(node, event);
    } else if (_step == kThread) {
        catchThread();
    }
}

// node and event may be null when no tap caused the fall; then only the tap particle is left out.
void P005::dropBrokenCap(Node* node, RZTouchEvent* event) {
    // The entry chain and a tap may both ask; the cap falls once.
    if (_capFallen) return;
    _capFallen = true;
    // Cancels whatever is still timed on the layer, since the fall starts now.
    _touchLayer->stopAllActions();
    if (node && event && event->touch) {
        Node* parent = node->getParent() ? node->getParent() : node;
        // Turns the touch from world space into the parent's space and subtracts the node's
        // position, which gives an offset from the node. For a layer at zero under an unscaled
        // parent the subtraction changes nothing.
        playTabParticle(node, parent->convertToNodeSpace(event->touch->getLocation()) - node->getPosition());
    }
    stopBrokenParticle(_capGood);
    Common::sound.play("P009:020", 0.f, 0.f, false, nullptr, 1.f);
    _touchLayer->setEnabled(false, true);
    playTimeline(_sceneLayout, "capFall", [this] {
        if (!_magician) return;
        _magician->setVisible(true);
        _magician->playAnimation("aniApp", false, 0);
        _magician->addAnimation("aniIdle", true, 0);
        // The magician can be tapped only once his entrance has played to its end.
        _magician->runAction(Sequence::create(DelayTime::create(lengthOf(_magician, "aniApp")),
                                              RZActionSetEnabled::create(true, true), nullptr));
    });
}

// He is disabled first, so a second tap cannot start another transition. The change to
// _circuitDialog waits for the length of aniTap, so the tap animation is seen in full.
void P005::onMagicianClick(Node*, RZTouchEvent*) {
    if (!_magician) return;
    _magician->setEnabled(false, true);
    Common::sound.play("Common:touch2");
    _magician->playAnimation("aniTap", false, 0);
    _magician->addAnimation("aniIdle", true, 0);
    runAction(Sequence::create(DelayTime::create(lengthOf(_magician, "aniTap")), CallFunc::create([this] {
                                   gameInsideTransitionFade(_circuitDialog, _sceneLayout, 1.f,
                                                            engine::Color4B(255, 255, 255, 255));
                               }),
                               nullptr));
}

// Gives the magician a further tap area. Taps are ignored until he is enabled, and the area
// switches itself off after the first one that counts.
void P005::onTouchAreaClick(Node* node, RZTouchEvent* event) {
    if (!_magician || !_magician->isEnabled()) return;
    if (auto* touch = _sceneLayout->getSubLayer("touch")) touch->setEnabled(false, true);
    onMagicianClick(node, event);
}

void P005::onStageClick(Node* node, RZTouchEvent*) {
    auto* stage = dynamic_cast<RZSkeletonAnimation*>(node);
    // Reacts only from the idle animation, so taps during an act do not restart it. Both branches
    // queue aniIdle afterwards, which makes the stage tappable again.
    if (!stage || stage->getPlayingAnimationName(0) != "aniIdle") return;
    // While the cap is still broken the stage plays its bad act without particles. The steps named
    // below get the good act, and in the remaining steps nothing happens.
    if (_step == kCapFalls) {
        Common::sound.play("P005:013", 0.f, 0.f, false, nullptr, 1.f);
        stage->playAnimation("aniAct_bad", false, 0);
        stage->addAnimation("aniIdle", true, 0);
    } else if (_step == kNewCap || _step == kHat || _step == kNeedleIcon || _step == kFinale) {
        stage->playAnimation("aniAct", false, 0);
        stage->addAnimation("aniIdle", true, 0);
        // Sound and particles come 0.3 s into the act rather than with the tap.
        stage->runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([this] {
                                              Common::sound.play("P005:013", 0.f, 0.f, false, nullptr, 1.f);
                                              for (const char* name : {"pengleft", "pengright"})
                                                  if (auto* particle = _sceneLayout->getSubParticle(name))
                                                      particle->resetSystem();
                                          }),
                                          nullptr));
    }
}

bool P005::onCapTouchAble(Node*, RZTouchEvent*) {
    return _step == kNewCap;
}

// On contact with _capGood the tag is set and the drag is ended, so onCapTouchEnded can take over.
// Returning false refuses this last move.
bool P005::onCapWillMoveTo(Node*, RZTouchEvent* event) {
    if (GameUtils::isNodeIntersectOtherNode(_cap, _capGood, engine::Size(1.f, 1.f), engine::Size(1.f, 1.f))) {
        _cap->setTag(1);
        if (event && event->touch) _cap->endThisTouch(event->touch);
        return false;
    }
    return true;
}

// Without contact the tag is still 0 and nothing is done here. Otherwise the cap is disabled and
// glides to the place of _capGood, converted through world space because the parents may differ.
void P005::onCapTouchEnded(Node*, RZTouchEvent*) {
    if (_cap->getTag() != 1) return;
    _cap->setEnabled(false, true);
    const Vec2 target = _cap->getParent()->convertToNodeSpace(
        _capGood->getParent()->convertToWorldSpace(_capGood->getPosition()));
    Interaction::moveWithEndFunc(_cap, TQAniTypeMoveSlow, target, CallFunc::create([this] {
                                     playSmallStepParticle1(_cap, Vec2::ZERO, true);
                                 }));
    // Runs on the scene rather than on the cap, which gets hidden on the way. After 1 s the
    // dragged cap is swapped for _capGood at the same spot and the lights come on; after 2 s the
    // next step begins.
    _sceneLayout->runAction(
        Sequence::create(DelayTime::create(1.f), CallFunc::create([this] {
                             _cap->setVisible(false);
                             if (_toolHand) _toolHand->setToolOnComplete();
                             _capGood->setVisible(true);
                             if (auto* lights = _sceneLayout->getSubSkeleton("stage_02"))
                                 lights->playAnimation("aniIdle", true, 0);
                             if (auto* off = _sceneLayout->getSubSkeleton("stage_02_fade"))
                                 off->runActionFadeOut(5.f, 0.f, false, 0, false);
                         }),
                         DelayTime::create(1.f), CallFunc::create([this] { nextStep(); }), nullptr));
}

// Disabling the button and checking _step lets the hat come in once per press. The rest is a
// chain: the hatIn timeline, the zoom onto the hat, then nextStep().
void P005::onHandButtonClick(Node*, RZTouchEvent*) {
    if (_step != kHat || !_handButton) return;
    Common::sound.play("P006:010");
    _handButton->setEnabled(false, true);
    if (Node* hand = _sceneLayout->getSubNode("switchHand")) {
        // The hand waits 1 s, then moves and tilts together for 2/3 s, so it comes to rest about
        // 1.67 s after the press.
        hand->runAction(Sequence::create(
            DelayTime::create(1.f),
            engine::Spawn::create(
                engine::EaseCubicActionOut::create(engine::MoveTo::create(2.f / 3.f, Vec2(1724.f, 400.f))),
                engine::RotateTo::create(2.f / 3.f, 30.f), nullptr),
            nullptr));
    }
    Common::sound.play("P005:006", 0.f, 0.f, false, nullptr, 1.f);
    // The zoom starts only when the timeline has ended, so it aims at the hat in its final place.
    playTimeline(_sceneLayout, "hatIn", [this] {
        GameUtils::nodeZoomIn(_sceneLayout->getSubNode("zoomLayer"), _sceneLayout->getSubNode("hat"),
                              CallFunc::create([this] {
                                  // The hand is hidden only after the zoom, just before the step
                                  // changes.
                                  if (Node* hand = _sceneLayout->getSubNode("switchHand"))
                                      hand->setVisible(false);
                                  nextStep();
                              }),
                              engine::Size(2.22f, 2.22f));
    });
}
