/*
 * Runs the part of the scene shared by both repairs: setting up the kitchen, showing what is
 * broken, fading into a close-up and back, and ending the game. A tap on a broken object sets
 * _subScene before the fade starts, and gameInsideTransitionFinish reads it together with
 * _pipesDone and _iceboxDone to tell an arrival from a return. After a repair, checkComplete asks
 * for the high five and onShowMeFiveDone fades back to the kitchen. When the kitchen is back with
 * both flags set, the ending starts, once.
 */
#include "games/p010/P010.h"

#include <cstdio>

#include "core/dialogs/TQModalDialogEx.h"
#include "core/helpers/ParticleSystemQuadEx.h"
#include "core/kit/Interaction.h"
#include "core/scenes/PLoader.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/director/Director.h"
#include "engine/textures/Image.h"
#include "framework/base/RZActionSetEnabled.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/layout/RZLayerJsonPreload.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p010/ConduitPath.h"
#include "skeleton/Animation.h"
#include "skeleton/Event.h"
#include "skeleton/EventData.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
const char* const kKitchenLayout = "game/json/p010_kitchen.json";
const char* const kConduitLayout = "game/json/p010_kitchen_conduit.json";
const char* const kIceboxLayout = "game/json/p010_kitchen_icebox.json";
const engine::Color4B kWhite(255, 255, 255, 255);

// Built during static initialisation, this ties number 10 to the scene's factory and preload
// functions; getGameNumber returns the same number, so the two must change together.
PLoader s_loader(10, &P010::createSceneNode, &P010::asyncLoadSceneResource);
}  // namespace

engine::Node* P010::createSceneNode(void* data) {
    auto* scene = new P010();
    // The data is stored before init runs, so the set-up code can already read it.
    scene->setSceneData(data);
    scene->autorelease();
    scene->init();
    return scene;
}

void P010::asyncLoadSceneResource() {
    for (const char* file : {kKitchenLayout, kConduitLayout, kIceboxLayout})
        RZLayerJsonPreload::getInstance()->asyncPreload(file, nullptr, nullptr);
}

P010::~P010() {
    // Nothing of the kitchen may go on sounding on the next screen.
    Common::sound.stopAll();
    // Gives back the one reference the scene took on each pipe cell when the grid was built.
    releaseGrid();
    keepFinishParticle(nullptr);
    // Entries may be null, hence the test before each release.
    for (engine::Image* image : _dropImages)
        if (image) image->release();
}

bool P010::init() {
    if (!PBase::init()) return false;
    // Seeding has to come before initConduit, which draws the pipe route and the scrambled pieces
    // at random.
    RZUtils::randomize();
    // Loads the layout that initKitchen looks its nodes up in; without it initKitchen returns at
    // once.
    initSceneJson(kKitchenLayout);
    initKitchen();
    initConduit();
    initIcebox();
    return true;
}

void P010::onEnter() {
    PBase::onEnter();
}

void P010::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    // The opening waits for the screen transition to end, so the player sees the first shake from
    // its start.
    startOpening();
}

engine::Vec2 P010::halfWindow() const {
    return Vec2(_winSize.width * 0.5f, _winSize.height * 0.5f);
}

// Length in seconds, or 0 when the skeleton or the animation is missing, so callers can use the
// result as a delay without testing it.
float P010::skeletonAnimationLength(RZSkeletonAnimation* skeleton, const std::string& name) const {
    if (!skeleton) return 0.f;
    spAnimation* animation = skeleton->getAnimation(name);
    return animation ? animation->duration : 0.f;
}

// ---- Kitchen

