/*
 * Sets up the town map, drives it each frame and takes it apart again. init loads the layout
 * before the controls, hero, buildings and ornaments that depend on it, then picks the opening
 * view from the jump type and the day's state. What must outlast one visit, such as the hero, the
 * customers and the view's position, is held by GameManager, so onExit unhooks and detaches those
 * shared nodes before the base class leaves. update moves the map and hero, then runs the town's
 * checks.
 */
#include "town/map/P000.h"

#include "core/bubble/ThoughtBubble.h"
#include "core/characters/Model.h"
#include "core/day/Building.h"
#include "core/day/Game.h"
#include "core/day/GameManager.h"
#include "engine/actions/Actions.h"
#include "engine/director/Director.h"
#include "engine/layers/LayerColor.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "skeleton/Animation.h"
#include "town/entry/ScreenEntry.h"

using namespace engine;

namespace {
const char* const kLayout = "game/json/p000_map.json";
// Compared with the jump type left in GameManager by the screen that asked for the change. The
// home page sets 1, which matches neither.
constexpr int kJumpNewDay = 2;
constexpr int kJumpBackFromGame = 4;
}  // namespace

bool P000::s_isFirstEnterMap = true;

P000::~P000() = default;

void P000::asyncLoadSceneResource() {
    ScreenRegistry::preloadLayouts(0);
}

bool P000::init() {
    if (!PBase::init()) return false;
    GameManager* manager = GameManager::getInstance();
    const int jump = manager->getJumpType();
    // Shared by all maps of the process, so only the first one starts a day regardless of the jump
    // type; later maps need kJumpNewDay for that.
    if (s_isFirstEnterMap) {
        s_isFirstEnterMap = false;
        manager->initNewDay();
        _newDayPresentation = true;
    } else if (jump == kJumpNewDay) {
        manager->initNewDay();
        _newDayPresentation = true;
    }
    initSceneJson(kLayout);
    // A missing layout still counts as success: the map is shown empty, and nothing below runs
    // without it.
    if (!_sceneLayout) return true;
    initSceneControl();
    initVimsy();
    initBuilding();
    initOrnament();

    // A new day opens on building 3 with the corner buttons moved out; any other arrival takes up
    // the position stored in the manager.
    if (_newDayPresentation) {
        setLayoutX(getBuidlingPos(3).x);
    } else {
        _sceneLayout->setPosition(manager->getScenePosition());
    }
    // Brought up to date after every direct placement in init, so it does not keep the x from
    // before the jump.
    _lastX = _sceneLayout->getPositionX();
    if (_newDayPresentation) buttonOutScreen();

    if (jump == kJumpBackFromGame) {
        // A game no longer in today's list (finished meanwhile) is a plain return.
        Game* game = manager->getGameById(manager->getBackGameId());
        Building* building = game ? game->getBuilding() : nullptr;
        if (building) {
            // Overrides the view chosen above with the one for the building just played. The hero
            // is then put at the left band for building 1 and at the centre for the others.
            setLayoutX(getBuidlingPos(building->getBuildingId()).x);
            _lastX = _sceneLayout->getPositionX();
            if (_vimsy)
                _vimsy->setPositionX(markerXInLayout(building->getBuildingId() == 1 ? kBandLeft : kCentre));
        }
    }
    return true;
}

void P000::initSceneJson(const std::string& file) {
    if (_sceneLayout) return;
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    const Size visible = Director::getInstance()->getVisibleSize();

    _mapRoot = RZLayer::create();
    _mapRoot->setPosition(origin);
    _mapRoot->saveCurrentPosition();
    addChild(_mapRoot, 0);

    // Solid white but with opacity 0, so it stays unseen until a flash raises it. It is a child of
    // the page at 1000, above the whole map root at 0.
    _flashLayer = LayerColor::create(Color4B(255, 255, 255, 255));
    _flashLayer->setAnchorPoint(Vec2::ZERO);
    _flashLayer->setOpacity(0);
    addChild(_flashLayer, 1000);

    _bubbleZone = RZLayer::create();
    // Narrower than the screen: 824 points for a visible width of 1024.
    _bubbleZone->setContentSize(Size(visible.width - 200.f, 768.f));
    _bubbleZone->setAnchorPoint(Vec2::ZERO);
    _bubbleZone->setOpacity(0);
    _mapRoot->addChild(_bubbleZone, 1000);

    _sceneLayout = RZLayerJson::create(file);
    if (!_sceneLayout) return;
    _sceneLayout->setIgnoreAnchorPointForPosition(false);
    // Anchored at its bottom left, the layout's x is the scroll offset: at -1000 the first 1000
    // points of the town lie left of the map root's edge.
    _sceneLayout->setAnchorPoint(Vec2::ZERO);
    _sceneLayout->saveCurrentProperties();
    _mapRoot->addChild(_sceneLayout, 1);
    _lastX = _sceneLayout->getPositionX();

    initCornerButtons();
}

