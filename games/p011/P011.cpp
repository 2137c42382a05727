/*
 * Runs the bedroom scene, in which a cupboard and a wall are repaired in either order, one at a
 * time. init loads the layouts and prepares the parts, and once the screen transition ends the
 * opening breaks both things and raises the basket. A tap on a bubble's object fades to its
 * close-up, and onShowMeFiveDone fades back and marks that job done. The started, ready and done
 * flags keep the two jobs apart, while _step tells the shared buttons and the timer what is going
 * on. When both jobs are done, completeAllGame brings in the hero, whose last animation ends the
 * game.
 */
#include "games/p011/P011.h"

#include <cstdio>
#include <string>

#include "core/bubble/TipArrowSprite.h"
#include "core/characters/Model.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/hand/VimsyHand.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/kit/TQAniType.h"
#include "core/scenes/PLoader.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/renderer/Renderer.h"
#include "engine/textures/Image.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/layout/RZLayerJsonPreload.h"
#include "framework/scroll/RZScrollLayer.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p011/P011Names.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
const char* const kLogTag = "P011";
const engine::Color4B kWhite(255, 255, 255, 255);

// Its constructor runs during static initialisation and receives both entry points, which is why
// nothing in this file calls them.
PLoader s_loader(11, &P011::createSceneNode, &P011::asyncLoadSceneResource);
}  // namespace

engine::Node* P011::createSceneNode(void* data) {
    auto* scene = new P011();
    scene->setSceneData(data);
    scene->autorelease();
    // The data is set before this call so that init can already read it. The result is not looked
    // at: the scene is returned even when init stops early, which leaves a still bedroom rather
    // than none.
    scene->init();
    return scene;
}

// Passes no callbacks, so nothing here waits for the preloading to end.
void P011::asyncLoadSceneResource() {
    for (const char* file : {kRoomLayout, kWardrobeLayout, kWallLayout, kBoardLayout})
        RZLayerJsonPreload::getInstance()->asyncPreload(file, nullptr, nullptr);
}

P011::~P011() {
    // Nothing of the bedroom may go on sounding on the next screen.
    Common::sound.stopAll();
    // The scene holds a reference to this image and gives it up here.
    if (_wallImage) _wallImage->release();
}

// The order matters: the room layout comes first, then the close-ups and their parts, and the
// setup after the check relies on what it has tested. initBubble, for one, reads _wall without a
// test of its own.
bool P011::init() {
    if (!PBase::init()) return false;
    RZUtils::randomize();
    initSceneJson(kRoomLayout);
    if (!_sceneLayout) {
        engine::logPrint(engine::LogPriority::Error, kLogTag, "the bedroom layout %s is missing",
                         kRoomLayout);
        return false;
    }
    initCupboard();
    initWallpaper();
    initWardrobeData();
    initSortClothes();
    if (!_wallLayout || !_wardrobeLayout || !_boardLayout || !_basket || !_wall) {
        // Without its close-ups the bedroom cannot be played; the back button still leads home.
        engine::logPrint(engine::LogPriority::Error, kLogTag,
                         "the bedroom's close-ups lack their parts, the game stays still");
        // A null basket doubles as the sign that the game cannot run: onEnterTransitionDidFinish
        // sees it and starts neither the opening nor the timer.
        _basket = nullptr;
        return false;
    }
    initHand();
    initPiece();
    initBubble();
    initLatex();
    addUserAnimation();
    return true;
}

void P011::onEnter() {
    PBase::onEnter();
}

void P011::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    _step = kOpening;
    if (!_basket) return;
    playBrokenAni();
    // The key at the end is the name under which completeAllGame stops this timer, so both must
    // stay the same.
    schedule([this](float dt) { updateOperate(dt); }, 0.5f, "updateOperate");
}

