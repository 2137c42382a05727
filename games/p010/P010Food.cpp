/*
 * Runs the food play of the icebox: in _iceboxStep 2 foods are dragged from the floor into the
 * basket, in step 5 from the basket onto shelf places. initFoods has to come first, as it picks
 * the templates, lays out the floor copies and collects the shelf places. A food moves from
 * _floorFoods to _basketFoods when dropped in, and leaves _basketFoods once it claims a shelf
 * place. popOneFood refills the basket and offers its front food, and runs again after a shelf
 * landing. Tags carry the state: 0 is a free place or uncounted food, 1 a taken place or shelved
 * food.
 */
#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/bubble/TipArrowSprite.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p010/P010.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
constexpr int kFloorFoods = 9;
constexpr int kShelfGoal = 10;
constexpr int kBasketRefill = 5;
// A food lands on a shelf place within this squared distance of it (100 points).
constexpr float kShelfReach2 = 10000.f;

// Goes through world space because node and space may have different parents. With unscaled,
// unrotated parents, a node at (10, 5) in a parent at (100, 50) is at world (110, 55), which is
// (80, 50) inside a space at (30, 5). A missing node, space or parent gives Vec2::ZERO.
Vec2 positionIn(Node* node, Node* space) {
    if (!node || !space || !node->getParent()) return Vec2::ZERO;
    return space->convertToNodeSpace(node->getParent()->convertToWorldSpace(node->getPosition()));
}

RZBase* base(Node* node) {
    return RZBase::convertToRZBase(node);
}
}  // namespace

// Touch handlers are registered on the template foods before they are cloned; the floor copies get
// no registration of their own here. Without the "food" or "food_point" node nothing is set up,
// not even the shelf places.
void P010::initFoods() {
    Node* foods = _iceboxLayout->getSubNode("food");
    Node* floor = _iceboxLayout->getSubNode("food_point");
    if (!foods || !floor) return;
    std::vector<Node*> list;
    for (Node* child : foods->getChildren()) {
        RZBase* food = base(child);
        if (!food) continue;
        food->setClickAble(true);
        food->noClickMoveEffect();
        food->setOnTouchAble([this](Node* n, RZTouchEvent* e) { return onFoodTouchAble(n, e); });
        food->setOnWillMoveTo([this](Node* n, RZTouchEvent* e) { return onFoodWillMoveTo(n, e); });
        food->setOnTouchEnded([this](Node* n, RZTouchEvent* e) { onFoodTouchEnded(n, e); });
        food->saveCurrentRotation();
        child->setTag(0);
        list.push_back(child);
    }
    // Shuffles by swapping each entry with a random one at or before it, so that cutting the list
    // to nine afterwards keeps a random choice of foods.
    for (size_t i = 1; i < list.size(); ++i)
        std::swap(list[i], list[static_cast<size_t>(RZUtils::randomInt(static_cast<int>(i) + 1))]);
    if (list.size() > static_cast<size_t>(kFloorFoods)) list.resize(kFloorFoods);
    // The chosen templates outlive the floor step: popOneFood clones them again whenever the
    // basket runs low.
    _foodTemplates = list;
    for (int i = 1; i <= static_cast<int>(_foodTemplates.size()); ++i) {
        Node* templ = _foodTemplates[static_cast<size_t>(i - 1)];
        RZBase* copy = base(templ)->cloneToNode(floor, templ->getLocalZOrder(), true, true);
        if (!copy) continue;
        Node* node = copy->nodeInstance();
        char name[16];
        std::snprintf(name, sizeof name, "%02d", i);
        // Places are named by two digits counted from 1, so the first template goes to "01" and
        // the ninth to "09". A copy without a matching place keeps the position it was cloned
        // with.
        if (Node* place = _iceboxLayout->getSubNodeIn(floor, name)) node->setPosition(place->getPosition());
        node->setRotation(static_cast<float>(RZUtils::randomInt(180) - 90));
        node->setLocalZOrder(10);
        node->setVisible(true);
        node->setTag(0);
        // Has to follow the position, rotation and z-order set above: a food that misses the
        // basket goes back to these saved values.
        copy->saveCurrentProperties();
        _floorFoods.push_back(node);
    }
    if (Node* places = _iceboxLayout->getSubNode("shelf_food_piont"))
        for (Node* place : places->getChildren()) {
            // Tag 0 means the place is free. getCollideShelfFoodPoint sets it to 1, and picking
            // the food up again sets it back.
            place->setTag(0);
            _shelfPlaces.push_back(place);
        }
    if (RZSprite* placeholder = _iceboxLayout->getSubSprite("foodTipArrow")) {
        Node* parent = placeholder->getParent();
        _foodTipArrow = TipArrowSprite::create(placeholder);
        if (_foodTipArrow && parent) {
            _foodTipArrow->updateRotation(30.f);
            _foodTipArrow->correctArrowRotation(-30.f);
            _foodTipArrow->resetMoveDistance(300.f);
            parent->addChild(_foodTipArrow, 200);
        }
    }
}

