/*
 * Slides two rows of toolbar buttons out from a main button and back again. A row is a list of
 * tags, and the buttons are looked up by tag at each move, so a tag without a button is skipped.
 * Opening and closing both work out places from the main button's current position and rowStep,
 * and _opened changes when a move starts, not when it ends. Adding a button does not place it;
 * onEnter or one of the tag setters does that with an immediate close.
 */
#include "core/widgets/TQPopupMenu.h"

#include <algorithm>

#include "engine/actions/DelayTime.h"
#include "engine/actions/EaseCurveAction.h"
#include "engine/actions/Hide.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/director/Director.h"
#include "framework/buttons/RZButton.h"

using engine::Node;
using engine::Vec2;

TQPopupMenu::TQPopupMenu() {
    // Row buttons are hidden while the menu is closed, and this lets the back key press one of
    // them all the same.
    _invisibleBackKey = true;
}

TQPopupMenu::~TQPopupMenu() = default;

TQPopupMenu* TQPopupMenu::create(const ClickCallback& callback) {
    auto* menu = new TQPopupMenu();
    if (menu->init(callback)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

bool TQPopupMenu::init(const ClickCallback& callback) {
    if (!TQToolbar::init(callback)) return false;
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(false);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // The touch area spans the window, so touches far from the buttons reach the handler below
    // too.
    setCustomizeTouchRect(engine::Rect(0.f, 0.f, win.width, win.height), false);
    // Never claims the touch: it only closes the menu on its way to what lies below.
    setOnTouchAble([this](Node*, RZTouchEvent*) {
        // On a closed menu this does nothing, because closeMenu returns early without immediate.
        if (_autoClose) closeMenu(true, false);
        return false;
    });
    return true;
}

Node* TQPopupMenu::mainButton() const {
    return getChildByTag(_mainButtonTag);
}

RZButton* TQPopupMenu::setMainButton(const std::string& file, float x, float y, int tag, float scale,
                                     const char* selectedSuffix, const char* selectedFile, int z,
                                     int touchPriority) {
    // Kept even if the picture fails to load; mainButton() then finds nothing and the rows do not
    // move.
    _mainButtonTag = tag;
    RZButton* button = addButton(file, x, y, tag, scale, selectedSuffix, selectedFile, z, touchPriority);
    if (button) {
        const engine::Size& size = button->getContentSize();
        // The size as scaled, which rowStep uses for spacing: a picture 100 wide at scale 0.8
        // counts as 80. It is measured only here, so scaling the button later does not change the
        // step.
        _mainButtonSize = engine::Size(size.width * button->getScaleX(), size.height * button->getScaleY());
    }
    return button;
}

RZButton* TQPopupMenu::addRowButton(Row row, bool fixed, const std::string& file, int tag, float scale,
                                    const char* selectedSuffix, const char* selectedFile, int touchPriority) {
    std::vector<int>& tags = row == Row::Horizontal ? _horizontalTags : _verticalTags;
    // A fixed button goes into both lists: its index here gives its closed place, its index in the
    // row list its open place.
    if (fixed) (row == Row::Horizontal ? _fixedHorizontalTags : _fixedVerticalTags).push_back(tag);
    tags.push_back(tag);
    // The origin and z order 0 are only provisional; closeRow with immediate sets both.
    return addButton(file, 0.f, 0.f, tag, scale, selectedSuffix, selectedFile, 0, touchPriority);
}

RZButton* TQPopupMenu::addHorizontalButton(const std::string& file, int tag, float scale,
                                           const char* selectedSuffix, const char* selectedFile,
                                           int touchPriority) {
    return addRowButton(Row::Horizontal, false, file, tag, scale, selectedSuffix, selectedFile,
                        touchPriority);
}

RZButton* TQPopupMenu::addVerticalButton(const std::string& file, int tag, float scale,
                                         const char* selectedSuffix, const char* selectedFile,
                                         int touchPriority) {
    return addRowButton(Row::Vertical, false, file, tag, scale, selectedSuffix, selectedFile, touchPriority);
}

RZButton* TQPopupMenu::addFixedHorizontalButton(const std::string& file, int tag, float scale,
                                                const char* selectedSuffix, const char* selectedFile,
                                                int touchPriority) {
    return addRowButton(Row::Horizontal, true, file, tag, scale, selectedSuffix, selectedFile, touchPriority);
}

RZButton* TQPopupMenu::addFixedVerticalButton(const std::string& file, int tag, float scale,
                                              const char* selectedSuffix, const char* selectedFile,
                                              int touchPriority) {
    return addRowButton(Row::Vertical, true, file, tag, scale, selectedSuffix, selectedFile, touchPriority);
}

RZButton* TQPopupMenu::setVerticalMoreGameButton(const std::string& file, int tag, float scale,
                                                 const char* selectedSuffix, const char* selectedFile, int,
                                                 int touchPriority) {
    return addFixedVerticalButton(file, tag, scale, selectedSuffix, selectedFile, touchPriority);
}

void TQPopupMenu::setHorizontalButtonTags(const std::vector<int>& tags) {
    // Only the list changes. Buttons whose tags drop out remain children of the menu, and the
    // fixed list is kept.
    _horizontalTags = tags;
    closeRow(Row::Horizontal, true);
}

void TQPopupMenu::setVerticalButtonTags(const std::vector<int>& tags) {
    _verticalTags = tags;
    closeRow(Row::Vertical, true);
}

void TQPopupMenu::setMainButtonTag(int tag) {
    _mainButtonTag = tag;
    closeRow(Row::Horizontal, true);
    closeRow(Row::Vertical, true);
}

int TQPopupMenu::getTagIndex(const std::vector<int>& list, int tag) {
    auto it = std::find(list.begin(), list.end(), tag);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// The step is zero without a main button. With a window 960 wide, a main button 80 wide at x = 900
// and a space of 10, the horizontal step is (-90, 0). A button exactly in the middle opens right
// and up.
Vec2 TQPopupMenu::rowStep(Row row) const {
    Node* main = mainButton();
    if (!main) return Vec2::ZERO;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // The main button's position is relative to its parent, so it is converted before being
    // compared with the window's middle.
    const Vec2 world =
        main->getParent() ? main->getParent()->convertToWorldSpace(main->getPosition()) : main->getPosition();
    if (row == Row::Horizontal) {
        const float hx = static_cast<float>(_buttonSpace) + _mainButtonSize.width;
        return Vec2(world.x > win.width / 2.f ? -hx : hx, 0.f);
    }
    const float vy = static_cast<float>(_buttonSpace) + _mainButtonSize.height;
    return Vec2(0.f, world.y > win.height / 2.f ? -vy : vy);
}

void TQPopupMenu::openRows() {
    Node* main = mainButton();
    // Without a main button the menu does not count as opened.
    if (_opened || !main) return;
    _opened = true;
    for (Row row : {Row::Horizontal, Row::Vertical}) {
        const Vec2 step = rowStep(row);
        Vec2 p = main->getPosition();
        for (int tag : row == Row::Horizontal ? _horizontalTags : _verticalTags) {
            Node* button = getChildByTag(tag);
            // Skipped before the step is added, so a missing button leaves no gap in the row.
            if (!button) continue;
            p = p + step;
            // Stops a closing move still under way, whose final Hide would otherwise make the
            // button vanish after opening.
            button->stopActionByTag(kTagMoveAction);
            auto* move = engine::Sequence::create(
                engine::Show::create(), engine::EaseBackOut::create(engine::MoveTo::create(0.2f, p)),
                nullptr);
            // The tag sits on the whole sequence, so stopping by tag cancels all its parts
            // together.
            move->setTag(kTagMoveAction);
            button->runAction(move);
        }
    }
    if (RZBase::nodeRZInstanceType(main) == RZBase::kTypeSprite)
        RZBase::convertToRZBase(main)->loadSpriteTextureAddSuffix("_", "opened", false);
}

void TQPopupMenu::closeRow(Row row, bool immediate) {
    Node* main = mainButton();
    if (!main) return;
    const Vec2 step = rowStep(row);
    const std::vector<int>& tags = row == Row::Horizontal ? _horizontalTags : _verticalTags;
    const std::vector<int>& fixed = row == Row::Horizontal ? _fixedHorizontalTags : _fixedVerticalTags;
    for (size_t i = 0; i < tags.size(); ++i) {
        Node* button = getChildByTag(tags[i]);
        if (!button) continue;
        // A button that is not fixed gives -1, so its place is the main button itself. Fixed
        // indexes 0 and 1 give one and two steps: with the main button at x = 100 and a step of
        // 90, x = 190 and 280.
        const int k = getTagIndex(fixed, tags[i]);
        const Vec2 place = main->getPosition() + step * static_cast<float>(k + 1);
        if (immediate) {
            button->stopActionByTag(kTagMoveAction);
            if (k < 0) button->setVisible(false);
            button->setPosition(place);
            // Puts the row beneath the main button, later buttons deeper: with the main button at
            // 0 they get -1, -2 and so on. The animated branch leaves this order as it is.
            button->setLocalZOrder(main->getLocalZOrder() - 1 - static_cast<int>(i));
            continue;
        }
        button->stopActionByTag(kTagMoveAction);
        engine::FiniteTimeAction* move = engine::MoveTo::create(0.2f, place);
        // Hidden only once the slide has ended, so the button is seen going in.
        if (k < 0) move = engine::Sequence::create(move, engine::Hide::create(), nullptr);
        move->setTag(kTagMoveAction);
        button->runAction(move);
    }
}

void TQPopupMenu::closeRows(bool animated) {
    _opened = false;
    closeRow(Row::Horizontal, !animated);
    closeRow(Row::Vertical, !animated);
    Node* main = mainButton();
    if (main && RZBase::nodeRZInstanceType(main) == RZBase::kTypeSprite)
        RZBase::convertToRZBase(main)->loadSpriteTextureRemoveSuffix("_", false);
}

void TQPopupMenu::openMenu(bool notify) {
    if (_opened) return;
    openRows();
    // Calls the base version directly, since the override would toggle the menu again. The event
    // is null, so the owner's callback must not rely on one.
    if (notify) TQToolbar::onMenuButtonClick(mainButton(), nullptr);
}

void TQPopupMenu::closeMenu(bool notify, bool immediate) {
    // An immediate close goes on even when the menu is closed, which puts the rows back in place.
    if (!_opened && !immediate) return;
    closeRows(!immediate);
    if (notify) TQToolbar::onMenuButtonClick(mainButton(), nullptr);
}

void TQPopupMenu::toggleMenu(bool notify) {
    if (_opened)
        closeMenu(notify, false);
    else
        openMenu(notify);
}

void TQPopupMenu::onMenuButtonClick(Node* node, RZTouchEvent* event) {
    // No notice from the toggle, because the call below already reports this click. The owner
    // therefore hears of it once, with isOpened() showing the new state.
    if (node && node == mainButton()) toggleMenu(false);
    TQToolbar::onMenuButtonClick(node, event);
}

void TQPopupMenu::removeItem(int tag) {
    Node* button = getChildByTag(tag);
    if (!button) return;
    if (_opened) {
        // Closed with the rows as they were, so the button slides in before it goes.
        button->retain();
        // The owner's callback runs in here and may remove the button; the retain above keeps it
        // valid for the next line.
        closeMenu(true, false);
        // The 0.5 s wait outlasts the 0.2 s slide.
        button->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f),
                                                   engine::RemoveSelf::create(true), nullptr));
        button->release();
    } else {
        button->removeFromParentAndCleanup(true);
    }
    // Done after the close, which needs the tag in its row to find the button. Repeated entries of
    // the tag go too.
    for (std::vector<int>* list :
         {&_horizontalTags, &_verticalTags, &_fixedHorizontalTags, &_fixedVerticalTags})
        list->erase(std::remove(list->begin(), list->end(), tag), list->end());
}

void TQPopupMenu::onEnter() {
    TQToolbar::onEnter();
    // Gives buttons added since the last placing their closed position, before they are first
    // seen.
    closeRow(Row::Horizontal, true);
    closeRow(Row::Vertical, true);
}
