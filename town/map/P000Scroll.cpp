/*
 * Scrolls the town by moving the layout's x between two limits, through finger drags, a glide
 * after release and scripted pans to a building. The touch callbacks shift the layout and keep
 * _touching current; sceneMove samples the speed while it is set and otherwise turns the last
 * speed into a decaying glide. The far and front layers follow from the layout's x alone.
 * initSceneControl has to run first, since the rest reads the limits, markers and layers it fills
 * in.
 */
#include <cmath>

#include "core/day/Building.h"
#include "core/day/GameManager.h"
#include "core/helpers/GameUtils.h"
#include "engine/actions/Actions.h"
#include "engine/director/Director.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "town/map/P000.h"

using namespace engine;

namespace {
// The glide's friction and spring are per frame at the game's frame rate; a frame that reports no
// time counts as one of those.
constexpr float kFrameTime = 1.f / 60.f;
const float kCloudSeconds[4] = {5000.f, 380.f, 180.f, 70.f};

float frameTime(float dt) {
    // NaN fails the comparison and infinity fails isfinite, so sceneMove can divide by the result.
    return dt > 0.f && std::isfinite(dt) ? dt : kFrameTime;
}
}  // namespace

void P000::initSceneControl() {
    const float w = Director::getInstance()->getVisibleSize().width;
    const Vec2 places[kMarkerCount] = {Vec2(w / 2, 160), Vec2(w / 2 - 200, 160), Vec2(w / 2 + 200, 160),
                                       Vec2(-w, 160),    Vec2(2 * w, 160),       Vec2(0, 0)};
    for (int i = 0; i < kMarkerCount; ++i) {
        _markers[i] = RZSprite::create("dotGray.png", true);
        if (!_markers[i]) _markers[i] = RZSprite::create();
        _markers[i]->setPosition(places[i]);
        _markers[i]->setVisible(false);
        _mapRoot->addChild(_markers[i], 500);
    }
    // The layout's x is 0 at the town's left end and negative further right. With a view 1000 wide
    // and a town 3000 wide, the limits would be -2000 and 0, and the soft limits -1930 and -70.
    _leftLimit = static_cast<int>(w - kTownWidth);
    _rightLimit = 0;
    _softLeftLimit = _leftLimit + 70;
    _softRightLimit = -70;

    _dragLayer = RZLayer::create();
    _dragLayer->setContentSize(Size(kTownWidth, kTownHeight));
    _dragLayer->setPosition(Vec2::ZERO);
    _dragLayer->setTouchSwallowsTouches(false);
    _dragLayer->noClickMoveEffect();
    _dragLayer->setOnTouchAble([this](Node* n, RZTouchEvent* e) { return onSceneTouchAble(n, e); });
    _dragLayer->setOnWillMoveTo([this](Node* n, RZTouchEvent* e) { return onSceneWillMoveTo(n, e); });
    _dragLayer->setOnTouchEnded([this](Node* n, RZTouchEvent* e) { onSceneTouchEnded(n, e); });
    _dragLayer->setOnTouchCancelled([this](Node* n, RZTouchEvent* e) { onSceneTouchCancelled(n, e); });
    _sceneLayout->addChild(_dragLayer, 800);

    if (Node* background = _sceneLayout->getSubNode("bgLayer")) {
        GameUtils::layerChange(background, _mapRoot, 0.f);
        background->setLocalZOrder(0);
        background->setPosition(Vec2::ZERO);
    }
    _sun = _sceneLayout->getSubNode("sun");
    _far1 = _sceneLayout->getSubNode("bg_01");
    _far2 = _sceneLayout->getSubNode("bg_02");
    _far3 = _sceneLayout->getSubNode("bg_03");
    _front = _sceneLayout->getSubNode("bgLayer_F");
    // updateParallax takes the layer's travel from this width.
    if (_front) _front->setContentSize(Size(3000.f, 768.f));

    for (int i = 0; i < 4; ++i) {
        auto* cloud = dynamic_cast<RZSprite*>(_sceneLayout->getSubNode("cloud_0" + std::to_string(i + 1)));
        if (!cloud) continue;
        cloud->saveCurrentPosition();
        const Vec2 home = cloud->getPosition();
        // Going home to a fixed point, not by a reverse offset, keeps rounding from building up
        // over the loops.
        cloud->runAction(RepeatForever::create(Sequence::create(
            MoveBy::create(kCloudSeconds[i], Vec2(-1900, 0)), MoveTo::create(0.f, home), nullptr)));
    }
}

bool P000::onSceneTouchAble(Node*, RZTouchEvent*) {
    // _busy is held during smoothieShow and _windmillHeld while a hand is on the windmill. A
    // refused touch leaves _touching alone, so a glide goes on.
    if (!_canClick || _busy || _windmillHeld) return false;
    _touching = true;
    return true;
}