// Accepts a drag only in step 2 for foods still on the floor, or in step 5. On success the food is
// scaled up, straightened, raised and sent to the touch point, and the tips stop until
// onFoodTouchEnded starts them again.
bool P010::onFoodTouchAble(Node* node, RZTouchEvent* event) {
    if (_subScene != kIcebox) return false;
    RZBase* food = base(node);
    if (_iceboxStep == 2) {
        // Foods already in the basket have left _floorFoods, so they can't be dragged during step
        // 2.
        if (std::find(_floorFoods.begin(), _floorFoods.end(), node) == _floorFoods.end()) return false;
        Common::sound.play("Common:touch");
        if (_arrowTip) _arrowTip->playTipAni(0, true, 0.f, 3.f, 1.f);
    } else if (_iceboxStep == 5) {
        // Tag 1 means the food stands on a shelf. Its place, kept in the user data, is freed at
        // once, so the food can go back to the same place or another one can take it.
        if (node->getTag() == 1) {
            if (auto* place = static_cast<Node*>(node->getUserData())) place->setTag(0);
            node->setUserData(nullptr);
        }
        // While dragged in step 5, a copy high in _iceboxLayout follows the food and is seen in
        // its stead, as the food itself is hidden. The user object keeps the copy so that
        // removeFoodCopy can find it.
        RZBase* copy = food->cloneToNode(_iceboxLayout, 300, false, true);
        if (copy) {
            copy->followNode(node, Vec2::ZERO, true, true);
            node->setUserObject(copy->nodeInstance());
        }
        node->setVisible(false);
        Common::sound.play("Common:touch");
    } else {
        return false;
    }
    // Computed from the saved scale, not the current one, so repeated pick-ups don't add up. A
    // saved scale of 1 gives 1.05, and onFoodTouchEnded puts the saved scale back.
    node->setScale(food->getSavedScale() * 1.05f);
    hideFoodTip();
    node->setLocalZOrder(100);
    node->runAction(engine::RotateTo::create(0.1f, 0.f));
    Interaction::move(node, 2, event->point, 0.f, 0.f, Vec2::ZERO, 1.f, nullptr, nullptr);
    return true;
}

bool P010::onFoodWillMoveTo(Node*, RZTouchEvent*) {
    return true;
}

// Step 2 tests the drop against the basket, step 5 hands the food to foodOntoShelf. A node that
// isn't an RZSprite gets neither, but the tip is restarted in all cases.
void P010::onFoodTouchEnded(Node* node, RZTouchEvent*) {
    auto* food = dynamic_cast<RZSprite*>(node);
    if (food && _iceboxStep == 2) {
        if (_arrowTip) _arrowTip->stopTipAni();
        food->setScale(food->getSavedScale());
        if (_basketCon && GameUtils::isNodeInsideOtherNode(food, _basketCon, engine::Size(1.f, 1.f))) {
            foodIntoBasket(food);
        } else {
            Common::sound.play("Common:return");
            food->runAction(engine::RotateTo::create(0.2f, food->getSavedRotation()));
            // The z-order is restored only on arrival, so the food stays in front of the others on
            // its way back.
            Interaction::move(food, 0, food->getSavedPosition(), 0.f, 0.f, Vec2::ZERO, 1.f, nullptr,
                              CallFunc::create([food] { food->restoreSavedZOrder(); }));
        }
    } else if (food && _iceboxStep == 5) {
        // Blocks a new touch while the food is moving. foodOntoShelf enables it again when it
        // lands or returns, but not when it is thrown away.
        food->setEnabled(false, true);
        food->setScale(food->getSavedScale());
        foodOntoShelf(food);
    }
    showFoodTip();
}

