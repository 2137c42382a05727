// P030: the phone room, its pendants and the slides between the room's views.

#include <cstdio>
#include <functional>
#include <string>

#include "core/day/GameManager.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "framework/buttons/RZButton.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "town/dressup/NodeLookup.h"
#include "town/dressup/P030.h"
#include "town/dressup/SmileyLevels.h"

using engine::Node;
using engine::Vec2;

namespace {
// Compared with a squared length, which spares the square root: an offset of (3, 1) gives 10 and
// starts a drag, (2, 2) gives 8 and does not.
constexpr float kDragThresholdSq = 10.f;
constexpr float kSlideSeconds = 0.5f;
// Action tags: one slide at a time per node, and the room's delayed steps.
constexpr int kTagSlide = 30301;
// These two steps belong to opposite directions, opening and closing the room, so each direction
// cancels the other's step before it starts.
constexpr int kTagLaterMachineIn = 30302;
constexpr int kTagLaterBookBack = 30303;
const char* const kSwings[] = {"aniPleftback", "aniPrightback"};

// Builds the layout's node names with a two-digit number: "icon" and 3 give "icon_03".
std::string numbered(const char* prefix, int number) {
    char name[40];
    std::snprintf(name, sizeof name, "%s_%02d", prefix, number);
    return name;
}

// Slides the node to the target, replacing a slide still running; `arrived` runs at the end.
void slide(Node* node, const Vec2& target, const std::function<void()>& arrived) {
    if (!node) return;
    // The callback is part of the stopped sequence, so a replaced slide never reports its arrival.
    node->stopActionByTag(kTagSlide);
    engine::FiniteTimeAction* move =
        engine::EaseQuadraticActionOut::create(engine::MoveTo::create(kSlideSeconds, target));
    engine::Action* action = arrived ? static_cast<engine::Action*>(engine::Sequence::create(
                                           move, engine::CallFunc::create(arrived), nullptr))
                                     : static_cast<engine::Action*>(move);
    // The tag goes on the outer action, so that stopping it takes the callback along with the
    // move.
    action->setTag(kTagSlide);
    node->runAction(action);
}
}  // namespace

// Reads the current positions as home, so it must run while the tools rest in their places and
// before moveButtons uses the results.
void P030::initOtherToolPos() {
    if (_backButton) {
        _backHome = _backButton->getPosition();
        _backAway = _backHome + Vec2(0.f, 400.f);
    }
    if (_camera) {
        _cameraHome = _camera->getPosition();
        _cameraAway = _cameraHome + Vec2(0.f, 500.f);
    }
    if (_random) {
        _randomHome = _random->getPosition();
        _randomAway = _randomHome - Vec2(0.f, 500.f);
    }
}

void P030::moveButtons(bool away) {
    auto go = [](Node* node, const Vec2& target) {
        if (node) Interaction::move(node, 3, target, 0.f, 0.f, Vec2::ZERO, 1.f, nullptr, nullptr);
    };
    go(_backButton, away ? _backAway : _backHome);
    go(_camera, away ? _cameraAway : _cameraHome);
    go(_random, away ? _randomAway : _randomHome);
}

// The step runs as an action of this node, and a step still waiting under the same tag is
// replaced, so it cannot run twice.
void P030::runLater(int tag, float delay, const std::function<void()>& step) {
    stopActionByTag(tag);
    engine::Action* action =
        engine::Sequence::create(engine::DelayTime::create(delay), engine::CallFunc::create(step), nullptr);
    action->setTag(tag);
    runAction(action);
}

void P030::cancelLater(int tag) {
    stopActionByTag(tag);
}

