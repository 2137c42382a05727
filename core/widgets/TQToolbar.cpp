/*
 * Turns button clicks and device keys into calls of one owner callback. Each button made by
 * addButton reports to the virtual onMenuButtonClick, which handles the music button itself and
 * then calls the owner. The back key takes the same path by acting as a click with a null event,
 * so owners must accept one.
 */
#include "core/widgets/TQToolbar.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/KeyboardListener.h"
#include "framework/buttons/RZButton.h"
#include "framework/utils/RZUtils.h"

using engine::EventKeyboard;
using engine::Node;

bool TQToolbar::s_backKeyEnabled = true;
// Back and menu presses have separate stamps, so one key does not block the other.
int64_t TQToolbar::s_keyBackClickedTime = 0;
int64_t TQToolbar::s_keyMenuClickedTime = 0;

TQToolbar::TQToolbar() = default;

TQToolbar::~TQToolbar() = default;

TQToolbar* TQToolbar::create(const ClickCallback& callback) {
    auto* bar = new TQToolbar();
    if (bar->init(callback)) {
        bar->autorelease();
        return bar;
    }
    delete bar;
    return nullptr;
}

TQToolbar* TQToolbar::createBackKey(const BackCallback& callback) {
    // The empty click callback is fine, since onMenuButtonClick tests it before the call.
    TQToolbar* bar = create(ClickCallback());
    if (bar) bar->setOnBackKey(callback);
    return bar;
}

bool TQToolbar::init(const ClickCallback& callback) {
    if (!RZLayer::init()) return false;
    _keyListener = engine::KeyboardListener::create();
    // Goes through the virtual method, so a subclass can handle keys by overriding it.
    _keyListener->onKeyReleased = [this](EventKeyboard::KeyCode code, engine::Event* event) {
        onKeyReleased(code, event);
    };
    // The dispatcher drops the listener with this node.
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(_keyListener, this);
    _clickCallback = callback;
    return true;
}

RZButton* TQToolbar::addButton(const std::string& file, float x, float y, int tag, float scale,
                               const char* selectedSuffix, const char* selectedFile, int z,
                               int touchPriority) {
    RZButton* button = RZButton::create(file);
    if (!button) {
        engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "TQToolbar::addButton",
                         file.c_str());
        return nullptr;
    }
    button->setPosition(x, y);
    button->setScale(scale);
    button->setTag(tag);
    button->setSelectedSpriteSuffix(selectedSuffix, selectedFile, false);
    button->setClickAble(true);
    // Keeps a touch on the button from also reaching what lies below it.
    button->setTouchSwallowsTouches(true);
    button->setTouchPriority(touchPriority);
    button->setOnClick([this](Node* node, RZTouchEvent* event) { onMenuButtonClick(node, event); });
    addChild(button, z);
    return button;
}

RZButton* TQToolbar::getButtonByTag(int tag) const {
    // Gives null both for a missing child and for one that is not a button.
    return dynamic_cast<RZButton*>(getChildByTag(tag));
}

void TQToolbar::onMenuButtonClick(Node* node, RZTouchEvent* event) {
    if (node && node->getTag() == kTagMusic) {
        RZUtils::setIsBGMusicMute(!RZUtils::getIsBGMusicMute());
        // Effects follow the music's new state rather than flipping on their own, so the two end
        // up equal even if they differed before.
        RZUtils::setIsEffectMute(RZUtils::getIsBGMusicMute());
        musicButtonStatus();
    }
    // Comes last, so the owner already finds the new sound state and picture.
    if (_clickCallback) _clickCallback(node, event);
}

void TQToolbar::musicButtonStatus() {
    RZButton* music = getButtonByTag(kTagMusic);
    if (!music) return;
    std::string file;
    if (RZUtils::getIsBGMusicMute())
        file = _musicOffFile.empty() ? "button/music_def_off.png" : _musicOffFile;
    else
        file = _musicOnFile.empty() ? "button/music_def_on.png" : _musicOnFile;
    music->loadSpriteTexture(file, false, true);
}

void TQToolbar::setMusicButtonFile(const std::string& onFile, const std::string& offFile) {
    // The picture does not change here, but at the next musicButtonStatus call.
    _musicOnFile = onFile;
    _musicOffFile = offFile;
}

void TQToolbar::onEnter() {
    RZLayer::onEnter();
    // The sound may have been switched elsewhere while this bar was off the stage.
    musicButtonStatus();
}

void TQToolbar::onKeyReleased(EventKeyboard::KeyCode code, engine::Event*) {
    if (code == EventKeyboard::KeyCode::KEY_BACK)
        onBackKey();
    else if (code == EventKeyboard::KeyCode::KEY_MENU)
        onMenuKey();
}

void TQToolbar::onBackKey() {
    if (!RZUtils::isVisibleInParent(this)) return;
    RZButton* button = getButtonByTag(kTagBack);
    if (!button) button = getButtonByTag(kTagHome);
    if (!button) button = getButtonByTag(kTagCancel);
    // Tested before the time stamp is touched, so a bar with nothing to do leaves the press for
    // the next one.
    if (!s_backKeyEnabled || (!button && !_backCallback)) return;
    const int64_t now = RZUtils::millisecond();
    if (now - s_keyBackClickedTime <= kKeySpacingMs) return;
    // Set before the callbacks run, so another bar reached by the same press sees it as taken.
    s_keyBackClickedTime = now;

    // The callbacks may remove the bar; it stays alive until they are done.
    retain();
    // A disabled button is not pressed, and a hidden one only with _invisibleBackKey. The press
    // still counts as used, and the back callback below still runs.
    if (button && button->isEnabled() && (_invisibleBackKey || RZUtils::isVisibleInParent(button)))
        onMenuButtonClick(button, nullptr);
    if (_backCallback) {
        // A copy, so a callback that replaces itself does not pull the function from under itself.
        BackCallback callback = _backCallback;
        callback();
    }
    release();
}

void TQToolbar::onMenuKey() {
    // Needs no button and ignores s_backKeyEnabled; being visible is enough.
    if (!RZUtils::isVisibleInParent(this)) return;
    const int64_t now = RZUtils::millisecond();
    if (now - s_keyMenuClickedTime <= kKeySpacingMs) return;
    s_keyMenuClickedTime = now;
    RZUtils::callaction_void(kExitAction, "");
}
