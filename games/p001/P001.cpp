/*
 * Builds the scene, starts its opening stage and drives the whole game from one step number. The
 * factory creates the scene and init places the layouts, looks up their nodes and attaches the
 * touch handlers before setting the first step. From then on update looks at the step each frame
 * and calls the matching stage method, while touch handlers and delayed actions move the step
 * forward. Nodes found in the layouts may be null, so the code that uses them checks first. The
 * helpers at the end convert between world and parent coordinates and start particles and sounds
 * for the stages.
 */
#include "games/p001/P001.h"

#include <new>

#include "core/bubble/TipArrowSprite.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/helpers/GameUtils.h"
#include "core/helpers/ParticleSystemQuadEx.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/director/Director.h"
#include "engine/math/Mat4.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/renderer/ProgramState.h"
#include "engine/sprites/RenderTexture.h"
#include "engine/textures/Image.h"
#include "framework/canvas/RZCanvas.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/layout/RZLayerJsonPreload.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p001/CBatten.h"

namespace {
// Constructed during static initialisation, so no call elsewhere in this code is needed to hand
// over the two functions. The 1 equals what getGameNumber returns.
PLoader s_loader(1, &P001::createSceneNode, &P001::asyncLoadSceneResource);
}  // namespace

engine::Node* P001::createSceneNode(void* data) {
    // The nothrow form gives null when memory runs out instead of throwing, which is what makes
    // the check below work.
    auto* scene = new (std::nothrow) P001();
    if (!scene) return nullptr;
    // The data is set before init runs, so set-up code can already read it.
    scene->setSceneData(data);
    scene->autorelease();
    scene->init();
    return scene;
}

void P001::asyncLoadSceneResource() {
    // These are the same three path constants that init creates its layouts from. Both callbacks
    // are null, so nothing here waits for the loads.
    for (const char* file : {kParkLayout, kCloseUpLayout, kScrewsLayout})
        RZLayerJsonPreload::getInstance()->asyncPreload(file, nullptr, nullptr);
}

P001::~P001() {
    // Each entry in _paints counts as one held reference, so each gets exactly one release here.
    for (RZSprite* paint : _paints) paint->release();
    // Only cracks not yet knocked out are still in the list; pollHammering deletes the counter of
    // a broken one and removes its entry, so no counter is deleted twice. The destructor body runs
    // before the base class's, while the base still exists.
    for (RZSkeletonAnimation* crack : _cracks) delete static_cast<CBatten*>(crack->getUserData());
    // These members hold references of their own. One stays null if the game ends before the stage
    // that fills it, hence the check.
    for (engine::Ref* kept :
         std::initializer_list<engine::Ref*>{_boardCopy, _fineWood, _light, _strokeRender, _boardImage,
                                             _polishParticle, _streamLight, _savedLightState})
        if (kept) kept->release();
}

