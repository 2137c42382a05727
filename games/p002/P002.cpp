// Registration, set-up, the phases and the park: the intro, the tap that opens the clamp, the
// seesaw's return with its new seat and the ending.
#include "games/p002/P002.h"

#include <new>

#include "core/bubble/TipArrowSprite.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/hand/VimsyHand.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/director/Director.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/layout/RZLayerJsonPreload.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p002/BoardSprite.h"

namespace {
// Constructed during static initialisation, it passes the game number and both static entry points
// to PLoader before any P002 exists.
PLoader s_loader(P002::kGameNumber, &P002::createSceneNode, &P002::asyncLoadSceneResource);

// Its length is passed as a bare 6 in initMainScene; change the two together.
const char* const kSeesawMix[] = {"aniAct", "aniAct_idle", "aniIdle", "aniIdlehao", "aniIn", "aniOut"};
}  // namespace

// Scene data is stored before init runs, so init can already read it. The caller gets an
// autoreleased node, or null if the allocation fails.
engine::Node* P002::createSceneNode(void* data) {
    auto* scene = new (std::nothrow) P002();
    if (!scene) return nullptr;
    scene->setSceneData(data);
    scene->autorelease();
    scene->init();
    return scene;
}

// Needs no scene, so it can run before one is created. The three files are the ones later opened
// by init, makeClampLayout and initJson2Data.
void P002::asyncLoadSceneResource() {
    for (const char* file : {kParkLayout, kClampLayout, kBenchLayout})
        RZLayerJsonPreload::getInstance()->asyncPreload(file, nullptr, nullptr);
}

// Gives back the one retain held for each entry. A node put in one of these lists without a retain
// would be released once too often here.
P002::~P002() {
    for (engine::Node* nail : _nails) nail->release();
    for (BoardSprite* board : _stack) board->release();
    for (RZSprite* screw : _screws) screw->release();
}

engine::Vec2 P002::winHalf() const {
    return engine::Vec2(_winSize.width * 0.5f, _winSize.height * 0.5f);
}

// initMainScene needs the layout that initSceneJson loads, so that order is fixed. The first clamp
// is built here too, ahead of its dialog being shown.
bool P002::init() {
    if (!PBase::init()) return false;
    RZUtils::randomize();
    initSceneJson(kParkLayout);
    initMainScene();
    initJson1Data();
    initHand();
    return true;
}

void P002::onEnter() {
    PBase::onEnter();
}

void P002::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    startIntro();
}

void P002::initMainScene() {
    if (!_sceneLayout) return;
    _sceneLayout->noClickMoveEffect();
    // The tap callback first: setting it makes the layout clickable, and it must wait for the helper.
    _sceneLayout->setOnClick([this](engine::Node*, RZTouchEvent*) { onSceneClick(); });
    _sceneLayout->setClickAble(false);
    _parkTapReady = false;
    _seasaw = _sceneLayout->getSubSkeleton("seasaw");
    if (_seasaw) {
        _seasaw->noClickMoveEffect();
        _seasaw->setAnimationMix(kSeesawMix, 6, 0.2f);
    }
    _spine = _sceneLayout->getSubSkeleton("TQSpine_1");
    if (_spine) _spine->setVisible(false);
}

// Returns the layout and hands its dialog back through the reference. If the layout can't be
// created, the result is null and the dialog pointer keeps its old value.
RZLayerJson* P002::makeClampLayout(TQModalDialogEx*& dialog) {
    RZLayerJson* clamp = RZLayerJson::create(kClampLayout);
    if (!clamp) return nullptr;
    clamp->setIgnoreAnchorPointForPosition(false);
    clamp->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    clamp->setPosition(winHalf());
    dialog = TQModalDialogEx::create(clamp, true);
    const int z = _toolHand ? _toolHand->getLocalZOrder() - 1 : kZToolHand - 1;
    if (dialog) addChild(dialog, z);
    return clamp;
}