// Plays the opening as one sequence: the drawer breaks after one second, the wallpaper tears after
// two and the basket rises after three. The marks of each damage fade in from three numbered
// nodes.
void P011::playBrokenAni() {
    Node* drawer = _sceneLayout->getSubNode("drawer");
    Node* wallpaper = _sceneLayout->getSubNode("wallpaper");
    _sceneLayout->runAction(Sequence::create(
        DelayTime::create(1.f), CallFunc::create([this, drawer] {
            Common::sound.play("Common:broken");
            GameUtils::playParticle(_cupboard, "particles/smoke03.plist", Vec2::ZERO, true);
            for (int i = 1; i <= 3; ++i)
                if (Node* fade = _sceneLayout->getSubNodeIn(drawer, numbered("fade_%02d", i)))
                    Interaction::show(fade, TQAniTypeShowFade, 0.f, 1.f, 1.f, nullptr, nullptr);
        }),
        DelayTime::create(1.f), CallFunc::create([this, wallpaper] {
            Common::sound.play("Common:broken");
            GameUtils::playParticle(_wallTouchLayer, "particles/smoke03.plist", Vec2(200.f, 200.f), true);
            for (int i = 1; i <= 3; ++i)
                if (Node* torn = _sceneLayout->getSubNodeIn(wallpaper, numbered("01_%02d", i)))
                    Interaction::show(torn, TQAniTypeShowFade, 0.f, 1.f, 1.f, nullptr, nullptr);
        }),
        DelayTime::create(1.f), CallFunc::create([this] {
            Common::sound.play("Common:move");
            basketRises();
        }),
        nullptr));
}

// Called twice a second. Testing the latex here lets the step finish during a stroke, without
// waiting for the finger to lift, and avoids doing the test on every move event.
void P011::updateOperate(float) {
    if (_step == kLatex && _latexBrushing && !_latexDone) {
        // The test is skipped once _latexDone is set, so a finished coat is not completed again
        // from here.
        if (isCompleteLatex(kLatexShareDuringStroke)) completeBrushLatex();
    } else if (_step == kWiping) {
        // While the wiping step lasts this is called on each tick, so it has to cope with repeated
        // calls.
        completePaperRoll();
    }
}

void P011::initBubble() {
    // The size has to be set before the loop, since cellCentre computes from it.
    _holeGrid.reset(_wall->getContentSize().width, _wall->getContentSize().height);
    for (int cell = 0; cell < HoleGrid::kCells; ++cell) {
        const Vec2 centre = _holeGrid.cellCentre(cell);
        // The image is stored top row first; the grid counts from the bottom.
        if (_wallImage && GameUtils::isTransparentPoint(_wallImage, centre) == 1) _holeGrid.markOutside(cell);
    }
    _blobZ = 100;
}

// Starts the cupboard job and opens the wardrobe close-up after the bubble's tap animation.
void P011::onCupboardClick() {
    // A tap is dropped if the job has already started, is not ready yet, or the wall is being
    // worked on. With _wallStarted true and _wallDone false, the cupboard stays shut until the
    // wall is finished.
    if (_cupboardStarted || !_cupboardReady || (_wallStarted && !_wallDone)) return;
    _cupboardReady = false;
    _cupboardStarted = true;
    // The flags and this switch change before the animation begins, so a second quick tap cannot
    // start the job twice.
    _cupboard->setClickAble(false);
    Common::sound.play("Common:button2");
    _bubbleCupboard->setCompleteListener([this](int track, int) {
        // The listener hears of every animation that completes on this skeleton, so the name
        // decides whether it was the tap.
        if (_bubbleCupboard->getPlayingAnimationName(track) != "aniTap") return;
        _step = kPainting;
        gameInsideTransitionFade(_wardrobeDialog, _sceneLayout, 1.f, kWhite);
        // The delay equals the length of the fade, so the wardrobe's entry begins when the
        // close-up is in view.
        runAction(
            Sequence::create(DelayTime::create(1.f), CallFunc::create([this] { wardrobeEntry(); }), nullptr));
    });
    _bubbleCupboard->playAnimation("aniTap", false, 0);
}