void P010::initKitchen() {
    if (!_sceneLayout) return;
    _sink = _sceneLayout->getSubSkeleton("sink");
    _fridge = _sceneLayout->getSubSkeleton("fridge");
    _sinkBubble = _sceneLayout->getSubSkeleton("bubble02");
    _fridgeBubble = _sceneLayout->getSubSkeleton("bubble01");
    _kitchenFood = _sceneLayout->getSubNode("food");
    _cook = _sceneLayout->getSubSkeleton("cook");
    _ventilator = _sceneLayout->getSubSkeleton("ventilator");
    _bottle = _sceneLayout->getSubSprite("bottle");
    _kitchenZombie1 = _sceneLayout->getSubSkeleton("zombie1");
    _kitchenZombie2 = _sceneLayout->getSubSkeleton("zombie2");

    // The sink and its bubble share one handler, as do the fridge and its bubble, so a tap on
    // either opens the same close-up.
    auto sinkClick = [this](Node* n, RZTouchEvent* e) { onSinkBadClick(n, e); };
    auto fridgeClick = [this](Node* n, RZTouchEvent* e) { onIceboxBadClick(n, e); };
    if (_sink) {
        _sink->noClickMoveEffect();
        _sink->setOnClick(sinkClick);
        _sink->playAnimation("aniBad", true, 0);
        // Touch stays off until the last step of startOpening; a tap before that must not open a
        // close-up.
        _sink->setEnabled(false, true);
    }
    if (_fridge) {
        _fridge->noClickMoveEffect();
        _fridge->setOnClick(fridgeClick);
        _fridge->stopAllAnimation();
        _fridge->setEnabled(false, true);
        // aniBad is played without looping, and this listener starts the next round after a pause.
        _fridge->setCompleteListener([this](int, int) { onFridgeAnimationComplete(); });
    }
    if (_sinkBubble) {
        _sinkBubble->noClickMoveEffect();
        _sinkBubble->setOnClick(sinkClick);
        _sinkBubble->setVisible(false);
        _sinkBubble->setEnabled(false, true);
    }
    if (_fridgeBubble) {
        _fridgeBubble->noClickMoveEffect();
        _fridgeBubble->setOnClick(fridgeClick);
        _fridgeBubble->setVisible(false);
        _fridgeBubble->setEnabled(false, true);
    }
    if (_cook) {
        _cook->noClickMoveEffect();
        // The sound is tied to an event inside the animation. The cook goes on moving while a
        // close-up is open, so the sub-scene test keeps him silent there.
        _cook->setEventListener([this](int, spEvent* event) {
            if (event && event->data && event->data->name == "sound" && _subScene == kKitchen)
                Common::sound.play("P010:008");
        });
        _cook->setOnClick([this](Node*, RZTouchEvent*) { onCookClick(); });
    }
    if (_ventilator) {
        _ventilator->noClickMoveEffect();
        _ventilator->setOnClick([this](Node*, RZTouchEvent*) { onVentilatorClick(); });
    }
    if (_bottle) {
        _bottle->noClickMoveEffect();
        // The tag holds the number of the bottle picture on show, from 1 to 5; onBottleClick
        // counts it on.
        _bottle->setTag(1);
        _bottle->setOnClick([this](Node*, RZTouchEvent*) { onBottleClick(); });
    }
}

void P010::onCookClick() {
    const std::string now = _cook->getAnimationName(0);
    if (now == "aniIdle") {
        Common::sound.play("P010:007");
        _cook->playAnimation("aniAct", true, 0);
    } else if (now == "aniAct") {
        Common::sound.play("P010:007");
        // Queued behind the running animation instead of replacing it, so the current movement is
        // finished before the cook goes idle.
        _cook->addAnimation("aniIdle", true, 0);
    }
}

void P010::onVentilatorClick() {
    const std::string now = _ventilator->getAnimationName(0);
    if (now == "aniIdle") {
        // This sound belongs to the running ventilator. The two close-up handlers stop it on
        // leaving the kitchen, and gameInsideTransitionFinish starts it again if aniAct is still
        // playing.
        Common::sound.play("P010:009");
        _ventilator->playAnimation("aniAct", true, 0);
    } else if (now == "aniAct") {
        Common::sound.stop("P010:009");
        _ventilator->addAnimation("aniIdle", true, 0);
    }
}

void P010::onBottleClick() {
    Common::sound.play("Common:touch2");
    // Touch stays off until the new bottle has appeared; a second tap during the change would skip
    // a picture.
    _bottle->setEnabled(false, true);
    _bottle->setVisible(false);
    // Steps through the pictures in a ring: tag 2 gives 3 and loads bottle_03.png, while tag 5
    // goes back to 1 and loads bottle_01.png.
    const int next = _bottle->getTag() >= 5 ? 1 : _bottle->getTag() + 1;
    _bottle->setTag(next);
    char file[64];
    std::snprintf(file, sizeof file, "game/p010_kitchen/bottle_%02d.png", next);
    _bottle->loadSpriteTexture(file, false, true);
    Interaction::show(_bottle, 0, 0.f, 1.f, 0.3f, nullptr, CallFunc::create([this] {
                          _bottle->runAction(RZActionSetEnabled::create(true, true));
                      }));
}

