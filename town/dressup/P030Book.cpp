// P030: the wardrobe book, its items and the hero's outfit.

#include <cstdio>
#include <functional>
#include <string>

#include "core/characters/Model.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "framework/buttons/RZButton.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "town/dressup/NodeLookup.h"
#include "town/dressup/P030.h"

using engine::Node;
using engine::Vec2;

namespace {
// Below this squared finger offset a touch on an item is still a tap.
constexpr float kDragThresholdSq = 10.f;

// Builds the layout's names with a two-digit number: "cloth" and 3 give "cloth_03". The name is
// cut at 31 characters.
std::string numbered(const char* prefix, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "%s_%02d", prefix, number);
    return name;
}
}  // namespace

void P030::initRandom() {
    _random = _sceneLayout->getSubButton("random");
    if (!_random) return;
    // Kept in the window's lower left corner: a wide window cuts the design's bottom as a narrow one
    // cuts its sides (the origin's y is 0 unless the window is wider than the design).
    _random->setPosition(_random->getPosition() + _visibleOrigin);
    _random->noClickMoveEffect();
    _random->setOnClick([this](Node* node, RZTouchEvent* event) { onRandomClick(node, event); });
}

// Without the layer there is no hero either, so the other methods test _hero before using it.
void P030::initVimsy() {
    _heroLayer = _sceneLayout->getSubLayer("vimsyLayer");
    if (!_heroLayer) return;
    _heroLayer->saveCurrentPosition();
    _heroLayer->noClickMoveEffect();
    _hero = Model::createVimsy(Model::kFront);
    if (_hero) {
        _heroLayer->addChild(_hero, 200);
        _hero->playSkeletonAniIdle();
        _hero->saveCurrentZOrder();
    }
    _heroHome = _heroLayer->getSavedPosition();
    // The away place lies 500 points beyond the visible right edge, at the hero's normal height.
    _heroAway = Vec2(_visibleSize.width + _visibleOrigin.x + 500.f, _heroHome.y);
}

// Prepares the book's pages and, for each item, a placeholder, a marker and the touch handlers. It
// needs _hero from initVimsy() to know what is worn, and ends with every item disabled until a
// page is opened.
void P030::initPaper() {
    _background = _sceneLayout->getSubLayer("bgLayer");
    if (_background) {
        _background->saveCurrentPosition();
        _background->noClickMoveEffect();
        _background->setOnClick([this](Node* node, RZTouchEvent* event) { onBgClick(node, event); });
    }
    _book = _sceneLayout->getSubLayer("bookLayer");
    if (_book) {
        // The book is placed at the visible right edge before its position is saved, so paperOut()
        // brings it back to the edge of this window and not to the design's position.
        _book->setPositionX(_visibleOrigin.x + _visibleSize.width);
        _bookHome = _book->getPosition();
        _bookAway = _bookHome + Vec2(400.f, 0.f);
        _book->saveCurrentPosition();
    }
    // The node serves as a position: paperIn() sends an opened page there, so it can stay hidden.
    // The search accepts a null book.
    _paperLeft = NodeLookup::findBelow(_book, "paper_left");
    if (_paperLeft) _paperLeft->setVisible(false);

    // Both lists get an entry for each part up front, so a part whose page is missing has an empty
    // list and can still be indexed.
    _items.assign(kPartCount, {});
    _placeholders.assign(kPartCount, {});
    for (int part = 0; part < kPartCount; ++part) {
        auto* page = NodeLookup::findBelowAs<RZLayer>(_book, numbered("paper", part + 1));
        if (!page) {
            engine::logPrint(engine::LogPriority::Warn, "P030", "the book has no page %s",
                             numbered("paper", part + 1).c_str());
            // The null entry keeps the index in _pages equal to the part number for the pages that
            // follow.
            _pages.push_back(nullptr);
            continue;
        }
        page->saveCurrentPosition();
        _pages.push_back(page);
        if (auto* label = NodeLookup::findBelowAs<RZSprite>(page, "label")) {
            label->noClickMoveEffect();
            label->setOnClick([this](Node* node, RZTouchEvent* event) { onPaperClick(node, event); });
            // onPaperClick() reads the part back from this tag.
            label->setTag(part);
        }
        // The sheet takes the taps between the items, so they never reach the background.
        if (auto* sheet = NodeLookup::findBelowAs<RZSprite>(page, "paper")) {
            sheet->setClickAble(true);
            sheet->noClickMoveEffect();
        }
        auto* clothLayer = NodeLookup::findBelowAs<RZLayer>(page, "clothLayer");
        auto* targetLayer = NodeLookup::findBelowAs<RZLayer>(page, "targetLayer");
        if (!clothLayer || !targetLayer) continue;
        // Puts the markers one step behind the items.
        targetLayer->setLocalZOrder(clothLayer->getLocalZOrder() - 1);
        // With no hero the value is -1, which matches no item, so the page starts with nothing
        // worn.
        const int worn = _hero ? _hero->getClothSelectPartId(part) : -1;
        for (int n = 0; n < kItemCount; ++n) {
            auto* item = NodeLookup::findBelowAs<RZSprite>(clothLayer, numbered("cloth", n + 1));
            if (!item) continue;
            item->noClickMoveEffect();
            item->setOnTouchAble(
                [this](Node* node, RZTouchEvent* event) { return onSubItemTouchAble(node, event); });
            item->setOnWillMoveTo(
                [this](Node* node, RZTouchEvent* event) { return onSubItemWillMoveTo(node, event); });
            item->setOnTouchEnded(
                [this](Node* node, RZTouchEvent* event) { onSubItemTouchEnded(node, event); });
            item->setTag(n);
            item->setUserRef(nullptr);
            item->setUserData(nullptr);
            // Records the item's home position and depth. Taps and drags return to these values,
            // so they are saved before anything moves the item.
            item->saveCurrentProperties();

            // The placeholder is a copy one step behind the item and becomes visible when the item
            // is worn. Its own click handler takes the item off.
            auto* placeholder = dynamic_cast<RZSprite*>(
                item->cloneToNode(clothLayer, item->getLocalZOrder() - 1, false, true));
            if (placeholder) {
                placeholder->removeAllChildren();
                placeholder->noClickMoveEffect();
                placeholder->setOnClick(
                    [this](Node* node, RZTouchEvent* event) { onSubItemGrayClick(node, event); });
                placeholder->setTag(n);
                placeholder->setVisible(false);
            }
            _placeholders[part].push_back(placeholder);

            Node* marker = NodeLookup::findBelow(targetLayer, numbered("target", n + 1));
            if (marker) marker->setVisible(false);
            // The item carries its marker in the user reference, while the user data is kept for
            // the drag copy; null there means that no drag has begun.
            item->setUserRef(marker);
            _items[part].push_back(item);

            // Gives the item already worn the same look that modelChangeCloth() produces, without
            // its sounds or animations.
            if (n == worn) {
                item->setVisible(false);
                if (marker) marker->setVisible(true);
                if (placeholder) placeholder->setVisible(true);
            }
        }
    }
    setBookClick(-1);
}