void P011::onWallpaperClick() {
    // Mirrors the test in onCupboardClick: between them, the two keep a second job from starting
    // before the first is done.
    if (_wallStarted || !_wallReady || (_cupboardStarted && !_cupboardDone)) return;
    _wallReady = false;
    _wallStarted = true;
    _wallTouchLayer->setClickAble(false);
    Common::sound.play("Common:button2");
    _bubbleWall->setCompleteListener([this](int track, int) {
        if (_bubbleWall->getPlayingAnimationName(track) != "aniTap") return;
        gameInsideTransitionFade(_wallDialog, _sceneLayout, 1.f, kWhite);
        runAction(Sequence::create(DelayTime::create(1.f), CallFunc::create([this] { hintRandomPiece(); }),
                                   nullptr));
    });
    _bubbleWall->playAnimation("aniTap", false, 0);
}

// What the button does depends on _step: from painting it goes on to the hangers, during the
// hangers it does nothing more, and in other steps it ends the game.
void P011::onNextButtonClick() {
    PBase::onNextButtonClick();
    if (_step == kPainting) {
        playStepParticle(_wardrobeLayout, Vec2::ZERO);
        // The step changes before the brushes slide away, so another press during the slide stops
        // at the kHangers test below instead of repeating the move.
        _step = kHangers;
        Common::sound.play("Common:move");
        Interaction::move(_brushList, TQAniTypeMoveSlow, _brushList->getPosition() + Vec2(-1000.f, 0.f), 0.f,
                          0.f, Vec2::ZERO, 1.f, nullptr, CallFunc::create([this] { moveInHanger(); }));
        return;
    }
    if (_step == kHangers) return;
    gameFinish();
}

// Returns from the close-up that was just finished. _step tells which one it was, and in other
// steps the call does nothing.
void P011::onShowMeFiveDone() {
    if (_step == kHangers) {
        _step = kCupboardDone;
        _bubbleCupboard->setVisible(false);
        gameInsideTransitionFade(_sceneLayout, _wardrobeDialog, 1.f, kWhite);
        // The 1.2 seconds outlast the one-second fade, so the furniture is exchanged after it.
        // _cupboardDone is set only then, which keeps the wall from being opened during the
        // return.
        runAction(Sequence::create(DelayTime::create(1.2f), CallFunc::create([this] {
                                       boardChangeGoodInScene();
                                       _cupboardDone = true;
                                       completeAllGame();
                                   }),
                                   nullptr));
    } else if (_step == kWallDone) {
        _bubbleWall->setVisible(false);
        gameInsideTransitionFade(_sceneLayout, _wallDialog, 1.f, kWhite);
        // The repaired wall appears after 1.2 seconds, and the job counts as done a second later,
        // at 2.2 seconds, leaving time to see it before the hero comes.
        runAction(Sequence::create(DelayTime::create(1.2f),
                                   CallFunc::create([this] { wallChangeGoodInScene(); }),
                                   DelayTime::create(1.f), CallFunc::create([this] {
                                       _wallDone = true;
                                       completeAllGame();
                                   }),
                                   nullptr));
    }
}

// Called at the end of either job. The first call returns because the other flag is still false;
// the second goes on to the ending.
void P011::completeAllGame() {
    if (!_cupboardDone || !_wallDone) return;
    unschedule("updateOperate");
    _step = kBothDone;
    vimsyMoveIn();
}

