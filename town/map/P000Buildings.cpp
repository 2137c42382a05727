/*
 * Puts the day's buildings and customers on the map and turns taps on them into games.
 * initBuilding ties every skeleton, customer and bubble skeleton to its Building through the
 * node's user data, and the click handlers read it back with buildingOf. A tap on a broken
 * building or its customer bursts a thought bubble; the bubble callbacks lead to launchGame, which
 * checks the game and changes the scene. _canClick goes down at the first accepted tap, and
 * launchGame raises it again when no game can be opened.
 */
#include <cstdio>

#include "core/bubble/ThoughtBubble.h"
#include "core/characters/Model.h"
#include "core/day/Building.h"
#include "core/day/Game.h"
#include "core/day/GameManager.h"
#include "core/helpers/GameUtils.h"
#include "core/scenes/Loading.h"
#include "core/sound/Common.h"
#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/utils/RZUtils.h"
#include "town/map/P000.h"

using namespace engine;

namespace {

constexpr int kJumpIntoGame = 8;
constexpr int kBuildingPriority = 4;
constexpr int kCustomerPriority = 3;

// The format must take exactly one int: "building_%02d" with 7 gives "building_07". A name longer
// than 47 characters is cut to fit.
std::string numbered(const char* format, int n) {
    char name[48];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// The cast is unchecked, so a node passed here must have either no user data or a Building as its
// user data.
Building* buildingOf(Node* node) {
    return node ? static_cast<Building*>(node->getUserData()) : nullptr;
}

// Tests the touch, in the skeleton's own space, against its "box". A missing skeleton, event or
// touch counts as a miss.
bool touchInBox(RZSkeletonAnimation* skeleton, RZTouchEvent* event) {
    if (!skeleton || !event || !event->touch) return false;
    return GameUtils::isClickInSkeleton(skeleton, skeleton->convertToNodeSpace(event->touch->getLocation()),
                                        "box");
}

}  // namespace

void P000::initBuilding() {
    for (Building* building : GameManager::getInstance()->getBuildingList()) {
        RZSkeletonAnimation* skeleton = layoutSkeleton(numbered("building_%02d", building->getBuildingId()));
        if (!skeleton) {
            logPrint(LogPriority::Warn, "P000", "the map has no skeleton for building %d",
                     building->getBuildingId());
            // A building without a skeleton is passed over and the rest of the list is still set
            // up.
            continue;
        }
        skeleton->setUserData(building);
        skeleton->setTouchPriority(kBuildingPriority);
        skeleton->noClickMoveEffect();
        skeleton->setOnClick([this](Node* node, RZTouchEvent* event) { onBuildingClick(node, event); });
        building->setBuild(skeleton);
        initBuilding(building);
        initBuildingSpecial(building);
    }
}

void P000::initBuilding(Building* building) {
    RZSkeletonAnimation* skeleton = building->getBuild();
    const int id = building->getBuildingId();
    // Three cases matter from here on: broken, repaired but still marked bad until ordinaryArrival
    // clears it, and good. Repaired ones already wear their good state, so state 2 loops
    // "aniS2idle".
    const bool broken = building->isBad() && !building->isRepaired();
    if (broken && building->isHaveBadState())
        skeleton->playAnimation("aniBreak", true, 0);
    else
        skeleton->playAnimation(numbered("aniS%didle", building->getGoodStateId()), true, 0);

    // Model id -1 marks a building with no customer, which carries the thought bubble itself.
    if (broken && building->getModelId() == -1 && building->getBubble()) {
        ThoughtBubble* bubble = building->getBubble();
        RZSkeletonAnimation* anchor = layoutSkeleton(numbered("bubble_%02d", id));
        Node* bubbleLayer = _sceneLayout->getSubNode("bubbleLayer");
        if (anchor) {
            // The bubble outlives the map and may still hang in an earlier one, so it is detached
            // before being added here. Passing false leaves its actions and callbacks uncleaned.
            bubble->removeFromParentAndCleanup(false);
            bubble->setPosition(anchor->getPosition());
            // The anchor in the layout only lends its position and is then removed.
            anchor->removeFromParent();
        }
        // The callback finds its building through this node, so the user data must be in place
        // before the bubble can be tapped.
        if (bubble->getBubbleSkeleton()) bubble->getBubbleSkeleton()->setUserData(building);
        bubble->setOnBubbleClick([this](Node* node, void* data) { onBuildingBubbleClick(node, data); });
        _sceneLayout->addChild(bubble, bubbleLayer ? bubbleLayer->getLocalZOrder() : 0);
        bubble->saveCurrentProperties();
        bubble->setOwner(this);
    }

    // Repaired buildings are included while still marked bad, so that ordinaryArrival has
    // customers on the map to hide.
    if (building->isBad() && building->getModelId() != -1) {
        Node* point = _sceneLayout->getSubNode(numbered("modelPoint_%02d", id));
        Node* pointLayer = _sceneLayout->getSubNode("modelPointLayer");
        const int z = pointLayer ? pointLayer->getLocalZOrder() : 0;
        // The point sits under another parent, so its position goes through world space into the
        // layout's space. A missing point puts the customers at the layout's origin.
        const Vec2 at = point ? _sceneLayout->convertToNodeSpace(
                                    point->getParent()->convertToWorldSpace(point->getPosition()))
                              : Vec2::ZERO;
        placeCustomer(building->getModel(), building, at, z);
        // The second customer stands 150 to the right of the first: a point at x 1000 gives 1000
        // and 1150.
        placeCustomer(building->getModel2(), building, at + Vec2(150, 0), z);
        if (!building->isRepaired())
            if (Model* model = building->getModel())
                if (ThoughtBubble* bubble = model->getBubble()) {
                    if (bubble->getBubbleSkeleton()) bubble->getBubbleSkeleton()->setUserData(building);
                    bubble->setOnBubbleClick(
                        [this](Node* node, void* data) { onModelBubbleClick(node, data); });
                    bubble->setOwner(this);
                    // A bubble popped on an earlier visit (the game was left by its back button)
                    // still shows its burst; hidden, it comes back with its appearing.
                    bubble->setVisible(false);
                }
    }
}

// Moves a lasting customer into this layout. A null model is accepted because a building may have
// no second customer. The click is set just for buildings still to be repaired.
void P000::placeCustomer(Model* model, Building* building, const Vec2& at, int z) {
    if (!model) return;
    model->removeFromParentAndCleanup(false);
    model->setPosition(at);
    model->setUserData(building);
    model->setTouchPriority(kCustomerPriority);
    model->setTouchSwallowsTouches(false);
    model->noClickMoveEffect();
    model->playSkeletonAniIdle();
    _sceneLayout->addChild(model, z);
    if (!building->isRepaired())
        model->setOnClick([this](Node* node, RZTouchEvent* event) { onModelClick(node, event); });
}

void P000::onBuildingClick(Node* node, RZTouchEvent* event) {
    if (!_canClick) return;
    Building* building = buildingOf(node);
    auto* skeleton = dynamic_cast<RZSkeletonAnimation*>(node);
    if (!building || !skeleton) return;
    // The key holds the building's number, so each building is throttled on its own.
    if (!RZUtils::canClick(numbered("building%02d", building->getBuildingId()), 1500)) return;
    if (!touchInBox(skeleton, event)) return;
    // Taps are locked before the bubble bursts, so a second tap cannot start another game
    // meanwhile.
    if (building->isBad()) {
        _canClick = false;
        goMinniGame(building);
        return;
    }
    const int state = building->getGoodStateId();
    if (state > 0) Common::sound.play(numbered("P000:build%02d", building->getBuildingId()).c_str());
    const std::string idle = numbered("aniS%didle", state);
    // A good building answers a tap when it is idling. While "aniS2tap" still runs, another tap
    // does not restart it; the queued idle makes it ready again.
    if (skeleton->getAnimationName(0) == idle) {
        onBuildingClickSpecial(building);
        skeleton->playAnimation(numbered("aniS%dtap", state), false, 0);
        skeleton->addAnimation(idle, true, 0);
    }
}

void P000::onModelClick(Node* node, RZTouchEvent* event) {
    if (!_canClick) return;
    auto* model = dynamic_cast<Model*>(node);
    Building* building = buildingOf(node);
    if (!model || !building || !touchInBox(model->getSkeleton(), event)) return;
    _canClick = false;
    goMinniGame(building);
}

// Bursts the building's own bubble if it has one, otherwise its customer's. The game is not opened
// here but in launchGame, which the bubble callbacks call.
void P000::goMinniGame(Building* building) {
    if (ThoughtBubble* bubble = building->getBubble()) {
        bubble->toExplode();
    } else if (Model* model = building->getModel()) {
        if (ThoughtBubble* bubble = model->getBubble()) bubble->toExplode();
    }
}

void P000::onModelBubbleClick(Node* node, void*) {
    launchGame(buildingOf(node));
}

void P000::onBuildingBubbleClick(Node* node, void*) {
    Common::sound.play("Common:button2");
    launchGame(buildingOf(node));
}

void P000::launchGame(Building* building) {
    // By number through today's list: a game finished meanwhile is gone from it (and freed).
    GameManager* manager = GameManager::getInstance();
    Game* game = building ? manager->getGameByGameNunber(building->getGameId()) : nullptr;
    // The game must still belong to this building and the building must still need repair.
    // Otherwise taps, locked by the first click, are given back.
    if (!game || game->getBuilding() != building || building->isRepaired()) {
        _canClick = true;
        return;
    }
    _canClick = false;
    unscheduleUpdate();
    manager->setJumpType(kJumpIntoGame);
    // A change already under way counts as leaving too, so the map stays locked for it.
    if (Loading::gotoScene(game->getGameNumber(), nullptr) || Loading::s_isLoading) return;
    // A number without a screen in this build (or a change refused): the map takes taps again
    // rather than waiting for a change that never comes.
    engine::logPrint(engine::LogPriority::Warn, "P000", "game %d could not be opened; the map stays",
                     game->getGameNumber());
    _canClick = true;
    scheduleUpdate();
}

// Shows a customer's bubble while the customer is inside _bubbleZone and hides it outside.
// Buildings without a customer, and customers not on the map, are passed over.
void P000::checkBubbles() {
    const Size factors(1.f, 1.f);
    for (Game* game : GameManager::getInstance()->getGameList()) {
        Building* building = game ? game->getBuilding() : nullptr;
        Model* model = building ? building->getModel() : nullptr;
        ThoughtBubble* bubble = model ? model->getBubble() : nullptr;
        if (!bubble || !model->getParent()) continue;
        const bool inside = GameUtils::isNodeInsideOtherNode(model, _bubbleZone, factors);
        // Acts when the bubble's state disagrees with the position, so repeated calls do not
        // restart a bubble that is already right.
        if (inside && !bubble->isShow())
            bubble->show();
        else if (!inside && bubble->isShow())
            bubble->hide();
    }
}