// Times from the start: the fridge shakes at 1 s, the bubbles appear at 1 + 2.5 = 3.5 s, and touch
// is switched on at 4.5 s. The whole sequence runs on the fridge, so stopping the fridge's actions
// would also cancel the steps still to come.
void P010::startOpening() {
    _iceboxStep = 0;
    if (!_fridge || !_sink) return;
    const float bad = skeletonAnimationLength(_fridge, "aniBad");
    _fridge->runAction(
        Sequence::create(DelayTime::create(1.f), CallFunc::create([this, bad] {
                             _fridge->playAnimation("aniBad", false, 0);
                             playBrokenParticle(bad, _fridge, Vec2(0.f, 265.f));
                             playBrokenParticle(bad + 1.f, _sink, Vec2(0.f, 150.f));
                         }),
                         DelayTime::create(2.5f), CallFunc::create([this] {
                             Common::sound.play("Common:touch2");
                             for (RZSkeletonAnimation* bubble : {_fridgeBubble, _sinkBubble}) {
                                 if (!bubble) continue;
                                 bubble->setVisible(true);
                                 bubble->playAnimation("aniApp", false, 0);
                                 bubble->addAnimation("aniIdle", true, 0);
                             }
                         }),
                         DelayTime::create(1.f), CallFunc::create([this] {
                             // Bubbles and broken objects become touchable in the same step, since
                             // either one of a pair opens the close-up.
                             for (RZSkeletonAnimation* node : {_fridgeBubble, _sinkBubble, _fridge, _sink})
                                 if (node) node->setEnabled(true, true);
                         }),
                         nullptr));
}

void P010::onFridgeAnimationComplete() {
    // The listener fires for other animations too, so the name is checked; aniGood must not set
    // off another shake.
    if (!_fridgeShakes || _iceboxDone || _fridge->getAnimationName(0) != "aniBad") return;
    _fridge->runAction(Sequence::create(DelayTime::create(3.f), CallFunc::create([this] {
                                            // Tested again because the ice box can be finished
                                            // during the three seconds of waiting.
                                            if (_fridgeShakes && !_iceboxDone)
                                                _fridge->playAnimation("aniBad", false, 0);
                                        }),
                                        nullptr));
}

void P010::onSinkBadClick(Node*, RZTouchEvent*) {
    if (_pipesDone || _subScene != kKitchen) return;
    // Set before any delay or fade. It shuts out a second tap on the sink, its bubble or the
    // fridge, and tells gameInsideTransitionFinish which close-up has been reached.
    _subScene = kPipes;
    stopBrokenParticle(_sink);
    Common::sound.play("Common:button2");
    // The fade waits for the bubble's tap animation; with no bubble the delay is 0.
    float tap = 0.f;
    if (_sinkBubble) {
        _sinkBubble->playAnimation("aniTap", false, 0);
        tap = skeletonAnimationLength(_sinkBubble, "aniTap");
    }
    // The valve cannot be turned before water can reach the outlet; afterConduitTurn enables it.
    if (_valve) _valve->setEnabled(false, true);
    _sink->runAction(Sequence::create(DelayTime::create(tap), CallFunc::create([this] {
                                          Common::sound.stop("P010:009");
                                          // The first argument is the view to show and the second
                                          // the one to leave; the way back in onShowMeFiveDone
                                          // passes them in the opposite order.
                                          gameInsideTransitionFade(_conduitHost, _sceneLayout, 1.f, kWhite);
                                      }),
                                      nullptr));
}

void P010::onIceboxBadClick(Node*, RZTouchEvent*) {
    // Same guard as for the sink: a finished repair cannot be opened again, and neither close-up
    // can open over the other.
    if (_iceboxDone || _subScene != kKitchen) return;
    _fridge->setEnabled(false, true);
    _subScene = kIcebox;
    stopBrokenParticle(_fridge);
    Common::sound.play("Common:button2");
    float tap = 0.f;
    if (_fridgeBubble) {
        _fridgeBubble->playAnimation("aniTap", false, 0);
        tap = skeletonAnimationLength(_fridgeBubble, "aniTap");
    }
    _fridge->runAction(Sequence::create(DelayTime::create(tap), CallFunc::create([this] {
                                            Common::sound.stop("P010:009");
                                            gameInsideTransitionFade(_iceboxHost, _sceneLayout, 1.f, kWhite);
                                        }),
                                        nullptr));
}

// The finish particle removes itself when it has run out; the scene keeps its own reference until
// the high five has been given.
void P010::keepFinishParticle(ParticleSystemQuadEx* particle) {
    // Retain comes before release, so passing the particle that is already kept cannot destroy it
    // in between.
    if (particle) particle->retain();
    if (_finishParticle) _finishParticle->release();
    _finishParticle = particle;
}