// Enables the items and placeholders of one page and disables the rest; -1 matches no part and
// disables them all.
void P030::setBookClick(int page) {
    for (int part = 0; part < static_cast<int>(_items.size()); ++part) {
        const bool on = part == page;
        for (RZSprite* item : _items[part])
            if (item) item->setEnabled(on, true);
        for (RZSprite* placeholder : _placeholders[part]) {
            if (!placeholder) continue;
            placeholder->setEnabled(on, true);
            placeholder->setClickAble(on);
        }
    }
}

// A label opens its page when none is open and closes it when its own page is open. While another
// page is open the tap does nothing. Touches stay off until the page's slide ends, so a second tap
// cannot interrupt it.
void P030::onPaperClick(Node* node, RZTouchEvent*) {
    if (!_touchEnabled || !node) return;
    const int part = node->getTag();
    if (_openPage == -1) {
        // Has to be set before paperIn(), which finds the page to slide through _openPage.
        _openPage = part;
        _touchEnabled = false;
        Common::sound.play("P030:002");
        paperIn();
        _phoneState = -1;
        movePhone(_phoneAside);
        setBookClick(_openPage);
    } else if (_openPage == part) {
        // The items are switched off at once, although _openPage keeps the page until paperOut()
        // finishes.
        setBookClick(-1);
        Common::sound.play("P030:002");
        _touchEnabled = false;
        paperOut(-1);
        _phoneState = -1;
        movePhone(_phoneHome);
    }
}

void P030::paperIn() {
    RZLayer* page = getPage(_openPage);
    // Slides the background left by the part of it that is wider than the window: 1500 points of
    // picture in a window of 1024 move by 476.
    if (_background)
        Interaction::move(
            _background, 3,
            Vec2(_background->getPositionX() - (_background->getContentSize().width - _winSize.width),
                 _background->getPositionY()),
            0.f, 0.f, Vec2::ZERO, 1.f, nullptr, nullptr);
    if (_heroLayer)
        Interaction::move(_heroLayer, 3, _heroLayer->getPosition() - Vec2(200.f, 0.f), 0.f, 0.f, Vec2::ZERO,
                          1.f, nullptr, nullptr);
    if (_book)
        Interaction::move(_book, 3, _book->getSavedPosition() + Vec2(300.f, 0.f), 0.f, 0.f, Vec2::ZERO, 1.f,
                          nullptr, nullptr);
    // The page's arrival turns touches back on. Without a page or its target there is no slide to
    // wait for, so touches return at once and the room does not stay locked.
    if (page && _paperLeft)
        Interaction::move(page, 3, _paperLeft->getPosition() - Vec2(70.f, 0.f), 0.f, 0.f, Vec2::ZERO, 1.f,
                          nullptr, engine::CallFunc::create([this] { _touchEnabled = true; }));
    else
        _touchEnabled = true;
}

