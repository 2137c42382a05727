/*
 * Runs the ice-cream stand from loading its layout to the moment the new machine box can be
 * dragged. Set-up builds the stand and two close-up dialogs; after the intro, a tap on a broken
 * thing leads through its bubble's animation to a fade into a close-up. _step is set before each
 * fade, and gameInsideTransitionFinish reads it to start the sub-game or the return. Tags on
 * _boxBroken and _canvas mark them as taken, and completeTwoGame waits for both. The stages are
 * linked by timed actions and animation listeners, so a link that never fires stops the game
 * there.
 */
#include "games/p004/P004.h"

#include <new>

#include "core/bubble/TipArrowSprite.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/scenes/PLoader.h"
#include "core/sound/Common.h"
#include "engine/actions/ActionManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/sprites/RenderTexture.h"
#include "framework/canvas/RZCanvas.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZActionTimeline.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/layout/RZLayerJsonPreload.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p004/TetrisSprite.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
const char* const kSceneLayout = "game/json/p004_ice.json";
const char* const kPopup1Layout = "game/json/p004_popup01.json";
const char* const kPopup2Layout = "game/json/p004_popup02.json";
const char* const kFinger = "game/general/finger.png";
const engine::Color4B kWhite(255, 255, 255, 255);

// Built during static initialisation, which hands the loader both functions without any call from
// this code.
PLoader s_loader(4, &P004::createSceneNode, &P004::asyncLoadSceneResource);

}  // namespace

engine::Node* P004::createSceneNode(void* data) {
    auto* scene = new (std::nothrow) P004();
    if (!scene) return nullptr;
    // The data is set before init so that set-up can already read it. The scene is autoreleased,
    // so a caller that wants to keep it must retain it or give it a parent.
    scene->setSceneData(data);
    scene->autorelease();
    scene->init();
    return scene;
}

void P004::asyncLoadSceneResource() {
    for (const char* file : {kSceneLayout, kPopup1Layout, kPopup2Layout})
        RZLayerJsonPreload::getInstance()->asyncPreload(file, nullptr, nullptr);
}

P004::~P004() {
    // Nothing of the stand may go on sounding on the next screen.
    Common::sound.stopAll();
    // There is no null test here, so _variants may hold only real sprites on which the scene has a
    // reference.
    for (RZSprite* variant : _variants) variant->release();
    // Gives back the scene's own references, such as those taken in initPopups. Entries may be
    // null when their part of the game was never reached; a new retained member has to be added to
    // this list.
    engine::Ref* kept[] = {_popup1, _dialog1, _popup2, _dialog2, _mainRT, _accRT, _boardRT, _strokeCanvas};
    for (engine::Ref* ref : kept)
        if (ref) ref->release();
}

void P004::stopAndPlay(const char* key) {
    // Stopping first keeps quick repeats from piling up copies of the same sound.
    Common::sound.stop(key);
    Common::sound.play(key);
}

void P004::playUnlessPlaying(const char* key) {
    if (!Common::sound.isPlaying(key)) Common::sound.play(key);
}

Vec2 P004::visibleRightX(float inset) const {
    // Despite the name this is a whole point with y at 0: a visible width of 1136, an origin of 0
    // and an inset of 300 give (836, 0).
    return Vec2(_visibleSize.width + _visibleOrigin.x - inset, 0.f);
}

bool P004::init() {
    const bool ok = PBase::init();
    if (!ok) return ok;
    RZUtils::randomize();
    // Has to come before the two calls below, because it loads the stand and, through initPopups,
    // creates the close-ups.
    initSceneData();
    initPopup1Data();
    initPopup2Data();
    return ok;
}

void P004::onEnter() {
    PBase::onEnter();
}

void P004::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    // A _step other than -1 means a sub-game has already been opened, so entering the scene again
    // does not replay the intro. startIntro tests the same things again because a second passes in
    // between.
    if (!_sceneLayout || _step != -1) return;
    runAction(Sequence::create(DelayTime::create(1.f), CallFunc::create([this] { startIntro(); }), nullptr));
}

// ---- Set-up