void P010::checkComplete() {
    // Only the repair now open counts. A finished ice box must not earn a high five while the
    // player is still busy with the pipes.
    if (_subScene == kPipes) {
        if (_pipesDone) showMeFive();
        return;
    }
    if (_iceboxDone) showMeFive();
}

void P010::onShowMeFiveDone() {
    // The particle may already have removed itself from the scene, but the kept reference means it
    // can still be stopped here.
    if (_finishParticle) {
        _finishParticle->stopSystem();
        keepFinishParticle(nullptr);
    }
    // _subScene still names the close-up here; it goes back to kKitchen when the fade has ended.
    if (_subScene == kPipes) {
        Common::sound.stop("P010:006");
        if (_sinkBubble) _sinkBubble->setVisible(false);
        gameInsideTransitionFade(_sceneLayout, _conduitHost, 1.f, kWhite);
    } else if (_subScene == kIcebox) {
        if (_kitchenFood) _kitchenFood->setVisible(false);
        if (_fridgeBubble) _fridgeBubble->setVisible(false);
        // Cancels a shake that may be waiting in its three-second delay. With the flag cleared and
        // the listener removed as well, aniBad cannot come back over aniGood.
        _fridge->stopAllActions();
        _fridgeShakes = false;
        _fridge->setCompleteListener(nullptr);
        gameInsideTransitionFade(_sceneLayout, _iceboxHost, 1.f, kWhite);
    }
}

// Runs after fades in both directions. With the close-up's done flag still false the player has
// just arrived; with it true the player is back in the kitchen, and the repaired object is shown
// working one second later.
void P010::gameInsideTransitionFinish() {
    if (_subScene == kIcebox) {
        if (_iceboxDone) {
            _subScene = kKitchen;
            _fridge->runAction(Sequence::create(DelayTime::create(1.f), CallFunc::create([this] {
                                                    playSmallStepParticle1(_fridge, Vec2(0.f, 265.f), false);
                                                    _fridge->playAnimation("aniGood", true, 0);
                                                }),
                                                nullptr));
        } else {
            nextStep();
        }
    } else if (_subScene == kPipes) {
        if (_pipesDone) {
            _subScene = kKitchen;
            _sink->runAction(Sequence::create(DelayTime::create(1.f), CallFunc::create([this] {
                                                  Common::sound.play("P010:016");
                                                  playSmallStepParticle1(_sink, Vec2(0.f, 150.f), false);
                                                  // The draining animation plays once, and the looping
                                                  // aniGood is queued behind it.
                                                  _sink->playAnimation("aniFlowdown", false, 0);
                                                  _sink->addAnimation("aniGood", true, 0);
                                              }),
                                              nullptr));
        } else if (_valve) {
            _valve->setEnabled(false, true);
        }
    }
    if (_subScene == kKitchen && _ventilator && _ventilator->getAnimationName(0) == "aniAct")
        Common::sound.play("P010:009");
    // Reached after each return, but both repairs must be done. _ending keeps the sequence from
    // being started twice. The two-second delay lets the repair animation, which begins after one
    // second, be seen first.
    if (_subScene == kKitchen && _pipesDone && _iceboxDone && !_ending) {
        _ending = true;
        _sink->runAction(
            Sequence::create(DelayTime::create(2.f), CallFunc::create([this] { startEnding(); }), nullptr));
    }
}

void P010::startEnding() {
    _kitchenZombie1 = _sceneLayout->getSubSkeleton("zombie1");
    _kitchenZombie2 = _sceneLayout->getSubSkeleton("zombie2");
    if (_kitchenZombie2) _kitchenZombie2->playAnimation("aniWalk", true, 0);
    Common::sound.play("Common:walk");
    // The timeline argument is not used, so this can serve as the end callback and also be called
    // directly with null.
    auto thank = [this](RZActionTimeline*) {
        Common::sound.stop("Common:walk");
        if (_kitchenZombie2) _kitchenZombie2->setVisible(false);
        if (_kitchenZombie1) {
            _kitchenZombie1->setVisible(true);
            _kitchenZombie1->playAnimation("aniThank", false, 0);
            _kitchenZombie1->addAnimation("aniIdle02", true, 0);
        }
        Common::sound.play("Zombie:thank");
        _sink->runAction(
            Sequence::create(DelayTime::create(1.f), CallFunc::create([this] { gameFinish(); }), nullptr));
    };
    // If the walk-in timeline cannot be played, the thanks follow at once, so the game still
    // reaches gameFinish.
    if (!_sceneLayout->playAnimation("walkin", false, false, nullptr, thank)) thank(nullptr);
}