// Closes whatever is open. Touch goes off first; when the phone was open it comes back once the
// book has slid home, about 1.5 seconds later (1 second of delay and 0.5 of slide).
void P030::onBgClick(Node*, RZTouchEvent*) {
    if (!_touchEnabled) return;
    _touchEnabled = false;
    bool changing = false;
    if (_openPage != -1) {
        Common::sound.play("P030:002");
        paperOut(-1);
        changing = true;
    }
    if (_phoneState == 0) {
        Common::sound.play("P030:002");
        cancelLater(kTagLaterMachineIn);
        moveMachine(_machineAway);
        runLater(kTagLaterBookBack, 1.f, [this] {
            moveVimsy(_heroHome);
            moveBook(_bookHome);
        });
        changing = true;
    }
    // With nothing to close, no closing slide or page will hand touch back, so it is returned
    // here.
    if (!changing) _touchEnabled = true;
    _phoneState = -1;
    movePhone(_phoneHome);
    setBookClick(-1);
}

void P030::initPhone() {
    _phoneLayer = _sceneLayout->getSubLayer("phoneLayer");
    if (!_phoneLayer) return;
    // Shifts the layer from its saved position, and the shifted place is saved again below. A
    // second run would add the origin once more and append to _shadows again, so this is meant to
    // run once.
    _phoneLayer->setPositionX(_phoneLayer->getSavedPosition().x + _visibleOrigin.x);
    _phoneHome = _phoneLayer->getPosition();
    _phoneOpen = Vec2(_visibleOrigin.x, _phoneHome.y);
    _phoneAside = _phoneHome - Vec2(200.f, 0.f);
    _phoneLayer->saveCurrentProperties();
    _phoneLayer->setVisible(true);

    Node* room = NodeLookup::findBelow(_phoneLayer, "paper_05");
    Node* labels = NodeLookup::findBelow(room, "labelLayer");
    if (auto* label = NodeLookup::findBelowAs<RZSprite>(labels, "label")) {
        label->noClickMoveEffect();
        label->setOnClick([this](Node* node, RZTouchEvent* event) { onPhonePaperClick(node, event); });
    }
    _phone = NodeLookup::findBelow(labels, "phone");
    _pendant = NodeLookup::findBelowAs<RZSkeletonAnimation>(labels, "pendant");

    Node* iconLayer = NodeLookup::findBelow(room, "iconLayer");
    Node* targetLayer = NodeLookup::findBelow(room, "targetLayer");
    Node* shadowLayer = NodeLookup::findBelow(room, "shadowLayer");
    const int worn = GameManager::getInstance()->getPendantIndex();
    // Sized up front with nulls, so a missing icon leaves a gap and the index stays the pendant
    // number minus one.
    _icons.assign(kPendantCount, nullptr);
    _iconPlaceholders.assign(kPendantCount, nullptr);
    for (int i = 0; i < kPendantCount; ++i) {
        auto* icon = NodeLookup::findBelowAs<RZSprite>(iconLayer, numbered("icon", i + 1));
        if (!icon) continue;
        icon->noClickMoveEffect();
        icon->setOnTouchAble(
            [this](Node* node, RZTouchEvent* event) { return onPhoneSubItemTouchAble(node, event); });
        icon->setOnWillMoveTo(
            [this](Node* node, RZTouchEvent* event) { return onPhoneSubItemWillMoveTo(node, event); });
        icon->setOnTouchEnded(
            [this](Node* node, RZTouchEvent* event) { onPhoneSubItemTouchEnded(node, event); });
        // The tag carries the zero-based index to the touch handlers, which have only the node to
        // go by.
        icon->setTag(i);
        // Icons start hidden; setIcon and phoneSubItemRestore show the earned ones.
        icon->setVisible(false);
        // Null user data means no drag is under way; the move and end handlers test it.
        icon->setUserData(nullptr);
        icon->saveCurrentProperties();

        // The placeholder lies one step below the icon and shows in its place while the pendant is
        // worn; clicking it takes the pendant off.
        auto* placeholder =
            dynamic_cast<RZSprite*>(icon->cloneToNode(iconLayer, icon->getLocalZOrder() - 1, false, true));
        if (placeholder) {
            placeholder->noClickMoveEffect();
            placeholder->setOnClick(
                [this](Node* node, RZTouchEvent* event) { onPhoneSubItemGrayClick(node, event); });
            placeholder->setTag(i);
            placeholder->setVisible(false);
        }
        _iconPlaceholders[i] = placeholder;

        Node* marker = NodeLookup::findBelow(targetLayer, numbered("target", i + 1));
        if (marker) marker->setVisible(false);
        // Keeps the marker with its icon, so the handlers can reach it without another lookup; it
        // may be null.
        icon->setUserRef(marker);
        _icons[i] = icon;
        // The worn index counts from 1, and 0 means none: a worn 3 is _icons[2].
        if (i + 1 == worn) {
            icon->setVisible(false);
            if (marker) marker->setVisible(true);
            if (placeholder) placeholder->setVisible(true);
        }
    }
    if (targetLayer) targetLayer->setVisible(true);
    for (int i = 0; i < kPendantCount; ++i) {
        auto* shadow = NodeLookup::findBelowAs<RZSprite>(shadowLayer, numbered("pendant_shadow", i + 1));
        if (shadow) shadow->setVisible(true);
        // Pushed even when null, to keep the shadows in step with the icons.
        _shadows.push_back(shadow);
    }
}