// Uses two models: one walks in from the side and is then replaced by one facing front. The side
// and front nodes of the layout are only patterns for scale and position, and are hidden.
void P011::vimsyMoveIn() {
    Node* layer = _sceneLayout->getSubNode("vimsy");
    Node* side = _sceneLayout->getSubNodeIn(layer, "side");
    Node* front = _sceneLayout->getSubNodeIn(layer, "front");
    Model* walker = Model::createVimsy(1);
    Model* hero = Model::createVimsy(0);
    // If anything needed for the walk is missing, the game is finished directly, so the player is
    // not left waiting for an ending that cannot play.
    if (!layer || !side || !front || !walker || !hero || !walker->getSkeleton() || !hero->getSkeleton()) {
        engine::logPrint(engine::LogPriority::Error, kLogTag,
                         "the hero cannot walk in; the bedroom ends at once");
        gameFinish();
        return;
    }
    side->setVisible(false);
    front->setVisible(false);
    walker->setScaleX(side->getScaleX());
    walker->setScaleY(side->getScaleY());
    hero->setScaleX(front->getScaleX());
    hero->setScaleY(front->getScaleY());
    layer->addChild(walker, side->getLocalZOrder());
    layer->addChild(hero, side->getLocalZOrder());
    walker->setPosition(side->getPosition());
    hero->setPosition(front->getPosition());
    // The front model stays hidden until the walk is over, so the two are not seen together.
    hero->setVisible(false);
    walker->getSkeleton()->playAnimation("aniWalk", true, 0);
    Common::sound.play("Common:walk");
    _sceneLayout->playAnimation("movein", true, false, nullptr, nullptr);
    // The change of models is timed by the length of movein, so a longer animation in the layout
    // needs no change here.
    const float duration = _sceneLayout->getAnimationDuration("movein");
    runAction(Sequence::create(DelayTime::create(duration), CallFunc::create([this, walker, hero] {
                                   hero->setVisible(true);
                                   walker->getSkeleton()->stopAllAnimation();
                                   walker->setVisible(false);
                                   Common::sound.stop("Common:walk");
                                   Common::sound.play("Vimsy:happy");
                                   RZSkeletonAnimation* skeleton = hero->getSkeleton();
                                   skeleton->setCompleteListener([this, skeleton](int track, int) {
                                       // aniIdle loops and completes again and again on the same
                                       // listener; without this test each round would schedule
                                       // another gameFinish.
                                       if (skeleton->getPlayingAnimationName(track) != "aniHappy02") return;
                                       skeleton->playAnimation("aniIdle", true, 0);
                                       runAction(Sequence::create(DelayTime::create(1.f),
                                                                  CallFunc::create([this] { gameFinish(); }),
                                                                  nullptr));
                                   });
                                   skeleton->playAnimation("aniHappy02", false, 0);
                               }),
                               nullptr));
}

// Makes the room's decorations answer to taps. They touch neither _step nor the job flags, and a
// missing decoration is skipped.
void P011::addUserAnimation() {
    auto toy = [this](const std::string& name, const char* sound) {
        RZSkeletonAnimation* skeleton = _sceneLayout->getSubSkeleton(name);
        if (!skeleton) return;
        skeleton->noClickMoveEffect();
        skeleton->setOnClick([skeleton, sound](Node*, RZTouchEvent*) {
            Common::sound.play(sound);
            skeleton->playAnimation("aniAct", false, 0);
        });
    };
    for (int i = 1; i <= 3; ++i) toy(numbered("pillow_%02d", i), "Common:touch2");
    toy("picture", "Common:touch2");
    toy("toy_box", "Common:touch2");
    toy("music_box", "P011:012");

    if (RZSkeletonAnimation* window = _sceneLayout->getSubSkeleton("window")) {
        // The two window panes run on separate tracks, 0 and 1, so one can move while the other
        // stays idle.
        window->playAnimation("aniIdle01", true, 0);
        window->playAnimation("aniIdle02", true, 1);
        window->setCompleteListener([window](int track, int) {
            const std::string name = window->getPlayingAnimationName(track);
            // Each track returns to its own idle loop after a tap animation. The name test leaves
            // the idle loop's own completions alone, so it is not restarted each round.
            if (track == 0 && name == "aniAct01") window->playAnimation("aniIdle01", true, 0);
            if (track == 1 && name == "aniAct02") window->playAnimation("aniIdle02", true, 1);
        });
        struct Pane {
            const char* name;
            const char* animation;
            int track;
        };
        for (const Pane& pane : {Pane{"left", "aniAct01", 0}, Pane{"right", "aniAct02", 1}}) {
            // The lookup gives a plain node, while the click handlers belong to RZBase. A node of
            // another kind gives null and is skipped.
            auto* node = dynamic_cast<RZBase*>(_sceneLayout->getSubNodeIn(window, pane.name));
            if (!node) continue;
            node->noClickMoveEffect();
            // pane is captured by value because the list it comes from is gone once the loop ends,
            // long before a tap.
            node->setOnClick([window, pane](Node*, RZTouchEvent*) {
                Common::sound.play("P011:011");
                window->playAnimation(pane.animation, false, pane.track);
            });
        }
    }

    if (RZLayer* light = _sceneLayout->getSubLayer("light")) {
        Node* lamps[2] = {_sceneLayout->getSubNodeIn(light, "light01"),
                          _sceneLayout->getSubNodeIn(light, "light02")};
        if (lamps[0] && lamps[1]) {
            // The tag holds the index of the lit lamp. A tap at tag 0 shows lamps[1], hides
            // lamps[0] and stores 1; the next tap reverses this.
            light->setTag(0);
            lamps[0]->setVisible(true);
            lamps[1]->setVisible(false);
            light->noClickMoveEffect();
            light->setOnClick([light, lamps](Node*, RZTouchEvent*) {
                Common::sound.play("P011:013");
                const int now = light->getTag();
                lamps[1 - now]->setVisible(true);
                lamps[now]->setVisible(false);
                light->setTag(1 - now);
            });
        }
    }
}