bool P001::init() {
    if (!PBase::init()) return false;
    RZUtils::randomize();
    // Updates may be scheduled this early because _step starts at kWait, for which update does
    // nothing.
    scheduleUpdate();
    const engine::Vec2 half = winHalf();

    _park = RZLayerJson::create(kParkLayout);
    if (_park) {
        // The anchor point counts for placement only with this flag off; together with the
        // half-window position it centres the layout on the screen.
        _park->setIgnoreAnchorPointForPosition(false);
        _park->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        _park->setPosition(half);
        addChild(_park, 0);
        // The park stays hidden behind the close-up work until runFinalFade names it in the
        // transition.
        _park->setVisible(false);
        _parkTouchLayer = _park->getSubLayer("screen_touchlayer");
        if (_parkTouchLayer)
            _parkTouchLayer->setOnClick([this](engine::Node*, RZTouchEvent*) { onParkClick(); });
        _basketAnim = _park->getSubSkeleton("BasketAnim");
        if (_basketAnim) _basketAnim->playAnimation("aniPlayidle", true, 0);
        _littleBodyAnim = _park->getSubSkeleton("littleBodyAnim");
        if (_littleBodyAnim) {
            _littleBodyAnim->setSkin("Empty");
            // The listener reports completions for whichever track finished; onLittleBodyComplete
            // does the filtering.
            _littleBodyAnim->setCompleteListener([this](int track, int) { onLittleBodyComplete(track); });
            _littleBodyAnim->playAnimation("aniPlayidle", true, 0);
        }
    }

    _closeUp = RZLayerJson::create(kCloseUpLayout);
    if (!_closeUp) {
        // The layout logged why; nothing here can run without it.
        noteUnreadableLayout(kCloseUpLayout);
        // The step is still kWait here, so update starts no stage and the handlers that need the
        // close-up are never attached.
        return true;
    }
    _closeUp->setIgnoreAnchorPointForPosition(false);
    _closeUp->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    _closeUp->setPosition(half);
    _arrowHint = _closeUp->getSubSkeleton("arrow_hint");
    if (_arrowHint) _arrowHint->setVisible(false);
    addChild(_closeUp, 0);

    initBrushList();

    _screwsLayout = RZLayerJson::create(kScrewsLayout);
    if (_screwsLayout) {
        _screwsLayout->setIgnoreAnchorPointForPosition(false);
        _screwsLayout->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        _screwsLayout->setPosition(half);
        _screwsDialog = TQModalDialogEx::create(_screwsLayout, true);
        if (_screwsDialog) addChild(_screwsDialog, 800);
    }

    if (RZSprite* placeholder = _closeUp->getSubSprite("arrowTip")) {
        _arrow = TipArrowSprite::create(placeholder);
        // At 901 the arrow is drawn above the screws dialog, which sits at 800, and so can point
        // at things inside it.
        if (_arrow) addChild(_arrow, 901);
    }

    _basketryTarget = _closeUp->getSubNode("basketryTarget");
    _boardCrack = _closeUp->getSubLayer("board_crack");
    _screenTouchLayer = _closeUp->getSubLayer("screen_touchlayer");
    _wrench = _closeUp->getSubSprite("wrench");
    _board = _closeUp->getSubSprite("board");
    _anchor = _closeUp->getSubLayer("basketryanimAnchor");
    _basketryAnim = _closeUp->getSubSkeleton("basketryanim");
    _hammer = _closeUp->getSubLayer("hammer");
    _hammerAnim = _closeUp->getSubSkeleton("hammerAnim");
    if (_board) _board->setVisible(false);
    if (engine::Node* tip = _closeUp->getSubNode("basketryTip")) tip->setVisible(false);
    // Areas are stored in working order, not by layer number: _areas[0] is brokenboardlayer3, then
    // come 1 and 2. setUpHammer collects the hammer positions in the same order, so one index fits
    // both.
    const int areaNumbers[3] = {3, 1, 2};
    for (int i = 0; i < 3; ++i)
        _areas[i] = _closeUp->getSubNode("brokenboardlayer" + std::to_string(areaNumbers[i]));

    initStreamLight();
    initEvent();
    for (const char* name : {"puzzle_hint", "board_fine"})
        if (engine::Node* node = _closeUp->getSubNode(name)) node->setVisible(false);
    startClouds();
    // Set last, because the next update runs the intro and expects the nodes looked up above.
    _step = kIntro;
    return true;
}

void P001::onEnter() {
    PBase::onEnter();
}

void P001::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
}

void P001::initEvent() {
    if (_boardCrack) {
        _boardCrack->setOnClick([this](engine::Node*, RZTouchEvent*) { onBasketClick(); });
        _boardCrack->noClickMoveEffect();
        // The crack ignores taps until runIntro enables it two seconds into the intro.
        _boardCrack->setEnabled(false, true);
    }
    if (_screenTouchLayer) {
        // This layer lets touches through, so nodes beneath it can still receive them.
        _screenTouchLayer->setTouchSwallowsTouches(false);
        _screenTouchLayer->noClickMoveEffect();
        _screenTouchLayer->setOnTouchAble(
            [this](engine::Node* n, RZTouchEvent* e) { return onScreenTouchAble(n, e); });
        _screenTouchLayer->setOnWillMoveTo(
            [this](engine::Node* n, RZTouchEvent* e) { return onScreenWillMoveTo(n, e); });
        _screenTouchLayer->setOnTouchEnded(
            [this](engine::Node* n, RZTouchEvent* e) { onScreenTouchEnded(n, e); });
    }
}