void P030::playPendantSwing() {
    if (_pendant) _pendant->playAnimation(kSwings[RZUtils::randomInt(2)], false, 0);
}

// Toggles the room, with _phoneState 0 for open and -1 for closed. Touch stays off through the
// whole change: opening gives it back when the machine arrives, closing when the book does.
void P030::onPhonePaperClick(Node*, RZTouchEvent*) {
    if (!_touchEnabled) return;
    _touchEnabled = false;
    Common::sound.play("P030:002");
    playPendantSwing();
    if (_phoneState != 0) {
        _phoneState = 0;
        cancelLater(kTagLaterBookBack);
        movePhone(_phoneOpen);
        moveBook(_bookAway);
        moveVimsy(_heroAway);
        // The machine waits until the phone, book and hero, sliding for half a second, have
        // cleared the view.
        runLater(kTagLaterMachineIn, 1.f, [this] { moveMachine(_machineHome); });
    } else {
        _phoneState = -1;
        // A machine still waiting to come in stays out: the room is closing.
        cancelLater(kTagLaterMachineIn);
        movePhone(_phoneHome);
        moveMachine(_machineAway);
        runLater(kTagLaterBookBack, 1.f, [this] {
            moveBook(_bookHome);
            moveVimsy(_heroHome);
        });
    }
}

// Takes only the three known positions and ignores others. The comparison is exact, so callers
// must pass the stored members, not recomputed values.
void P030::movePhone(const Vec2& target) {
    if (target == _phoneOpen) {
        moveButtons(true);
    } else if (target == _phoneHome || target == _phoneAside) {
        moveButtons(false);
    } else {
        return;
    }
    slide(_phoneLayer, target, nullptr);
}

// Only the way home turns touch back on; on the way out that is left to moveMachine.
void P030::moveBook(const Vec2& target) {
    if (target == _bookAway) {
        moveButtons(true);
        slide(_book, target, [this] {
            if (_openPage == -1) return;
            // The page closes with the book out of view; its items go to sleep with it.
            setBookClick(-1);
            paperOut(-1);
        });
    } else if (target == _bookHome) {
        moveButtons(false);
        slide(_book, target, [this] { _touchEnabled = true; });
    }
}

// Carries no arrival step, so the hero's slide has no say in when touch returns.
void P030::moveVimsy(const Vec2& target) {
    if (target == _heroHome || target == _heroAway) slide(_heroLayer, target, nullptr);
}

// Arriving home is the last step of opening the room, so touch returns there. The way out leaves
// that to the book.
void P030::moveMachine(const Vec2& target) {
    if (target == _machineHome) {
        slide(_machine, target, [this] { _touchEnabled = true; });
    } else if (target == _machineAway) {
        slide(_machine, target, nullptr);
    }
}

bool P030::onPhoneSubItemTouchAble(Node* node, RZTouchEvent*) {
    if (!_touchEnabled) return false;
    // Lifts the icon above its neighbours while it is held; a plain tap puts the saved order back
    // in onPhoneSubItemTouchEnded.
    node->setLocalZOrder(200);
    Common::sound.play("P030:001");
    return true;
}

