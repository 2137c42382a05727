// P030: the room's life cycle, the back button and the camera.

#include "town/dressup/P030.h"

#include "core/characters/Model.h"
#include "core/day/GameManager.h"
#include "core/helpers/GameUtils.h"
#include "core/scenes/Loading.h"
#include "core/sound/Common.h"
#include "engine/base/Log.h"
#include "framework/buttons/RZButton.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "town/dressup/NodeLookup.h"
#include "town/entry/ScreenEntry.h"

namespace {
const char* const kLayout = "game/json/p030_cloth.json";
constexpr int kJumpToMap = 3;
}  // namespace

MIREL_SCREEN_ENTRY(P030)

engine::Node* P030::createSceneNode(void* data) {
    return createScreenNode<P030>(data);
}

void P030::asyncLoadSceneResource() {
    ScreenRegistry::preloadLayouts(14);
}

bool P030::init() {
    if (!PBase::init()) return false;
    initSceneJson(kLayout);
    if (!_sceneLayout) {
        // Without its layout the room is an empty screen whose back button still leads home.
        engine::logPrint(engine::LogPriority::Warn, "P030", "%s did not load; the room stays empty", kLayout);
        return true;
    }
    initCamera();
    initRandom();
    // Must come before initPaper(), which asks the hero what is worn to set up the items.
    initVimsy();
    initPaper();
    initPhone();
    initMachine();
    initSmiley();
    initMachineIcon();
    return true;
}

void P030::onEnter() {
    PBase::onEnter();
}

void P030::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    GameManager* manager = GameManager::getInstance();
    // The flag is kept in the manager, so the event is not sent again on later visits while it
    // stays set.
    if (!manager->getClothSceneTouch()) {
        manager->setClothSceneTouch(true);
        RZUtils::umengEvent0("clothRoom");
    }
    initOtherToolPos();
    // The difference of the two counts is what setIcon() works from: 12 and 5 give 7.
    _rewardedSmileys = manager->getSmileyCount() - manager->getSmileyCountWithCurrent();
    setIcon(_rewardedSmileys);
    if (_pendant) {
        _pendant->playAnimation("aniPidle", true, 0);
        setPendant(manager->getPendantIndex());
    }
}

// Gives null for -1, the value of _openPage with no page open, and for a part whose page was not
// found in the layout.
RZLayer* P030::getPage(int part) const {
    if (part < 0 || part >= static_cast<int>(_pages.size())) return nullptr;
    return _pages[part];
}

// The button is disabled first so a second tap cannot repeat the exit. The outfit is stored and
// the jump type set before the scene change starts.
void P030::onBackButtonClick(engine::Node*, RZTouchEvent*) {
    Common::sound.play("Common:button");
    if (_backButton) _backButton->setEnabled(false, true);
    if (_hero) _hero->saveClothSelectPart();
    GameManager::getInstance()->setJumpType(kJumpToMap);
    Loading::gotoScene(0, nullptr);
}

// ---- Camera

void P030::initCamera() {
    _camera = dynamic_cast<RZSprite*>(_sceneLayout->getSubNode("camera"));
    if (!_camera) return;
    _camera->defaultClickMoveEffect();
    GameUtils::layerChange(_camera, _topLayer, 0.f);
    _camera->setLocalZOrder(999);
    // Set after the change to _topLayer, so the position counts in that layer: 10 points in from
    // the visible left edge and 130 below the visible top.
    _camera->setPosition(engine::Vec2(_visibleOrigin.x + 10.f, _winSize.height - _visibleOrigin.y - 130.f));
    _camera->setOnClick([this](engine::Node* node, RZTouchEvent* event) { onCameraClick(node, event); });
}

// Clears the room, takes the picture and puts everything back within one call, so the order of the
// steps matters.
void P030::onCameraClick(engine::Node*, RZTouchEvent*) {
    if (!_touchEnabled || !RZUtils::canClick("camera", 2000)) return;
    engine::Node* buttons[] = {_backButton, _camera, _random};
    for (engine::Node* button : buttons)
        if (button) button->setVisible(false);
    // The phone and the book go out of the picture; each comes back to where it was, so a photo
    // taken in the phone room leaves the phone open.
    const engine::Vec2 phoneWas = _phoneLayer ? _phoneLayer->getPosition() : engine::Vec2::ZERO;
    // With a page open the phone needs no move, because onPaperClick() has already sent it to
    // _phoneAside.
    if (_openPage == -1 && _phoneLayer) _phoneLayer->setPosition(_phoneAside);
    const engine::Vec2 bookWas = _book ? _book->getPosition() : engine::Vec2::ZERO;
    // _bookAway is 400 points right of the book's home, so this puts it 1400 points away from
    // there.
    if (_book) _book->setPosition(_bookAway + engine::Vec2(1000.f, 0.f));

    // The capture draws the room now, before anything below is put back.
    showSnapshot(nullptr);

    for (engine::Node* button : buttons)
        if (button) button->setVisible(true);
    // The zero fallback above is not used: a position is put back only where the layer exists.
    if (_phoneLayer) _phoneLayer->setPosition(phoneWas);
    if (_book) _book->setPosition(bookWas);
}