// The lists change before the move starts, so the tip that onFoodTouchEnded restarts right
// afterwards can't pick this food. New foods go to the front, which makes the last one dropped in
// the first one offered in step 5.
void P010::foodIntoBasket(RZSprite* food) {
    _floorFoods.erase(std::remove(_floorFoods.begin(), _floorFoods.end(), food), _floorFoods.end());
    _basketFoods.insert(_basketFoods.begin(), food);
    food->setEnabled(false, true);
    // The path has two legs: first to _point00, converted into the food's present parent, then to
    // _point01. In between the food changes to the parent and z-order of _point01, so the second
    // target needs no conversion.
    const Vec2 mouth = positionIn(_point00, food->getParent());
    Interaction::move(food, 3, mouth, 0.f, 0.f, Vec2::ZERO, 1.f, nullptr, CallFunc::create([this, food] {
                          if (!_point01) return;
                          GameUtils::layerChange(food, _point01->getParent(), 0.f);
                          food->setLocalZOrder(_point01->getLocalZOrder());
                          Common::sound.play("P010:012");
                          Interaction::move(
                              food, 3, _point01->getPosition(), 0.f, 0.f, Vec2::ZERO, 1.f, nullptr,
                              CallFunc::create([this, food] {
                                  food->saveCurrentProperties();
                                  // An empty _floorFoods means that no food is left to collect:
                                  // the basket then waits a second, slides 850 points to the right
                                  // of its saved position, and nextStep runs at the end of that
                                  // move.
                                  if (!_floorFoods.empty()) {
                                      playSmallStepParticle1(_basket, Vec2(-80.f, -20.f), false);
                                      return;
                                  }
                                  playStepParticle(_iceboxLayout, Vec2::ZERO);
                                  _basket->runAction(Sequence::create(
                                      DelayTime::create(1.f),
                                      CallFunc::create([] { Common::sound.play("Common:move"); }), nullptr));
                                  Interaction::moveDelayWithEndFunc(
                                      _basket, 1, _basket->getSavedPosition() + Vec2(850.f, 0.f), 1.f,
                                      CallFunc::create([this] { nextStep(); }));
                              }));
                      }));
}

// Takes the follower out of the scene before the user object is cleared, since that is how it is
// found. A food without a copy passes through unharmed, because the cast then gives null.
void P010::removeFoodCopy(Node* food) {
    if (Node* copy = dynamic_cast<Node*>(food->getUserObject())) copy->removeFromParent();
    food->setUserObject(nullptr);
}

// Three outcomes: a place in reach takes the food, a food that was on a shelf before falls away,
// and a basket food returns to its saved position.
void P010::foodOntoShelf(RZSprite* food) {
    Node* place = getCollideShelfFoodPoint(food);
    if (place) {
        food->setUserData(place);
        // Must happen before popOneFood runs in the callback below, which offers the front of this
        // list. For a food moved from one place to another the erase finds nothing.
        _basketFoods.erase(std::remove(_basketFoods.begin(), _basketFoods.end(), food), _basketFoods.end());
        if (_offeredFood == food) _offeredFood = nullptr;
        Common::sound.play("P010:014");
        Interaction::move(food, 3, positionIn(place, food->getParent()), 0.f, 0.f, Vec2::ZERO, 1.f, nullptr,
                          CallFunc::create([this, food, place] {
                              // The real food is shown before its copy goes, so there is no gap on
                              // screen.
                              food->setVisible(true);
                              removeFoodCopy(food);
                              GameUtils::layerChange(food, place->getParent(), 0.f);
                              food->setLocalZOrder(10);
                              popOneFood();
                              playSmallStepParticle2(food, Vec2::ZERO);
                              food->setEnabled(true, true);
                              // Counts a food only on its first landing. Moving it to another
                              // place later leaves tag 1 and the count as they are, and the button
                              // appears when the count reaches exactly 10.
                              if (food->getTag() == 0) {
                                  ++_shelfCount;
                                  food->setTag(1);
                                  if (_shelfCount == kShelfGoal) showNextButton();
                              }
                          }));
        return;
    }
    if (food->getTag() != 0) {
        // A food taken off the shelf and dropped nowhere is thrown away.
        Common::sound.play("P009:020");
        food->runAction(
            Sequence::create(engine::EaseSineIn::create(engine::MoveBy::create(0.5f, Vec2(0.f, -800.f))),
                             CallFunc::create([this, food] {
                                 // With a full shelf popOneFood offers nothing and clears
                                 // _offeredFood. Throwing a food away has freed a place, so
                                 // offering has to be started again here.
                                 if (!_offeredFood) popOneFood();
                                 removeFoodCopy(food);
                                 food->removeFromParent();
                             }),
                             nullptr));
        return;
    }
    Common::sound.play("Common:return");
    // The saved position is the one popOneFood stored when the food arrived at _point02.
    Interaction::move(food, 0, food->getSavedPosition(), 0.f, 0.f, Vec2::ZERO, 1.f, nullptr,
                      CallFunc::create([this, food] {
                          food->setEnabled(true, true);
                          food->restoreSavedZOrder();
                          food->setVisible(true);
                          removeFoodCopy(food);
                      }));
}