void P004::initSceneData() {
    initSceneJson(kSceneLayout);
    if (!_sceneLayout) {
        engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "P004::initSceneData",
                         "the stand's layout is missing, the game stays still");
        return;
    }
    RZLayerJson* scene = _sceneLayout;
    _boxBroken = scene->getSubLayer("box_broken");
    _boxWell = scene->getSubLayer("box_well");
    _canvas = scene->getSubSprite("canvas");
    _hand = scene->getSubSprite("vimsyHand");
    _spine = scene->getSubSkeleton("spine");
    _spine2 = scene->getSubSkeleton("spine2");
    _smoke = scene->getSubSkeleton("smoke");
    _canvasBroken = scene->getSubSkeleton("canvas_broken");
    _boxInside = scene->getSubSkeleton("box_inside");
    _iceTouchLayer = scene->getSubLayer("ice_cream_touch_layer");
    _boxUp = scene->getSubNode("box_up");
    // These parts are used later without null tests, so the game does not start unless all are
    // there. The smoke, the bubbles, the arrows and the icons may be missing and are tested where
    // they are used.
    if (!_boxBroken || !_boxWell || !_canvas || !_hand || !_spine || !_spine2 || !_boxInside ||
        !_iceTouchLayer || !_canvasBroken) {
        engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "P004::initSceneData",
                         "the stand's layout lacks its parts, the game stays still");
        // A null _sceneLayout is the mark for a game that must not start: the intro checks it, and
        // the early return leaves the touch handlers unset.
        _sceneLayout = nullptr;
        return;
    }
    _handTouch = scene->getSubNodeIn(_hand, "touchLayer");
    _boxInsideTouch = scene->getSubNodeIn(_boxInside, "touchLayer");

    _boxBroken->saveCurrentProperties();
    _boxBroken->setEnabled(false, true);
    _boxBroken->noClickMoveEffect();
    _boxBroken->setOnTouchAble([this](Node* n, RZTouchEvent* e) { return onBoxBrokenTouchAble(n, e); });
    _boxBroken->setOnWillMoveTo([](Node*, RZTouchEvent*) { return true; });

    // Saved before the box is moved, so the saved properties keep the place from the layout and
    // not the parking place at the right edge, 200 below zero.
    _boxWell->saveCurrentProperties();
    _boxWell->setPosition(Vec2(_visibleSize.width + _visibleOrigin.x, -200.f));
    _boxWell->noClickMoveEffect();
    _boxWell->setEnabled(false, true);
    _boxWell->setOnTouchAble([this](Node* n, RZTouchEvent* e) { return onBoxWellTouchAble(n, e); });
    // Tied to the enabled state, so disabling the box also refuses the moves of a drag already
    // under way.
    _boxWell->setOnWillMoveTo([this](Node*, RZTouchEvent*) { return _boxWell->isEnabled(); });
    _boxWell->setOnTouchEnded([this](Node* n, RZTouchEvent* e) { onBoxWellTouchEnded(n, e); });

    _canvas->setEnabled(false, true);
    _canvas->noClickMoveEffect();
    _canvas->setOnTouchAble([this](Node* n, RZTouchEvent* e) { return onCarvasBrokenTouchAble(n, e); });
    _canvas->setOnWillMoveTo([](Node*, RZTouchEvent*) { return true; });

    initPopups();

    Node* iconLayer = scene->getSubNodeIn(_boxWell, "iconLayer");
    _iconPosition = iconLayer ? scene->getSubNodeIn(iconLayer, "iconPosition") : nullptr;
    for (int i = 0; i < 4; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "icon_%02d", i + 1);
        _icons[i] = _iconPosition ? scene->getSubNodeIn(_iconPosition, name) : nullptr;
        if (_icons[i]) _iconPlaces[i] = _icons[i]->getPosition();
    }
    if (_iconPosition) _iconPosition->setTag(0);
    _barIcon = scene->getSubNodeIn(_boxWell, "bar_icon");
    _barIce = scene->getSubNodeIn(_boxWell, "bar_ice");
    _cap = scene->getSubNodeIn(_boxWell, "cap");

    _hand->saveCurrentProperties();

    scene->noClickMoveEffect();
    scene->setOnTouchAble([this](Node* n, RZTouchEvent* e) { return onSceneTouchAble(n, e); });
    // The stand itself is never dragged; a touch on it serves only as a tap.
    scene->setOnWillMoveTo([](Node*, RZTouchEvent*) { return false; });

    _spine->saveCurrentProperties();
    // Set once for the whole scene, so it hears each animation the machine completes, the intro's
    // aniAct included.
    _spine->setCompleteListener([this](int track, int) { onMachineComplete(track); });
    if (_smoke) {
        _smoke->saveCurrentProperties();
        _smoke->setVisible(false);
    }
    _boxInside->saveCurrentProperties();

    _iceTouchLayer->saveCurrentProperties();
    _iceTouchLayer->setEnabled(false, true);
    _iceTouchLayer->noClickMoveEffect();
    _iceTouchLayer->setOnTouchAble(
        [this](Node* n, RZTouchEvent* e) { return onIceCreamTouchLayerTouchAble(n, e); });
    _iceTouchLayer->setOnWillMoveTo([](Node*, RZTouchEvent*) { return true; });
    _iceTouchLayer->setOnTouchEnded(
        [this](Node* n, RZTouchEvent* e) { onIceCreamTouchLayerTouchEnded(n, e); });

    for (int i = 0; i < 3; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "arrow_%02d", i + 1);
        // The layout's arrow only marks a place: it is hidden, and a TipArrowSprite made from it
        // goes under the same parent at the same order. If the mark is missing, the entry in
        // _arrows stays null.
        RZSprite* placeholder = scene->getSubSprite(name);
        if (!placeholder) continue;
        placeholder->setVisible(false);
        Node* parent = placeholder->getParent();
        const int z = placeholder->getLocalZOrder();
        _arrows[i] = TipArrowSprite::create(placeholder);
        if (_arrows[i] && parent) parent->addChild(_arrows[i], z);
    }
    for (int i = 0; i < 2; ++i) {
        // Bubble 0 belongs to the machine box and bubble 1 to the signboard; both stay hidden
        // until the intro shows them.
        _bubbles[i] = scene->getSubSkeleton(i == 0 ? "fixbubbel_01" : "fixbubbel_02");
        if (_bubbles[i]) _bubbles[i]->setVisible(false);
    }

    _iceFinger = RZSprite::create(kFinger, true);
    if (_iceFinger) {
        _iceFinger->setOpacity(0);
        _iceFinger->setVisible(false);
        scene->addChild(_iceFinger, 1000000);
    }
}

