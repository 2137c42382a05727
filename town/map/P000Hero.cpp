/*
 * Moves the hero over the map as it scrolls, takes him to the clothes scene and lets the nearest
 * customer ask for help. vimsyMove works out a target from the markers and the layout's position,
 * then walks there with a small state machine kept in _walkState and _vimsyRunning. Clicks on the
 * hero or his clothes bubble are refused while he runs. checkGameEvent joins the bubble check to
 * the help check, which works on distances between the hero and the customers of the day's games.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/characters/Model.h"
#include "core/day/Building.h"
#include "core/day/Game.h"
#include "core/day/GameManager.h"
#include "core/helpers/GameUtils.h"
#include "core/helpers/ParticleSystemQuadEx.h"
#include "core/scenes/Loading.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/events/Touch.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "town/map/P000.h"
#include "town/phone/HelpSound.h"

using namespace engine;

namespace {

constexpr int kJumpToCloth = 7;
constexpr GameNumber kClothScene = 14;
constexpr int kHeroPriority = 1;
// Starting needs a gap of 85 but stopping waits until it is under 10, so a standing hero does not
// twitch at each small scroll.
constexpr float kStartGap = 85.f;
constexpr float kStopGap = 10.f;
constexpr float kFullSpeedGap = 350.f;
// The square of 400, compared with squared distances to spare the root.
constexpr float kHelpRadiusSquared = 160000.f;

}  // namespace

// The map's customers speak with the phone's voices: one table of keys for both.
void P000::playHelpSound(int character, int buildingId) {
    HelpSound::play(character, buildingId);
}

void P000::stopHelpSound(int character, int buildingId) {
    HelpSound::stop(character, buildingId);
}

bool P000::helpSoundIsPlaying(int character, int buildingId) {
    return HelpSound::isPlaying(character, buildingId);
}

// Converts through world space on each call, because the result changes when the layout moves
// against the marker. A missing marker or layout gives 0.
float P000::markerXInLayout(int marker) const {
    Node* node = getMarker(marker);
    if (!node || !_sceneLayout) return 0.f;
    return _sceneLayout->convertToNodeSpace(node->getParent()->convertToWorldSpace(node->getPosition())).x;
}

void P000::initVimsy() {
    _vimsy = GameManager::getInstance()->getVimsy();
    if (!_vimsy) return;
    // The hero belongs to the manager and outlives the map, so he is detached from any former
    // parent before being added here.
    _vimsy->removeFromParentAndCleanup(false);
    _vimsy->setScale(0.8f);
    Node* layer = _sceneLayout->getSubNode("vimsyLayer");
    _vimsy->setTouchPriority(kHeroPriority);
    _vimsy->setTouchSwallowsTouches(false);
    _vimsy->noClickMoveEffect();
    _vimsy->setOnClick([this](Node* node, RZTouchEvent* event) { onVimsyClick(node, event); });
    _sceneLayout->addChild(_vimsy, layer ? layer->getLocalZOrder() : 0);
    _vimsy->loadClothes();
    _vimsy->playSkeletonAniIdle();
    if (_newDayPresentation) _vimsy->setPositionX(100.f);
    // Must run before ordinaryArrival, which resets the id to -1.
    const int sticker = GameManager::getInstance()->getNewPasterId();
    if (sticker != -1) _vimsy->showPaster(sticker);
    if (RZSprite* bubble = _vimsy->getClothBubble()) {
        bubble->noClickMoveEffect();
        bubble->setOnClick([this](Node* node, RZTouchEvent* event) { onVimsyClothBubbleClick(node, event); });
    }
}

void P000::vimsyMove(float dt) {
    if (!_vimsy || !_sceneLayout) return;
    const float layoutX = _sceneLayout->getPositionX();
    const float heroX = _vimsy->getPositionX();
    const float bandLeft = markerXInLayout(kBandLeft);
    const float bandRight = markerXInLayout(kBandRight);
    float target = heroX;
    // Within 10 of a scroll limit the hero heads for the band's edge on that side, even if he is
    // already in the band. Elsewhere he moves when he is outside the band, towards its nearer
    // edge.
    if (layoutX > _softRightLimit - 10)
        target = bandLeft;
    else if (layoutX < _softLeftLimit + 10)
        target = bandRight;
    else if (heroX < bandLeft)
        target = bandLeft;
    else if (heroX > bandRight)
        target = bandRight;

    // A hero left far behind is first placed at the far marker, and walks from there: with the far
    // left at 200, a hero at 50 jumps to 200. The gap below is measured from this new place.
    float x = heroX;
    const float farLeft = markerXInLayout(kFarLeft);
    const float farRight = markerXInLayout(kFarRight);
    if (x < farLeft)
        x = farLeft;
    else if (x > farRight)
        x = farRight;
    if (x != heroX) _vimsy->setPositionX(x);

    const float d = target - x;
    const float g = std::fabs(d);
    float step = 0.f;
    // 0 stands, 1 runs at a speed that depends on the gap, 2 runs at full speed. A call that
    // changes state takes no step; the movement begins with the next one.
    switch (_walkState) {
        case 0:
            if (g >= kStartGap) {
                _vimsyRunning = true;
                _walkState = 1;
                _vimsy->stopAllActions();
                _vimsy->playSkeletonAniRun();
            } else {
                _vimsyRunning = false;
            }
            break;
        case 1:
            _vimsy->playSkeletonAniRun();
            if (g < kStopGap) {
                // _vimsyRunning stays true until the next call finds him standing in state 0, so
                // the running sound ends one call later.
                _walkState = 0;
                _vimsy->playSkeletonAniIdle();
            } else if (g < kFullSpeedGap) {
                // The speed falls with the gap: 175 left gives 175 / 350 * 250 + 100 = 225 a
                // second. At 350 the formula gives 350, the same as state 2, so there is no jump
                // between them.
                step = (g / kFullSpeedGap * 250.f + 100.f) * dt;
            } else {
                _walkState = 2;
            }
            break;
        case 2:
            _vimsy->playSkeletonAniRun();
            if (g < kFullSpeedGap)
                _walkState = 1;
            else
                step = kFullSpeedGap * dt;
            break;
        default:
            break;
    }
    if (step > 0.f) {
        if (d > 0) {
            _vimsy->setTowards(Model::kMirrored);
            _vimsy->setPositionX(x + step);
        } else if (d < 0) {
            _vimsy->setTowards(Model::kNatural);
            _vimsy->setPositionX(x - step);
        }
    }
    if (_vimsyRunning) {
        // Started again only when it has stopped, so the running sound is not cut short by each
        // call.
        if (!Common::sound.isPlaying("Common:run")) Common::sound.play("Common:run");
    } else {
        Common::sound.stop("Common:run");
    }
}

void P000::onVimsyClick(Node*, RZTouchEvent* event) {
    // The bubble's handler uses the same "vimsy" key, so one throttle covers both ways into the
    // clothes scene.
    if (!_canClick || !RZUtils::canClick("vimsy", 500) || _vimsyRunning || !_vimsy) return;
    RZSkeletonAnimation* skeleton = _vimsy->getSkeleton();
    if (!skeleton || !event || !event->touch) return;
    if (GameUtils::isClickInSkeleton(skeleton, skeleton->convertToNodeSpace(event->touch->getLocation()),
                                     "box"))
        toClothScene();
}

void P000::onVimsyClothBubbleClick(Node*, RZTouchEvent*) {
    if (!_canClick || !RZUtils::canClick("vimsy", 500) || _vimsyRunning) return;
    toClothScene();
}

void P000::toClothScene() {
    _canClick = false;
    if (!_vimsy) return;
    _vimsy->hideClothBubble();
    int groups[4] = {0, 1, 2, 3};
    // Shuffles the four groups so the first three are all different: an order of 2, 0, 3, 1 uses
    // vimsyIcon_3, vimsyIcon_1 and vimsyIcon_4.
    for (int i = 1; i < 4; ++i) std::swap(groups[i], groups[lrand48() % (i + 1)]);
    for (int n = 0; n < 3; ++n) {
        ParticleSystemQuadEx* burst =
            GameUtils::playParticle(_vimsy, "particles/vimsy.plist", Vec2(0, 80), true);
        Node* group = _sceneLayout->getSubNode("vimsyIcon_" + std::to_string(groups[n] + 1));
        char name[24];
        std::snprintf(name, sizeof name, "cloth_%02d", RZUtils::randomInt(9) + 1);
        auto* icon = group ? dynamic_cast<RZSprite*>(_sceneLayout->getSubNodeIn(group, name)) : nullptr;
        // A burst whose icon or texture is missing keeps the texture from its particle
        // description.
        if (burst && icon && icon->getTexture()) burst->setTexture(icon->getTexture());
    }
    _vimsy->playSkeletonAniHappy(true);
    // The scene changes after 1.5 seconds, leaving time for the bursts and the happy animation.
    // The update runs until then.
    runAction(Sequence::create(DelayTime::create(1.5f), CallFunc::create([this] {
                                   unscheduleUpdate();
                                   GameManager::getInstance()->setJumpType(kJumpToCloth);
                                   Loading::gotoScene(kClothScene, nullptr);
                               }),
                               nullptr));
}

void P000::checkHelpVoices() {
    if (!_vimsy) return;
    const std::vector<Game*>& games = GameManager::getInstance()->getGameList();
    Model* nearest = nullptr;
    float best = kHelpRadiusSquared;
    bool found = false;
    for (Game* game : games) {
        Building* building = game ? game->getBuilding() : nullptr;
        Model* model = building ? building->getModel() : nullptr;
        // Positions can be compared only between nodes with the same parent, so other customers
        // are passed over.
        if (!model || model->getParent() != _vimsy->getParent()) continue;
        const float d2 = model->getPosition().distanceSquared(_vimsy->getPosition());
        // The first customer may stand exactly at 400; after that a later one must be strictly
        // nearer, so a tie goes to the earlier game.
        if (d2 <= best && (!found || d2 < best)) {
            best = d2;
            nearest = model;
            found = true;
        }
    }
    if (!nearest || _voicesOff) return;
    for (Game* game : games) {
        Building* building = game ? game->getBuilding() : nullptr;
        if (!building || building->getModel() != nearest) continue;
        const int character = nearest->getModelNo();
        const int id = building->getBuildingId();
        // Characters 1, 3 and 5 each have one building with the ordinary help animation. Character
        // 1 at building 12 gets false, at building 4 true; character 2 gets false everywhere.
        const bool alternative =
            (character == 1 && id != 12) || (character == 3 && id != 7) || (character == 5 && id != 8);
        nearest->playSkeletonAniHelp(alternative);
    }
}

void P000::checkGameEvent() {
    checkBubbles();
    checkHelpVoices();
}