// Finds the nearest free place and also claims it by setting its tag, so call it only when the
// food will really go there. Claiming before the move begins keeps a second food from taking the
// same place.
engine::Node* P010::getCollideShelfFoodPoint(Node* food) {
    Node* best = nullptr;
    float bestDistance = kShelfReach2;
    for (Node* place : _shelfPlaces) {
        if (place->getTag() != 0) continue;
        const float d = positionIn(place, food->getParent()).distanceSquared(food->getPosition());
        // The limit is strict: a place 60 and 80 points away has squared distance 10000 and is
        // refused, while 60 and 79 gives 9841 and is accepted. Later places must be nearer still
        // to replace it.
        if (d < bestDistance) {
            bestDistance = d;
            best = place;
        }
    }
    if (best) best->setTag(1);
    return best;
}

// Also true when there are no shelf places at all, in which case no food is offered.
bool P010::noShelfFoodPoint() const {
    for (Node* place : _shelfPlaces)
        if (place->getTag() == 0) return false;
    return true;
}

// Tops up the basket if it holds fewer than five foods, then brings the front one to _point02.
// _offeredFood stays null when the shelf is full or the basket empty, and other methods read it
// that way.
void P010::popOneFood() {
    if (!_point01 || !_point02) return;
    const size_t count = _basketFoods.size();
    if (count < static_cast<size_t>(kBasketRefill) && !_foodTemplates.empty()) {
        for (int i = 0; i < kBasketRefill; ++i) {
            Node* templ = _foodTemplates[static_cast<size_t>(
                RZUtils::randomInt(static_cast<int>(_foodTemplates.size())))];
            // count is the size before refilling, so all new copies of one refill follow the same
            // case: the z-order of _point01 for an empty basket, otherwise one below the front
            // food.
            const int z =
                count == 0 ? _point01->getLocalZOrder() : _basketFoods.front()->getLocalZOrder() - 1;
            RZBase* copy = base(templ)->cloneToNode(_point01->getParent(), z, true, true);
            if (!copy) continue;
            Node* node = copy->nodeInstance();
            node->setPosition(_point01->getPosition());
            node->setVisible(true);
            node->setTag(0);
            copy->saveCurrentProperties();
            copy->setEnabled(false, true);
            // New copies go in behind the foods already there. With 3 old foods each copy is
            // inserted at index 3, leaving the old ones first in a basket of 8; with none, each
            // goes to the front.
            _basketFoods.insert(
                _basketFoods.begin() + static_cast<long>(std::min(count, _basketFoods.size())), node);
        }
    }
    if (noShelfFoodPoint() || _basketFoods.empty()) {
        _offeredFood = nullptr;
        return;
    }
    Node* offered = _basketFoods.front();
    _offeredFood = offered;
    offered->setTag(0);
    offered->runAction(engine::RotateTo::create(0.3f, 0.f));
    Interaction::move(offered, 3, _point02->getPosition(), 0.f, 0.f, Vec2::ZERO, 1.f, nullptr,
                      CallFunc::create([this, offered] {
                          if (RZBase* food = base(offered)) {
                              // Saved on arrival, before touches are enabled, so that a failed
                              // drag returns the food to _point02 and not to _point01.
                              food->saveCurrentPosition();
                              food->setEnabled(true, true);
                          }
                          showFoodTip();
                      }));
}

// The end callback calls this method again, so tips repeat until a step or list condition fails.
// Step 2 picks a random floor food each time, step 5 points at the front basket food.
void P010::showFoodTip() {
    if (_iceboxStep == 2 && !_floorFoods.empty()) {
        Node* food =
            _floorFoods[static_cast<size_t>(RZUtils::randomInt(static_cast<int>(_floorFoods.size())))];
        Interaction::tip(food, 0, 3.f, 0, false, 5.f, 1.f, nullptr,
                         CallFunc::create([this] { showFoodTip(); }));
    } else if (_iceboxStep == 5 && !_basketFoods.empty() && !noShelfFoodPoint()) {
        if (_foodTipArrow) _foodTipArrow->playTipAniDelay(2, 3.f);
        Interaction::tip(_basketFoods.front(), 0, 3.f, 0, false, 5.f, 1.f, nullptr,
                         CallFunc::create([this] { showFoodTip(); }));
    }
}

void P010::hideFoodTip() {
    if (_iceboxStep == 2) {
        for (Node* food : _floorFoods) Interaction::stopTip(food);
        // Foods pass from the floor list to the basket list during step 2, so both are cleared of
        // tips.
        for (Node* food : _basketFoods) Interaction::stopTip(food);
    } else if (_iceboxStep == 5) {
        if (_foodTipArrow) _foodTipArrow->stopTipAni();
        for (Node* food : _basketFoods) Interaction::stopTip(food);
    }
}