void P004::initPopups() {
    const Vec2 half(_winSize.width * 0.5f, _winSize.height * 0.5f);
    // One below the tool hand, which therefore stays in front of an open close-up.
    const int z = kZToolHand - 1;
    // Pointers to the members let one loop fill both pairs.
    RZLayerJson** layouts[2] = {&_popup1, &_popup2};
    TQModalDialogEx** dialogs[2] = {&_dialog1, &_dialog2};
    const char* files[2] = {kPopup1Layout, kPopup2Layout};
    for (int i = 0; i < 2; ++i) {
        RZLayerJson* layout = RZLayerJson::create(files[i]);
        if (!layout) continue;
        // Layers ignore their anchor point when placed unless told otherwise; without this the
        // lower left corner, not the middle, would land on the screen's centre.
        layout->setIgnoreAnchorPointForPosition(false);
        layout->setAnchorPoint(Vec2(0.5f, 0.5f));
        layout->setPosition(half);
        TQModalDialogEx* dialog = TQModalDialogEx::create(layout, true);
        // The members are written only after both objects exist, so _popup1 and _dialog1 are set
        // together or both stay null, and likewise the second pair.
        if (!dialog) continue;
        dialog->setKeyEscapeClose(false);
        dialog->setVisible(false);
        addChild(dialog, z);
        // These references keep layout and dialog alive after the dialog has left the scene; the
        // destructor releases them.
        layout->retain();
        dialog->retain();
        *layouts[i] = layout;
        *dialogs[i] = dialog;
    }
}

// ---- Intro

void P004::startIntro() {
    if (_step != -1 || !_sceneLayout) return;
    _spine->playAnimation("aniAct", false);
    // The intro continues from aniAct ending on _canvasBroken, not from the machine animation
    // started just above. From then the first particle comes after 0.5 seconds, the second after
    // 1.5 and the bubbles after 2.5.
    _canvasBroken->setCompleteListener([this](int track, int) {
        if (_canvasBroken->getPlayingAnimationName(track) != "aniAct") return;
        runAction(Sequence::create(
            DelayTime::create(0.5f),
            CallFunc::create([this] { playBrokenParticle(_boxBroken, Vec2(80.f, 60.f)); }),
            DelayTime::create(1.f), CallFunc::create([this] { playBrokenParticle(_canvas, Vec2::ZERO); }),
            DelayTime::create(1.f), CallFunc::create([this] {
                for (RZSkeletonAnimation* bubble : _bubbles) {
                    if (!bubble) continue;
                    bubble->setVisible(true);
                    bubble->playAnimation("aniApp", false);
                }
                // With no second bubble there is no completion to wait for, so the broken things
                // are switched on at once.
                if (!_bubbles[1]) {
                    setBrokenThingsEnabled(true);
                    return;
                }
                _bubbles[1]->setCompleteListener([this](int track, int) {
                    // The second bubble's appearance stands for both. The looping aniIdle
                    // completes too, and the name check keeps it from switching the broken things
                    // on again after a tap.
                    if (_bubbles[1]->getPlayingAnimationName(track) != "aniApp") return;
                    for (RZSkeletonAnimation* bubble : _bubbles)
                        if (bubble) bubble->playAnimation("aniIdle", true);
                    setBrokenThingsEnabled(true);
                });
            }),
            nullptr));
    });
}