// Returns the page to its saved place and makes next the open page once it arrives. Touches come
// back here only for -1; with another value the caller has to turn them on.
void P030::paperOut(int next) {
    RZLayer* page = getPage(_openPage);
    if (_background)
        Interaction::move(_background, 3, _background->getSavedPosition(), 0.f, 0.f, Vec2::ZERO, 1.f, nullptr,
                          nullptr);
    // While the phone room is open the hero and the book stay out of it: only the page goes back
    // into the book.
    if (_phoneState != 0) {
        if (_heroLayer)
            Interaction::move(_heroLayer, 3, _heroLayer->getSavedPosition(), 0.f, 0.f, Vec2::ZERO, 1.f,
                              nullptr, nullptr);
        if (_book)
            Interaction::move(_book, 3, _book->getSavedPosition(), 0.f, 0.f, Vec2::ZERO, 1.f, nullptr,
                              nullptr);
    }
    // Holds next by value because it may run after this method has returned. With no page to slide
    // it is called directly.
    auto arrived = [this, next] {
        _openPage = next;
        if (next == -1) _touchEnabled = true;
    };
    if (page)
        Interaction::move(page, 3, page->getSavedPosition(), 0.f, 0.f, Vec2::ZERO, 1.f, nullptr,
                          engine::CallFunc::create(arrived));
    else
        arrived();
}

// Lifts the item above its neighbours while it is held; onSubItemTouchEnded() sets the saved depth
// again after a tap.
bool P030::onSubItemTouchAble(Node* node, RZTouchEvent*) {
    if (!_touchEnabled) return false;
    node->setLocalZOrder(200);
    Common::sound.play("P030:001");
    return true;
}

// Turns a touch into a drag by making the copy when the finger has gone far enough: an offset of
// (3, 0) gives 9 and stays a tap, (3, 1) gives 10 and starts a drag. User data already set means
// the copy exists, so later steps make no second one.
bool P030::onSubItemWillMoveTo(Node* node, RZTouchEvent* event) {
    auto* item = dynamic_cast<RZSprite*>(node);
    if (!item || item->getUserData() || !event) return true;
    if (event->worldOffset.lengthSquared() < kDragThresholdSq) return true;
    if (_openPage >= 0 && _openPage < static_cast<int>(_items.size())) makeDragCopy(item, _items[_openPage]);
    return true;
}

// The copy takes over the item's tag, marker and list entry, because the dragged piece fades away
// after the drop. From here on, code that goes through the list reaches the copy. The user data
// links the piece to it until dropDragged().
void P030::makeDragCopy(RZSprite* item, std::vector<RZSprite*>& list) {
    auto* copy =
        dynamic_cast<RZSprite*>(item->cloneToNode(item->getParent(), item->getLocalZOrder(), true, true));
    if (!copy) return;
    copy->setTag(item->getTag());
    copy->setVisible(false);
    copy->setUserRef(item->getUserRef());
    // The copy waits where the item was picked up, at the item's own depth in the page.
    copy->setPosition(item->getSavedPosition());
    copy->setLocalZOrder(item->getSavedZOrder());
    // Saved after the position and depth are set, so the copy's home is the item's home and not
    // the place and raised depth of the drag. The copy's next drag starts from these values.
    copy->saveCurrentProperties();
    item->setUserData(copy);
    for (RZSprite*& entry : list)
        if (entry == item) entry = copy;
}

// Works on a piece whose copy was made by makeDragCopy(). A miss brings the hidden copy back into
// view; a hit leaves it hidden and lets the caller put the item on.
bool P030::dropDragged(RZSprite* item, Node* target) {
    auto* copy = static_cast<RZSprite*>(item->getUserData());
    item->setUserData(nullptr);
    item->setEnabled(false, true);
    GameUtils::layerChange(item, _sceneLayout, 0.f);
    // The extra reference keeps the piece alive through the hide and the hit test that follows it.
    item->retain();
    Interaction::hide(item, 1, 0.f, 0.6f, Vec2(-9999.f, -9999.f), true, nullptr, nullptr);
    const bool onTarget = target && GameUtils::isNodeIntersectOtherNode(item, target, engine::Size(1.f, 1.f),
                                                                        engine::Size(1.f, 1.f));
    item->release();
    if (!onTarget && copy) Interaction::show(copy, 1, 0.f, 1.f, 0.3f, nullptr, nullptr);
    return onTarget;
}