// Called once per clamp: _wrench is pointed at the wrench of the clamp passed in, so the shared
// handlers act on the close-up in use. A null clamp leaves _wrench null.
void P002::setUpWrench(RZLayerJson* clamp) {
    _wrench = clamp ? clamp->getSubSprite("wrench") : nullptr;
    if (!_wrench) return;
    _wrench->setVisible(false);
    _wrench->setRotation(-30.f);
    _wrench->saveCurrentProperties();
    _wrench->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    _wrench->setEnabled(false, true);
    _wrench->noClickMoveEffect();
    _wrench->setOnTouchAble([this](engine::Node* n, RZTouchEvent* e) { return onWrenchTouchAble(n, e); });
    _wrench->setOnWillMoveTo([this](engine::Node* n, RZTouchEvent* e) { return onWrenchWillMoveTo(n, e); });
    _wrench->setOnTouchEnded([this](engine::Node* n, RZTouchEvent* e) { onWrenchTouchEnded(n, e); });
}

void P002::initJson1Data() {
    _clamp = makeClampLayout(_clampDialog);
    setUpWrench(_clamp);
    for (RZSprite* screw : _screws) screw->release();
    _screws.clear();
    engine::Node* cliper = _clamp ? _clamp->getSubNode("cliper") : nullptr;
    for (int i = 1; cliper && i <= 3; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "screw%02d", i);
        auto* screw = dynamic_cast<RZSprite*>(_clamp->getSubNodeIn(cliper, name));
        if (!screw) continue;
        screw->saveCurrentProperties();
        if (RZBase* plate = RZBase::convertToRZBase(_clamp->getSubNodeIn(screw, "plate02_5")))
            plate->saveCurrentProperties();
        screw->retain();
        _screws.push_back(screw);
    }
    RZSprite* arrowSprite = RZSprite::create("game/general/arrowBend.png", true);
    _arrow = arrowSprite ? TipArrowSprite::create(arrowSprite) : nullptr;
    if (_arrow) addChild(_arrow, 901);
}

// Plays as a chain of callbacks: three seconds of idling, aniAct once, then aniApp on the prompt,
// and only then is the park open to a tap.
void P002::startIntro() {
    if (!_seasaw || !_sceneLayout) return;
    _seasaw->setSkin("");
    _seasaw->setSlotsToSetupPose();
    _seasaw->setSkin("huai");
    _seasaw->playAnimation("aniIdle", true);
    _sceneLayout->runActionDelay(3.f, [this] {
        Common::sound.play("P002:006");
        _seasaw->setCompleteListener([this](int track, int) {
            // The listener also hears the looping animations complete, so the name check lets only
            // the end of aniAct move the game on.
            if (_seasaw->getAnimationName(track) != "aniAct") return;
            _phase = kUnscrewing;
            playBrokenParticle(_sceneLayout->getSubNode("broken_particle"), engine::Vec2::ZERO);
            _seasaw->playAnimation("aniAct_idle", true);
            runActionDelay(0.5f, [this] {
                if (!_spine) return;
                _spine->setVisible(true);
                _spine->setCompleteListener([this](int t, int) {
                    if (_spine->getAnimationName(t) != "aniApp") return;
                    // onSceneClick wants both this flag and a clickable layout, so they are
                    // switched on together and only after aniApp has ended.
                    _parkTapReady = true;
                    _sceneLayout->setClickAble(true);
                    _spine->playAnimation("aniIdle", true);
                });
                _spine->playAnimation("aniApp", false);
            });
        });
        _seasaw->playAnimation("aniAct", false);
    });
}

void P002::showClampDialog(TQModalDialogEx* dialog, RZLayerJson* clamp) {
    if (!dialog) return;
    dialog->show(3);
    dialog->setKeyEscapeClose(false);
    runActionDelay(0.8f, [this, clamp] {
        if (_spine) _spine->setVisible(false);
        // Takes the pivot for the wrench's rotation from the layout's wrench_templ node; without
        // that node the centre anchor from setUpWrench stays.
        if (_wrench && clamp)
            if (engine::Node* templ = clamp->getSubNode("wrench_templ"))
                _wrench->setAnchorPoint(templ->getAnchorPoint());
        if (_wrench) _wrench->setRotation(-230.f);
        Common::sound.play("Common:move");
        moveToScrew(0);
    });
}