// Registers the three tools first, without callbacks, and then attaches the callbacks by name.
void P011::initHand() {
    VimsyHand* hand = getToolHand();
    if (!hand) return;
    for (RZBase* tool :
         {static_cast<RZBase*>(_cementKnife), static_cast<RZBase*>(_blade), static_cast<RZBase*>(_brush)}) {
        if (!tool) continue;
        Node* node = tool->nodeInstance();
        // The tool is registered under its node's name, so the nodes must be called cement_knife,
        // blade and brush in the layout for the calls below to find them.
        hand->addToolWithNode(node, node->getName(), Vec2::ZERO, 0, nullptr, nullptr, nullptr);
    }
    hand->hide(nullptr);
    hand->setOnToolTouchAble("cement_knife",
                             [this](Node* n, RZTouchEvent* e) { return onCementKnifeTouchAble(n, e); });
    hand->setOnToolWillMoveTo("cement_knife",
                              [this](Node* n, RZTouchEvent* e) { return onCementKnifeWillMoveTo(n, e); });
    hand->setOnToolTouchEnded("cement_knife",
                              [this](Node* n, RZTouchEvent* e) { onCementKnifeTouchEnded(n, e); });
    hand->setOnToolTouchAble("blade", [this](Node* n, RZTouchEvent* e) { return onBladeTouchAble(n, e); });
    // The blade may move freely; its work is tied to the start and end of the touch.
    hand->setOnToolWillMoveTo("blade", [](Node*, RZTouchEvent*) { return true; });
    hand->setOnToolTouchEnded("blade", [this](Node* n, RZTouchEvent* e) { onBladeTouchEnded(n, e); });
    hand->setOnToolTouchAble("brush", [this](Node* n, RZTouchEvent* e) { return onBrush2TouchAble(n, e); });
    hand->setOnToolWillMoveTo("brush", [this](Node* n, RZTouchEvent* e) { return onBrush2WillMoveTo(n, e); });
    hand->setOnToolTouchEnded("brush", [this](Node* n, RZTouchEvent* e) { onBrush2TouchEnded(n, e); });
}

// Gives the direction from p1 to p2 in degrees, from -90 to 270. Two equal points give 90, since
// the vertical case takes in equal heights.
float P011::getSpriteCurrentAngle(const Vec2& p1, const Vec2& p2) {
    const float dx = p2.x - p1.x;
    // Straight above or below: the quarter turn the division would reach.
    if (dx == 0.f) return p2.y >= p1.y ? 90.f : 270.f;
    float angle = std::atan((p2.y - p1.y) / dx) * 180.f / 3.14159f;
    // atan covers only the right half, so directions to the left are turned by half a circle. From
    // (0, 0) to (-1, 1) it gives -45, which becomes 135.
    if (dx < 0.f) angle += 180.f;
    return angle;
}

// Has the renderer process its queued commands at once, for callers that need the drawn result
// before the frame ends.
void P011::renderNow() {
    engine::Director::getInstance()->getRenderer()->render();
}