void P004::setBrokenThingsEnabled(bool on) {
    _boxBroken->setEnabled(on, true);
    _canvas->setEnabled(on, true);
}

// ---- Starting a sub-game

bool P004::onBoxBrokenTouchAble(Node*, RZTouchEvent*) {
    // Tag 1 means this sub-game has been taken; it is never reset here, so each one can be opened
    // only once.
    if (_boxBroken->getTag() == 1 || !_boxBroken->isEnabled()) return false;
    // Both things are switched off, so the other cannot be tapped while this one is leading into
    // its close-up. completeTwoGame switches the remaining one back on.
    setBrokenThingsEnabled(false);
    _boxBroken->setTag(1);
    Common::sound.play("Common:button2");
    RZSkeletonAnimation* bubble = _bubbles[0];
    auto afterTap = [this] {
        Common::sound.play("P004:012");
        _sceneLayout->playAnimation("boxFall", false, false, nullptr, nullptr);
        // The wait follows the length of the timeline: a fall of 2 seconds starts aniBomb after 3.
        const float fall = _sceneLayout->getAnimationDuration("boxFall");
        runAction(Sequence::create(DelayTime::create(fall + 1.f), CallFunc::create([this] {
                                       Common::sound.play("P004:008");
                                       _boxInside->setCompleteListener([this](int track, int) {
                                           if (_boxInside->getPlayingAnimationName(track) != "aniBomb")
                                               return;
                                           runAction(Sequence::create(
                                               DelayTime::create(1.f), CallFunc::create([this] {
                                                   // Must be set before the fade, since
                                                   // gameInsideTransitionFinish decides by it what to
                                                   // start.
                                                   _step = 0;
                                                   // init has already called this once, so
                                                   // initPopup1Data has to cope with being run twice.
                                                   initPopup1Data();
                                                   gameInsideTransitionFade(_dialog1, _sceneLayout, 1.f,
                                                                            kWhite);
                                                   // The door timeline is started only to get hold of
                                                   // it, then frozen on its last frame, so the close-up
                                                   // shows the end pose without playing the opening.
                                                   if (_popup1)
                                                       if (auto* open = _popup1->playAnimation(
                                                               "openDoor", false, false, nullptr, nullptr))
                                                           open->gotoFrameAndPause(open->getEndFrame());
                                               }),
                                               nullptr));
                                       });
                                       _boxInside->playAnimation("aniBomb", false);
                                   }),
                                   nullptr));
    };
    if (bubble) {
        // Bubble and afterTap are captured by value because both are locals that are gone when the
        // animation ends.
        bubble->setCompleteListener([bubble, afterTap](int track, int) {
            if (bubble->getPlayingAnimationName(track) != "aniTap") return;
            afterTap();
        });
        bubble->playAnimation("aniTap", false);
    } else {
        afterTap();
    }
    // The tap has done its work; false keeps the box from being taken up as a drag.
    return false;
}

bool P004::onCarvasBrokenTouchAble(Node*, RZTouchEvent*) {
    // Same gate as for the machine box, but the way in is shorter: the fade starts as soon as the
    // bubble's tap animation ends.
    if (_canvas->getTag() == 1 || !_canvas->isEnabled()) return false;
    setBrokenThingsEnabled(false);
    _canvas->setTag(1);
    Common::sound.play("Common:button2");
    RZSkeletonAnimation* bubble = _bubbles[1];
    auto afterTap = [this] {
        _step = 1;
        gameInsideTransitionFade(_dialog2, _sceneLayout, 1.f, kWhite);
    };
    if (bubble) {
        bubble->setCompleteListener([bubble, afterTap](int track, int) {
            if (bubble->getPlayingAnimationName(track) != "aniTap") return;
            afterTap();
        });
        bubble->playAnimation("aniTap", false);
    } else {
        afterTap();
    }
    return false;
}

// ---- The step machine

void P004::gameInsideTransitionFinish() {
    // Steps 0 and 1 mean a close-up has just come up, 3 and 4 that the stand is back in view.
    // Other steps need nothing here.
    switch (_step) {
        case 0:
            if (_bubbles[0]) _bubbles[0]->setVisible(false);
            startTetris();
            break;
        case 1:
            if (_bubbles[1]) _bubbles[1]->setVisible(false);
            moveRope(kRollRight);
            break;
        case 3:
            backFromPuzzle();
            break;
        case 4:
            backFromRopes();
            break;
        default:
            break;
    }
}

