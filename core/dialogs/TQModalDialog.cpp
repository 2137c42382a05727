/*
 * Runs a modal dialog: a dark mask over the whole window that keeps touches from the screen below,
 * with a content widget animated in and out above it. The dialog starts hidden with its content
 * disabled; showing restores the content and starts the fades, and closing disables it, reports
 * the close and then hides the dialog on a timer. The content's enabled state doubles as the
 * "open" flag, so a close does nothing before a show or during another close. The back key, and a
 * tap outside if so set, act through the content's confirm or cancel button when it has one.
 */
#include "core/dialogs/TQModalDialog.h"

#include <algorithm>
#include <cmath>

#include "core/widgets/TQToolbar.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/EaseCurveAction.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/Hide.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/actions/Spawn.h"
#include "engine/director/Director.h"
#include "engine/layers/LayerColor.h"
#include "engine/node/Node.h"
#include "framework/utils/RZUtils.h"

using engine::CallFunc;
using engine::Node;
using engine::ScaleTo;
using engine::Sequence;
using engine::Vec2;

TQModalDialog::TQModalDialog() = default;

TQModalDialog::~TQModalDialog() = default;

// A dialog whose init fails is deleted directly, as it has not been autoreleased yet. A good one
// is autoreleased, so the caller must attach or retain it to keep it.
TQModalDialog* TQModalDialog::create(RZBase* content, bool autoRemove) {
    auto* dialog = new TQModalDialog();
    if (dialog->init(content, autoRemove)) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

bool TQModalDialog::init(RZBase* content, bool autoRemove) {
    if (!RZLayer::init()) return false;
    _content = content;
    _maskOpacity = 150;
    _maskDuration = 0.5f;
    _autoRemove = autoRemove;
    _shown = false;
    setVisible(false);

    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(true);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    setCustomizeTouchRect(engine::Rect(0.f, 0.f, win.width, win.height), false);

    // The mask starts fully transparent and fades up to _maskOpacity when shown; 150 of 255 is
    // about 59 percent black.
    _mask = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255));
    _mask->setOpacity(0);
    addChild(_mask, 1);

    if (Node* node = contentNode()) {
        // The animations work from this saved scale, so it has to be taken before any of them
        // changes the node.
        _content->saveCurrentScale();
        _content->saveCurrentPosition();
        _content->saveCurrentRotation();
        // Taps on the content never reach the dialog or what lies under it.
        _content->setClickAble(true);
        _content->noClickMoveEffect();
        _content->setTouchSwallowsTouches(true);
        // The state is saved before disabling because show restores it. The other way round, show
        // would bring back a disabled content, and close would then return at once.
        _content->saveCurrentEnabled(true);
        _content->setEnabled(false, true);
        addChild(node, 100);
    }
    setKeyEscapeClose(true);
    return true;
}

Node* TQModalDialog::contentNode() const {
    return _content ? _content->nodeInstance() : nullptr;
}

Node* TQModalDialog::getContentNode() const {
    return contentNode();
}

float TQModalDialog::savedScale() const {
    return _content ? _content->getSavedScale() : 1.f;
}

void TQModalDialog::setOnClickOutside(const TouchCallback& callback) {
    setOnClick(callback);
    // Clearing the tap callback would also stop the dialog taking touches, and the screen below
    // would get them.
    setClickAble(true);
}

void TQModalDialog::setClickOutsideClose(bool on) {
    if (on)
        setOnClickOutside([this](Node*, RZTouchEvent*) { invokeOrClose(); });
    else
        setOnClickOutside(TouchCallback());
}

// Turning it on twice keeps the one bar. Turning it off clears the pointer as well, so it can be
// turned on again later.
void TQModalDialog::setKeyEscapeClose(bool on) {
    if (on) {
        if (_backKeyBar) return;
        _backKeyBar = TQToolbar::createBackKey([this] { invokeOrClose(); });
        if (_backKeyBar) addChild(_backKeyBar, -1);
        return;
    }
    if (_backKeyBar) {
        _backKeyBar->removeFromParentAndCleanup(true);
        _backKeyBar = nullptr;
    }
}

// Both corners are converted so that the mask fits even when the dialog is moved or scaled. For a
// window of 800 by 600 and a dialog with its origin at 100, 50 and scale 0.5, the corners become
// -200, -100 and 1400, 1100, so the mask is 1600 by 1200. The minimum and the absolute values also
// cover a mirrored dialog.
void TQModalDialog::coverWindowWithMask() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // The window's corners in the mask's parent space, where its position and size live.
    const Vec2 a = convertToNodeSpace(Vec2(0.f, 0.f));
    const Vec2 b = convertToNodeSpace(Vec2(win.width, win.height));
    _mask->setPosition(Vec2(std::min(a.x, b.x), std::min(a.y, b.y)));
    _mask->setContentSize(engine::Size(std::abs(b.x - a.x), std::abs(b.y - a.y)));
}

// Does nothing while the dialog is visible, which includes the 0.6 seconds after a close starts.
// The type is kept so that close(-1) can use the matching animation.
void TQModalDialog::show(int type) {
    if (isVisible()) return;
    _showType = type;
    _shown = false;
    if (Node* node = contentNode()) {
        node->setVisible(false);
        _content->restoreSavedEnabled(true);
    }
    setVisible(true);
    // Measured at each show, since the dialog may have been placed or scaled after init.
    coverWindowWithMask();
    doShowMaskLayer();
    doShowAnimation(type);
}

void TQModalDialog::doShowMaskLayer() {
    // A fade still running from an earlier show or close would otherwise go on changing the
    // opacity against the new one.
    _mask->stopAllActions();
    _mask->runAction(engine::FadeTo::create(_maskDuration, _maskOpacity));
}