void P002::onSceneClick() {
    if (!_sceneLayout || !_sceneLayout->isClickAble() || !_parkTapReady || _phase != kUnscrewing) return;
    // Cleared before anything else, so a second tap while aniTap is playing can't open the dialog
    // twice.
    _parkTapReady = false;
    _sceneLayout->setClickAble(false);
    stopBrokenParticle(_sceneLayout->getSubNode("broken_particle"));
    Common::sound.play("Common:button2");
    if (!_spine) return;
    _spine->setCompleteListener([this](int track, int) {
        if (_spine->getAnimationName(track) != "aniTap") return;
        showClampDialog(_clampDialog, _clamp);
    });
    _spine->playAnimation("aniTap", false);
}

// Picks the next step from _phase: kBoards brings in the row, kScrewingIn starts the repaired
// seesaw's return after two seconds, and the other phases do nothing.
void P002::gameInsideTransitionFinish() {
    if (_phase == kBoards) {
        moveInBoard();
    } else if (_phase == kScrewingIn) {
        runActionDelay(2.f, [this] { inScrewInScence(); });
    }
}

void P002::inScrewInScence() {
    if (!_seasaw) return;
    _seasaw->setSkin("");
    _seasaw->setSlotsToSetupPose();
    _seasaw->setSkin("hao");
    Common::sound.play("Common:move");
    _seasaw->setCompleteListener([this](int track, int) {
        if (_seasaw->getAnimationName(track) != "aniIn") return;
        _sceneLayout->runActionDelay(1.f, [this] {
            // Must come first: it fills _clampDialog2 and _clamp2, which the next call reads.
            initScrewInData();
            showClampDialog(_clampDialog2, _clamp2);
        });
    });
    _seasaw->playAnimation("aniIn", false);
}

// Resets the screw state and rebuilds _screws from the second clamp. _screwRise starts at 50 to
// match the height each screw is lifted below.
void P002::initScrewInData() {
    _screwIndex = 0;
    _wrenchBusy = true;
    _screwRise = 50.f;
    _turnTotal = 1800.f;
    _clamp2 = makeClampLayout(_clampDialog2);
    setUpWrench(_clamp2);
    for (RZSprite* screw : _screws) screw->release();
    _screws.clear();
    engine::Node* cliper = _clamp2 ? _clamp2->getSubNode("cliper") : nullptr;
    for (int i = 1; cliper && i <= 3; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "screw%02d", i);
        auto* screw = dynamic_cast<RZSprite*>(_clamp2->getSubNodeIn(cliper, name));
        if (!screw) continue;
        // The screws wait raised, their plates left where they sit on the clamp.
        screw->setPositionY(screw->getPositionY() + 50.f);
        if (RZBase* plate = RZBase::convertToRZBase(_clamp2->getSubNodeIn(screw, "plate02_5"))) {
            engine::Node* plateNode = plate->nodeInstance();
            // The plate moves with its screw, so the lift is taken off again locally: at scale 1,
            // a screw going from 200 to 250 and a plate going from 10 to -40 keep the plate at
            // 210.
            plateNode->setPositionY(plateNode->getPositionY() - 50.f);
            plate->saveCurrentProperties();
        }
        // Saved after the lift, so the stored position is the raised one, unlike in initJson1Data,
        // where it is the layout's own.
        screw->saveCurrentProperties();
        screw->retain();
        _screws.push_back(screw);
    }
}

void P002::onSeasawClick() {
    if (_seasaw) _seasaw->playAnimation("aniIdlehao", false);
}

// Returns to the idle loop after the one-shot started by onSeasawClick. The name check stops
// aniIdle from restarting itself at each loop.
void P002::setSeasawCompleteListener(int track, int) {
    if (_seasaw && _seasaw->getAnimationName(track) == "aniIdlehao") _seasaw->playAnimation("aniIdle", true);
}

void P002::onNextButtonClick() {
    PBase::onNextButtonClick();
    runActionDelay(0.2f, [this] { gameFinish(); });
}