void P000::onEnter() {
    PBase::onEnter();
}

void P000::onExit() {
    // The hero and today's customers live on in the day's records; taken off before the old map
    // is cleaned up, they keep their skeletons' updates for the next visit, but nothing this map
    // bound to them (taps, bubble pops, the hero's pause after a treat) may reach it once freed.
    GameManager* manager = GameManager::getInstance();
    Model* hero = manager->getVimsy();
    std::vector<Node*> keep{hero};
    for (Building* building : manager->getBuildingList()) {
        keep.push_back(building->getModel());
        keep.push_back(building->getModel2());
        keep.push_back(building->getBubble());
        for (ThoughtBubble* bubble :
             {building->getBubble(), building->getModel() ? building->getModel()->getBubble() : nullptr})
            if (bubble) bubble->leaveScreen();
        // The building's looks are this map's nodes, freed with it.
        building->setBuild(nullptr);
        building->setSpecial1(nullptr);
        building->setSpecial2(nullptr);
    }
    // The dress-up bubble's own timers belong to the hero; only its tap is the map's.
    if (RZSprite* cloth = hero ? hero->getClothBubble() : nullptr) cloth->setOnClick(nullptr);
    for (Node* node : keep) {
        // A building may lack a customer or bubble, which leaves a null here. A node with no
        // parent still gives up its bindings but needs no removal.
        if (!node) continue;
        releaseShared(node);
        if (node->getParent()) node->removeFromParentAndCleanup(false);
    }
    PBase::onExit();
}

void P000::update(float dt) {
    updateParallax();
    // _busy holds back both the walk and the scroll, whatever their own switches say; the checks
    // below run all the same.
    if (_walkEnabled && !_busy) vimsyMove(dt);
    if (_scrollEnabled && !_busy) sceneMove(dt);
    checkGameEvent();
    checkVimsyOnBridge();
    checkVimsyCloseToBird();
    checkVimsyEatThing();
    checkPendant();
}

Node* P000::getLayout() const {
    return _sceneLayout;
}

float P000::getLayoutX() const {
    return _sceneLayout ? _sceneLayout->getPositionX() : 0.f;
}

void P000::setLayoutX(float x) {
    // Changes x alone and leaves _lastX as it was, so a caller that jumps the view has to update
    // that itself.
    if (_sceneLayout) _sceneLayout->setPositionX(x);
}

Node* P000::getMarker(int index) const {
    // Valid indexes are 0 to 5; -1 or kMarkerCount gives null, as does a marker not yet made.
    return index >= 0 && index < kMarkerCount ? _markers[index] : nullptr;
}

std::vector<GameNumber> P000::getOfferedGames() const {
    std::vector<GameNumber> games;
    for (Game* game : GameManager::getInstance()->getGameList()) {
        Building* building = game ? game->getBuilding() : nullptr;
        // Keeps the order of the day's list and leaves out games without a building. With three
        // broken buildings, one of them repaired, two numbers come back.
        if (building && building->isBad() && !building->isRepaired()) games.push_back(game->getGameNumber());
    }
    return games;
}

RZSkeletonAnimation* P000::layoutSkeleton(const std::string& name) const {
    return _sceneLayout ? _sceneLayout->getSubSkeleton(name) : nullptr;
}

float P000::trackLength(RZSkeletonAnimation* skeleton, const char* animation) const {
    if (!skeleton) return 0.f;
    spAnimation* a = skeleton->getAnimation(animation);
    // In seconds; a missing skeleton or animation gives 0, so a delay made from it ends at once.
    return a ? a->duration : 0.f;
}