// Type 1 bounces for 0.4 seconds: with a saved scale of 0.8 the content goes from 0.4 to 0.96,
// 0.64 and back to 0.8. Type 2 grows for 0.5 seconds and overshoots slightly before settling. Both
// end in onDialogShown.
void TQModalDialog::doShowAnimation(int type) {
    Node* node = contentNode();
    if (!node) return;
    const float s = savedScale();
    node->stopAllActions();
    node->setScale(s * 0.5f);
    auto shown = [this] { onDialogShown(); };
    if (type == 1) {
        _content->runActionFadeInSavedOpacity(0.3f, 0.f, true, 0, false);
        node->runAction(Sequence::create(engine::Show::create(), ScaleTo::create(0.2f, s * 1.2f),
                                         ScaleTo::create(0.1f, s * 0.8f), ScaleTo::create(0.1f, s),
                                         CallFunc::create(shown), nullptr));
    } else if (type == 2) {
        _content->runActionFadeInSavedOpacity(0.3f, 0.f, true, 0, false);
        node->runAction(Sequence::create(engine::Show::create(),
                                         engine::EaseBackOut::create(ScaleTo::create(0.5f, s)),
                                         CallFunc::create(shown), nullptr));
    }
}

void TQModalDialog::onDialogShown() {
    _shown = true;
    if (_shownCallback) {
        // Calling a copy lets the handler replace or clear the stored callback while it is
        // running.
        DialogCallback callback = _shownCallback;
        callback(this);
    }
}

void TQModalDialog::close(int type) {
    if (!_content || !_content->isEnabled()) return;
    // The callbacks may let go of the dialog; it stays alive until close is done.
    retain();
    // Disabling comes before the close callback, so a handler that calls close again is stopped by
    // the check at the top and the callback does not run twice.
    _content->setEnabled(false, true);
    // This has to come before doCloseHide, which runs its timers on this same node.
    stopAllActions();
    doHideMaskLayer();
    doEventClosed();
    doCloseHide();
    // -1 means the type given to the last show.
    doCloseAnimation(type == -1 ? _showType : type);
    release();
}

void TQModalDialog::doHideMaskLayer() {
    _mask->stopAllActions();
    _mask->runAction(engine::FadeTo::create(_maskDuration, 0));
}

void TQModalDialog::doEventClosed() {
    if (_closeCallback) {
        DialogCallback callback = _closeCallback;
        callback(this);
    }
}

// The 0.6 seconds outlast the 0.5 of the mask's fade and the longest close animation, so nothing
// is cut off. Removal follows 0.1 seconds after hiding.
void TQModalDialog::doCloseHide() {
    runAction(Sequence::create(engine::DelayTime::create(0.6f), engine::Hide::create(), nullptr));
    if (_autoRemove)
        runAction(
            Sequence::create(engine::DelayTime::create(0.7f), engine::RemoveSelf::create(true), nullptr));
}

void TQModalDialog::doCloseAnimation(int type) {
    Node* node = contentNode();
    if (!node) return;
    const float s = savedScale();
    node->stopAllActions();
    if (type == 1) {
        _content->runActionFadeOut(0.2f, 0.2f, false, 0, false);
        // Swells to 1.3 times the saved scale and then shrinks to a tenth of it. The small scale
        // left behind does no harm, because the next show sets the scale afresh.
        node->runAction(Sequence::create(ScaleTo::create(0.2f, s * 1.3f), ScaleTo::create(0.2f, s * 0.1f),
                                         engine::Hide::create(), nullptr));
    } else if (type == 2) {
        _content->runActionFadeOut(0.2f, 0.3f, false, 0, false);
        node->runAction(Sequence::create(
            engine::Spawn::create(engine::FadeOut::create(0.5f),
                                  engine::EaseBackIn::create(ScaleTo::create(0.5f, 0.5f)), nullptr),
            engine::Hide::create(), nullptr));
    }
}

// Confirm is looked for before cancel, and the first one found decides: if it has no click
// callback the dialog closes, even when a cancel button exists.
void TQModalDialog::invokeOrClose() {
    RZBase* button = nullptr;
    for (int tag : {kTagConfirm, kTagCancel}) {
        button = RZBase::convertToRZBase(RZUtils::findChildByTag(contentNode(), tag));
        if (button) break;
    }
    if (!button || !button->getOnClick()) {
        close(-1);
        return;
    }
    Node* node = button->nodeInstance();
    // A button that is disabled or hidden leaves the dialog open; the key does not fall back to
    // closing.
    if (!button->isEnabled() || !RZUtils::isVisibleInParent(node)) return;
    // The button's own sound and bounce belong to a finger's press, not to the key.
    TouchCallback callback = button->getOnClick();
    // There is no touch behind this call, so a button's click callback must accept a null event.
    callback(node, nullptr);
}

bool TQModalDialog::touchBegan(engine::Touch* touch, engine::Event* event) {
    // A hidden or disabled dialog declines the touch, leaving it to what lies below.
    if (!isVisible() || !isEnabled()) return false;
    // The content is drawn above the dialog, so it has had the touch first. One over the content
    // reaches here only when the content would not take it: hidden until the show animation's
    // first frame, disabled from the start of a close while the dialog is still up. The screen
    // below must not get it, and it is no tap outside.
    _touchOverContent = _content && _content->containsTouchLocation(touch);
    return RZLayer::touchBegan(touch, event);
}

// What counts is where the touch began: one that starts on the content and ends on the mask is not
// a tap outside.
void TQModalDialog::doEventClick(Node* node, RZTouchEvent* event) {
    if (!_touchOverContent) RZLayer::doEventClick(node, event);
}

void TQModalDialog::doEventDblClick(Node* node, RZTouchEvent* event) {
    if (!_touchOverContent) RZLayer::doEventDblClick(node, event);
}