// Makes up to three clouds drift right for ever and re-enter on the left. The half width of the
// first cloud, with its scale, serves for all of them; without a first cloud none moves.
void P001::startClouds() {
    engine::Node* first = _closeUp->getSubNode("cloud_1");
    if (!first) return;
    const float halfWidth = first->getContentSize().width * first->getScaleX() / 2.f;
    const float winWidth = engine::Director::getInstance()->getWinSize().width;
    for (const char* name : {"cloud_1", "cloud_2", "cloud_3"}) {
        engine::Node* cloud = _closeUp->getSubNode(name);
        if (!cloud) continue;
        // The test is in world coordinates, but a position is set in the parent's, hence the
        // conversion. With a half width of 80 and a window 1280 wide, a cloud found beyond x 1360
        // goes to -80, fully outside the left edge.
        auto wrap = engine::CallFunc::create([cloud, halfWidth, winWidth] {
            engine::Vec2 world = worldPositionOf(cloud);
            if (world.x > halfWidth + winWidth && cloud->getParent()) {
                world.x = -halfWidth;
                cloud->setPosition(cloud->getParent()->convertToNodeSpace(world));
            }
        });
        // The check runs once after each two-second move of 100 units, so a cloud may pass the
        // limit by up to one move before it wraps.
        cloud->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::MoveBy::create(2.f, engine::Vec2(100.f, 0.f)), wrap)));
    }
}

// Calls one stage method per frame according to _step. A set-up method has to change the step
// itself, otherwise it would run again on the next frame; the polled steps are meant to repeat.
void P001::update(float dt) {
    PBase::update(dt);
    switch (_step) {
        case kIntro:
            runIntro();
            break;
        // Taking the screws out and putting them in share one set-up, which tells the two passes
        // apart by the step it is given.
        case kWrenchOut:
        case kWrenchIn:
            setUpWrench(_step);
            break;
        case kBackboardDrop:
            runBackboardDrop();
            break;
        case kHammerSetUp:
            setUpHammer();
            break;
        case kHammering:
            pollHammering();
            break;
        case kPuzzleSetUp:
            setUpPuzzle();
            break;
        case kPlanerSetUp:
            setUpPlaner();
            break;
        case kNextLane:
            nextLane();
            break;
        case kPlaningDone:
            planingDone();
            break;
        case kPolisherSetUp:
            setUpPolisher();
            break;
        case kPolishing:
            pollPolishing();
            break;
        case kPolished:
            polished();
            break;
        case kPaintingSetUp:
            setUpPainting();
            break;
        case kNewBackboard:
            runNewBackboard();
            break;
        case kScrewsIn:
            runScrewsIn();
            break;
        case kFinalFade:
            runFinalFade();
            break;
        // kWait and the steps driven by touch land here; an action or a handler moves them on.
        default:
            break;
    }
}

// What the button means depends on the step: it ends the painting or the whole game. At other
// steps only the base class reacts.
void P001::onNextButtonClick() {
    PBase::onNextButtonClick();
    if (_step == kPainting)
        endPainting();
    else if (_step == kFinished)
        gameFinish();
}

// Only the step changes here; the fade itself starts from the next update.
void P001::onShowMeFiveDone() {
    _step = kFinalFade;
}

// ---- Intro and crack

void P001::runIntro() {
    // Leaving kIntro at once makes the intro run a single time although update is called every
    // frame.
    _step = kWait;
    playBrokenParticle(2.f, _basketryTarget, engine::Vec2(0.f, 0.f));
    if (_basketryAnim) {
        // The first call starts the idle once and the next two queue behind it, so the last,
        // looping animation remains on screen.
        _basketryAnim->playAnimation("aniIdle", false, 0);
        _basketryAnim->addAnimation("aniAct", false, 0);
        _basketryAnim->addAnimation("aniAct_idle", true, 0);
    }
    runAction(engine::Sequence::create(engine::DelayTime::create(1.f),
                                       engine::CallFunc::create([] { stopAndPlay("P001:003"); })));
    // The delayed action runs on the scene itself when the skeleton is missing, so the crack still
    // becomes tappable after two seconds.
    engine::Node* host = _basketryAnim ? static_cast<engine::Node*>(_basketryAnim) : this;
    host->runAction(engine::Sequence::create(engine::DelayTime::create(2.f), engine::CallFunc::create([this] {
                                                 if (_arrowHint) {
                                                     _arrowHint->setVisible(true);
                                                     _arrowHint->playAnimation("aniApp", false, 0);
                                                     _arrowHint->addAnimation("aniIdle", true, 0);
                                                 }
                                                 if (_boardCrack) _boardCrack->setEnabled(true, true);
                                             })));
}