bool P000::onSceneWillMoveTo(Node*, RZTouchEvent* event) {
    if (!_sceneLayout || _windmillHeld) return false;
    const float delta = event->stepOffset.x;
    const float layoutX = _sceneLayout->getPositionX();
    const float x = layoutX + delta;
    // A step that would cross a hard limit is dropped whole.
    if (x > _rightLimit || x < _leftLimit) return false;
    if (x >= _softRightLimit && delta >= 0) {
        // In the soft zone an outward drag moves by a shrinking amount instead of the finger's
        // step: 5 units right at the soft limit, 1 unit when x is 40 past it. Dragging back inward
        // takes the full step.
        setLayoutX(std::min<float>(layoutX + 50.f / ((x - _softRightLimit) + 10.f), _rightLimit));
    } else if (x <= _softLeftLimit && delta <= 0) {
        setLayoutX(std::max<float>(layoutX - 50.f / ((_softLeftLimit + 10.f) - x), _leftLimit));
    } else {
        setLayoutX(x);
    }
    return false;
}

void P000::onSceneTouchEnded(Node*, RZTouchEvent*) {
    _touching = false;
}

void P000::onSceneTouchCancelled(Node*, RZTouchEvent*) {
    _touching = false;
}

void P000::sceneMove(float dt) {
    if (!_sceneLayout) return;
    const float step = frameTime(dt);
    const float layoutX = _sceneLayout->getPositionX();
    if (_touching) {
        _previousSpeed = _speed;
        _speed = (layoutX - _lastX) / step;
        _lastX = layoutX;
        return;
    }
    // A finger often rests for a frame before it lifts. A release at under 10 units a second falls
    // back to the sample before it, which is then cleared so that it counts once.
    if (std::fabs(_speed) < 10.f) {
        _speed = std::fabs(_previousSpeed) >= 10.f ? _previousSpeed : 0.f;
        _previousSpeed = 0.f;
    }
    // Friction takes a tenth of the speed per frame: 600 falls to 540. The spring adds 0.4 for
    // each unit past a soft limit, so 30 units past the right one it pulls by -12.
    const double friction = -0.1 * static_cast<double>(_speed);
    double spring = 0.0;
    if (layoutX < _softLeftLimit)
        spring = (_softLeftLimit - layoutX) * 0.4;
    else if (layoutX > _softRightLimit)
        spring = (_softRightLimit - layoutX) * 0.4;
    _speed = static_cast<float>(_speed + friction + spring);
    float x = layoutX + _speed * step;
    if (x > _rightLimit) {
        x = static_cast<float>(_rightLimit);
        _speed = 0.f;
    } else if (x < _leftLimit) {
        x = static_cast<float>(_leftLimit);
        _speed = 0.f;
    }
    // This is the position before the step, so a touch landing mid-glide begins with a sample that
    // includes the glide's last step.
    _lastX = layoutX;
    _sceneLayout->setPosition(Vec2(x, _sceneLayout->getPositionY()));
}

void P000::updateParallax() {
    if (!_sceneLayout) return;
    const float w = Director::getInstance()->getVisibleSize().width;
    const float span = kTownWidth - w;
    // 0 at the left end of the town, 1 at the right. A view as wide as the town gives 0 instead of
    // a division by zero.
    const float r = span > 0.f ? std::fabs(_sceneLayout->getPositionX()) / span : 0.f;
    for (Node* far : {_sun, _far1, _far2, _far3})
        if (far) far->setPositionX(-r * (far->getContentSize().width - kBackWidth));
    if (_front) _front->setPositionX(r * (_front->getContentSize().width - kBackWidth));
}

Vec2 P000::getBuidlingPos(int buildingId) const {
    Building* building = GameManager::getInstance()->getBuildingById(buildingId);
    RZSkeletonAnimation* skeleton = building ? building->getBuild() : nullptr;
    if (!skeleton)
        skeleton = layoutSkeleton(buildingId < 10 ? "building_0" + std::to_string(buildingId)
                                                  : "building_" + std::to_string(buildingId));
    const float centre = _markers[kCentre] ? _markers[kCentre]->getPositionX() : 0.f;
    // Brings the building to the centre marker: a marker at 500 and a building at 1800 give -1300.
    // A target beyond a limit is put 20 units inside it.
    float x = centre - (skeleton ? skeleton->getPositionX() : 0.f);
    if (x < _leftLimit) x = _leftLimit + 20.f;
    if (x > _rightLimit) x = _rightLimit - 20.f;
    return Vec2(x, 0.f);
}

void P000::sceneMoveToBuilding(int buildingId, int type, bool restore) {
    if (!_sceneLayout) return;
    const Vec2 target = getBuidlingPos(buildingId);
    const float speed = type == 0 ? 400.f : type == 1 ? 800.f : 3200.f;
    const float duration = std::fabs(target.x - _sceneLayout->getPositionX()) / speed;
    _sceneLayout->runAction(Sequence::create(EaseQuadraticActionOut::create(MoveTo::create(duration, target)),
                                             CallFunc::create([this, restore] {
                                                 _voicesOff = false;
                                                 // Keeps the next speed sample from counting the pan
                                                 // as finger movement.
                                                 _lastX = _sceneLayout->getPositionX();
                                                 if (restore) {
                                                     _canClick = true;
                                                     buttonInScreen();
                                                 }
                                             }),
                                             nullptr));
    if (type == 0)
        _sceneLayout->runAction(Sequence::create(DelayTime::create(std::max(0.f, duration - 1.f)),
                                                 CallFunc::create([this] {
                                                     _scrollEnabled = true;
                                                     _walkEnabled = true;
                                                 }),
                                                 nullptr));
}