// Makes the drag copy only once the finger has moved far enough, so a slightly shaky tap still
// counts as a tap. An icon with user data already has its drag and gets no second copy.
bool P030::onPhoneSubItemWillMoveTo(Node* node, RZTouchEvent* event) {
    auto* icon = dynamic_cast<RZSprite*>(node);
    if (!icon || icon->getUserData() || !event) return true;
    if (event->worldOffset.lengthSquared() >= kDragThresholdSq) makeDragCopy(icon, _icons);
    return true;
}

// A tap puts the pendant on directly, while a dragged icon does so only if dropDragged accepts it
// at the phone.
void P030::onPhoneSubItemTouchEnded(Node* node, RZTouchEvent*) {
    auto* icon = dynamic_cast<RZSprite*>(node);
    if (!icon) return;
    const int index = icon->getTag();
    if (icon->getUserData()) {
        if (!dropDragged(icon, _phone)) return;
    } else {
        icon->setLocalZOrder(icon->getSavedZOrder());
    }
    phoneChangeCloth(index);
}

// Puts the earned icons back as if none were worn. With 12 rewarded smileys, levels 1 to 3 (ending
// at 1, 5 and 11) are reached, so icons 0 to 2 return and later ones are left untouched.
void P030::phoneSubItemRestore() {
    const int earned = SmileyLevels::reachedLevels(_rewardedSmileys);
    for (int i = 0; i < earned && i < kPendantCount; ++i) {
        if (RZSprite* icon = _icons[i]) {
            icon->setVisible(true);
            if (Node* marker = static_cast<Node*>(icon->getUserRef())) marker->setVisible(false);
        }
        if (_iconPlaceholders[i]) _iconPlaceholders[i]->setVisible(false);
    }
}

void P030::phoneChangeCloth(int index) {
    if (index < 0 || index >= kPendantCount) return;
    // Must come before the chosen icon is hidden, since it shows every earned icon, including that
    // one and the one worn until now.
    phoneSubItemRestore();
    RZSprite* icon = _icons[index];
    if (icon) icon->setVisible(false);
    setPendant(index + 1);
    if (icon)
        if (Node* marker = static_cast<Node*>(icon->getUserRef()))
            Interaction::show(marker, 1, 0.f, 1.f, 0.3f, nullptr, nullptr);
    if (_iconPlaceholders[index]) _iconPlaceholders[index]->setVisible(true);
    playPendantSwing();
    if (_pendant) GameUtils::playParticle(_pendant, "particles/correct02.plist", Vec2::ZERO, true);
}

// Takes the worn pendant off: the icon returns, its marker and placeholder hide, and index 0
// records that none is worn.
void P030::onPhoneSubItemGrayClick(Node* node, RZTouchEvent*) {
    if (!_touchEnabled || !node) return;
    const int index = node->getTag();
    if (index < 0 || index >= kPendantCount) return;
    if (RZSprite* icon = _icons[index]) {
        icon->setVisible(true);
        if (Node* marker = static_cast<Node*>(icon->getUserRef())) marker->setVisible(false);
    }
    node->setVisible(false);
    setPendant(0);
}

// Shows the icons earned by the count and hides their shadows, skipping the worn pendant, whose
// placeholder stands in for it. Needs initPhone to have filled _icons.
void P030::setIcon(int count) {
    const int earned = SmileyLevels::reachedLevels(count);
    const int worn = GameManager::getInstance()->getPendantIndex();
    for (int i = 0; i < earned && i < kPendantCount; ++i) {
        if (_icons[i] && i + 1 != worn) _icons[i]->setVisible(true);
        if (i < static_cast<int>(_shadows.size()) && _shadows[i]) _shadows[i]->setVisible(false);
    }
}

// Changes the skin and the stored index together, so the next initPhone finds the same pendant
// worn. Index 3 selects skin "l3", and 0 selects "l0".
void P030::setPendant(int index) {
    if (_pendant) _pendant->setSkin("l" + std::to_string(index));
    GameManager::getInstance()->setPendantIndex(index);
}