void P001::onBasketClick() {
    // Disabled first, so a second tap cannot open the dialog or schedule the next step again.
    if (_boardCrack) _boardCrack->setEnabled(false, true);
    if (_arrowHint) {
        _arrowHint->stopAnimation(0);
        _arrowHint->playAnimation("aniTap", false, 0);
    }
    if (_screwsDialog) {
        // The hint is hidden only once the dialog is shown, which leaves its tap animation visible
        // until then.
        _screwsDialog->setOnDialogShown([this](TQModalDialog*) {
            if (_arrowHint) _arrowHint->setVisible(false);
        });
        _screwsDialog->show(3);
        _screwsDialog->setKeyEscapeClose(false);
    }
    stopBrokenParticle(_basketryTarget);
    // The step advances after 0.55 seconds whether or not the dialog exists.
    runAction(engine::Sequence::create(engine::DelayTime::create(0.55f),
                                       engine::CallFunc::create([this] { _step = kWrenchOut; })));
}

// ---- Shared helpers

engine::Vec2 P001::winHalf() const {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    return engine::Vec2(win.width / 2.f, win.height / 2.f);
}

// A node's position is expressed in its parent's space, so the parent does the conversion. A node
// without a parent is taken to be in world space already, and null gives the origin.
engine::Vec2 P001::worldPositionOf(engine::Node* node) {
    if (!node) return engine::Vec2();
    engine::Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

// The reverse of worldPositionOf: gives the position to set on the node so that it lands on the
// world point. With an unscaled, unrotated parent whose origin is at (100, 50), world (130, 70)
// becomes (30, 20).
engine::Vec2 P001::worldToParent(engine::Node* node, const engine::Vec2& world) const {
    engine::Node* parent = node ? node->getParent() : nullptr;
    return parent ? parent->convertToNodeSpace(world) : world;
}

// Transforms the node's content rectangle into world space. The result is axis-aligned and
// encloses a rotated node: a 100 by 50 node turned by 90 degrees gives a box 50 wide and 100 high.
engine::Rect P001::_getWorldBoundingBox(engine::Node* node) {
    if (!node) return engine::Rect();
    const engine::Size size = node->getContentSize();
    return engine::RectApplyTransform(engine::Rect(0.f, 0.f, size.width, size.height),
                                      node->getNodeToWorldTransform());
}

// Adds the system to the scene at 1000, above the dialog and the arrow, and returns null if the
// file gives none. With autoRemove the system leaves the scene when it finishes, so a caller that
// keeps the pointer needs a reference of its own.
engine::ParticleSystemQuad* P001::_playParticle(const engine::Vec2& worldPoint, const char* file,
                                                bool autoRemove) {
    engine::ParticleSystemQuad* system = engine::ParticleSystemQuad::create(file);
    if (!system) return nullptr;
    system->setPosition(convertToNodeSpace(worldPoint));
    system->setAutoRemoveOnFinish(autoRemove);
    addChild(system, 1000);
    return system;
}

void P001::playStepParticle(engine::Node* node) {
    if (node) GameUtils::playParticle(node, "particles/step01.plist", engine::Vec2(0.f, 0.f), true);
}

void P001::playToneUnlessPlaying() {
    playUnlessPlaying("Vimsy:tone");
}

// Restarts the sound from its beginning, for events such as hammer blows where each one should be
// heard.
void P001::stopAndPlay(const char* key) {
    Common::sound.stop(key);
    Common::sound.play(key);
}

// Leaves a sound that is already running alone, so repeated calls do not stack or restart it.
void P001::playUnlessPlaying(const char* key) {
    if (!Common::sound.isPlaying(key)) Common::sound.play(key);
}