// User data tells the two cases apart: a drag dresses the hero only when the piece meets the
// hero's skeleton, a tap dresses at once. With no hero the target is null, so a dragged item
// counts as missed and its copy reappears.
void P030::onSubItemTouchEnded(Node* node, RZTouchEvent*) {
    auto* item = dynamic_cast<RZSprite*>(node);
    if (!item) return;
    // The page and number are read before dropDragged(), since the dragged piece may be gone
    // afterwards.
    const int part = _openPage;
    const int n = item->getTag();
    if (item->getUserData()) {
        if (dropDragged(item, _hero ? _hero->getSkeleton() : nullptr)) modelChangeCloth(part, n, true);
        return;
    }
    item->setLocalZOrder(item->getSavedZOrder());
    // A tap may have shifted the item a little below the drag limit, so it slides back to its
    // exact place.
    Interaction::move(item, 2, item->getSavedPosition(), 0.f, 0.f, Vec2::ZERO, 1.f, nullptr, nullptr);
    modelChangeCloth(part, n, true);
}

// Undoes what modelChangeCloth() did for one item: the item returns, its marker and placeholder
// hide, and -1 tells the hero that this part wears nothing.
void P030::onSubItemGrayClick(Node* node, RZTouchEvent*) {
    if (!_touchEnabled || !node) return;
    if (_openPage < 0 || _openPage >= static_cast<int>(_items.size())) return;
    const int n = node->getTag();
    if (n < 0 || n >= static_cast<int>(_items[_openPage].size())) return;
    RZSprite* item = _items[_openPage][n];
    if (item) {
        item->setVisible(true);
        if (Node* marker = static_cast<Node*>(item->getUserRef())) marker->setVisible(false);
    }
    node->setVisible(false);
    if (_hero) _hero->changeCloth(_openPage, -1);
}

// Puts all items of a part back in the unworn state. With this done first, modelChangeCloth()
// needs no record of the item worn before.
void P030::subItemRestore(int part) {
    if (part < 0 || part >= static_cast<int>(_items.size())) return;
    for (size_t n = 0; n < _items[part].size(); ++n) {
        if (RZSprite* item = _items[part][n]) {
            item->setVisible(true);
            if (Node* marker = static_cast<Node*>(item->getUserRef())) marker->setVisible(false);
        }
        if (n < _placeholders[part].size() && _placeholders[part][n])
            _placeholders[part][n]->setVisible(false);
    }
}

// Puts item n on the hero and updates the page to match. The page need not be open, so the random
// button can use it for all parts.
void P030::modelChangeCloth(int part, int n, bool withEffects) {
    if (part < 0 || part >= static_cast<int>(_items.size()) || n < 0) return;
    // Has to come before the item is hidden below, as it makes every item of the part visible.
    // After a drag it also shows the copy, which is then hidden again as the worn item.
    subItemRestore(part);
    if (_hero) _hero->changeCloth(part, n);
    if (n < static_cast<int>(_items[part].size()) && _items[part][n]) {
        RZSprite* item = _items[part][n];
        // A worn item leaves its place on the page to its placeholder, and its marker appears.
        item->setVisible(false);
        if (Node* marker = static_cast<Node*>(item->getUserRef()))
            Interaction::show(marker, 1, 0.f, 1.f, 0.3f, nullptr, nullptr);
    }
    if (n < static_cast<int>(_placeholders[part].size()) && _placeholders[part][n])
        _placeholders[part][n]->setVisible(true);
    if (!_hero) return;
    _hero->playSkeletonAniHappy(true);
    if (withEffects) {
        Common::sound.play("Vimsy:cloth", 0.f, 2.f, false, nullptr, 1.f);
        Common::sound.play("Common:cloth");
        playParticle(_hero, "change04", Vec2(0.f, 150.f));
    }
}

// Dresses each part in turn. The sounds and particles are asked for with part 0 alone, so one tap
// starts them once and not four times.
void P030::onRandomClick(Node*, RZTouchEvent*) {
    if (!_touchEnabled || !RZUtils::canClick("random", 500)) return;
    Common::sound.play("Common:button");
    for (int part = 0; part < kPartCount; ++part)
        modelChangeCloth(part, RZUtils::randomInt(kItemCount), part == 0);
}