void P004::onShowMeFiveDone() {
    if (_step == 0) {
        // Moving _step on before the fade also means a repeated call matches neither branch and
        // cannot start a second fade.
        _step = 3;
        gameInsideTransitionFade(_sceneLayout, _dialog1, 1.f, kWhite);
    } else if (_step == 1) {
        _step = 4;
        // The pieces of the rope game are hidden first, so they are not seen while the close-up
        // fades away.
        if (_popup2)
            for (const char* name : {"iconLayer", "ropevLayer", "plate_part", "barLayer", "ropehLayer"})
                if (Node* node = _popup2->getSubNode(name)) node->setVisible(false);
        gameInsideTransitionFade(_sceneLayout, _dialog2, 1.f, kWhite);
    }
}

void P004::onNextButtonClick() {
    PBase::onNextButtonClick();
    // One button serves three stages, and the order of the tests matters: a topping on the new
    // sign comes first whatever _ropeState says, then painting, and otherwise the button ends the
    // game.
    if (_step == 5) {
        startPainting();
    } else if (_ropeState == 1) {
        finishPainting();
    } else {
        gameFinish();
    }
}

void P004::backFromPuzzle() {
    _boxInside->runAction(Sequence::create(engine::ScaleTo::create(0.2f, 1.1f),
                                           engine::ScaleTo::create(0.2f, 1.05f), DelayTime::create(1.f),
                                           CallFunc::create([this] {
                                               playParticle(_boxInside, "change04", Vec2(-20.f, 150.f));
                                               _boxInside->setScale(1.1f);
                                               _boxInside->playAnimation("aniIdle", true);
                                           }),
                                           engine::ScaleTo::create(0.5f, 1.f), nullptr));
    // The pulse on the box takes 0.2 + 0.2 + 1 + 0.5 = 1.9 seconds, so it is over before this
    // moves the game on after 3.
    runAction(
        Sequence::create(DelayTime::create(3.f), CallFunc::create([this] { completeTwoGame(); }), nullptr));
}

void P004::backFromRopes() {
    _canvas->setVisible(true);
    // Without a painted board there is nothing to swap in, but the game still has to go on.
    if (!_boardRT) {
        completeTwoGame();
        return;
    }
    // Hidden before it changes parent, so it does not flash up in the wrong place.
    _boardRT->setVisible(false);
    Node* parent = _canvas->getParent();
    GameUtils::layerChange(_boardRT, parent, 0.f);
    // One order below the broken sign, which therefore fades out in front of the new one.
    _boardRT->setLocalZOrder(_canvasBroken->getLocalZOrder() - 1);
    // Set after the change of parent, because the canvas's position is only valid in that parent's
    // space.
    _boardRT->setPosition(_canvas->getPosition());
    runAction(Sequence::create(DelayTime::create(1.f), CallFunc::create([this] {
                                   playParticle(_canvasBroken, "change04", Vec2(100.f, 0.f));
                                   _canvasBroken->runAction(engine::FadeOut::create(0.5f));
                                   _boardRT->setVisible(true);
                                   // The fade runs on the render texture's inner sprite, since
                                   // that is what draws the picture. It starts at 0 and takes 0.5
                                   // seconds, like the old sign's fade out.
                                   _boardRT->getSprite()->setOpacity(0);
                                   _boardRT->getSprite()->runAction(engine::FadeIn::create(0.5f));
                                   completeTwoGame();
                               }),
                               nullptr));
}

void P004::completeTwoGame() {
    // Called after each return from a close-up; only the second one finds both tags set and brings
    // in the new box.
    if (_boxBroken->getTag() == 1 && _canvas->getTag() == 1) {
        // With a visible width of 1136 and an origin of 0, the box glides from (1136, -200) to
        // (836, 200).
        const Vec2 to(_visibleSize.width + _visibleOrigin.x - 300.f, 200.f);
        _boxWell->runAction(Sequence::create(
            engine::EaseQuadraticActionOut::create(engine::MoveTo::create(1.f, to)), CallFunc::create([this] {
                // Noted on arrival and before the box is enabled, so the waiting place is known by
                // the time a drag can begin.
                _wellWaitPlace = _boxWell->getPosition();
                _boxWell->setEnabled(true, true);
                pulseWellBox();
            }),
            nullptr));
        return;
    }
    // After the first sub-game only the thing not yet taken is switched on again: back from the
    // puzzle the box stays off and the signboard can be tapped.
    if (_boxBroken->getTag() != 1) _boxBroken->setEnabled(true, true);
    if (_canvas->getTag() != 1) _canvas->setEnabled(true, true);
}
