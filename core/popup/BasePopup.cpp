/*
 * Shows a modal message with either yes and no buttons or a single ok button, and reports the
 * answer through a callback. init loads the layout, binds the buttons while they are disabled and
 * places a modal dialog on the parent; show opens that dialog, plays the button animation and
 * enables the buttons at its last frame. Clicks and the back key end in answer, which runs the
 * callback and closes the dialog. The other methods use _layout and _dialog unchecked, so init
 * must have succeeded first.
 */
#include "core/popup/BasePopup.h"

#include "core/common/UIScale.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/popup/SimpleHtmlParse.h"
#include "core/sound/Common.h"
#include "core/widgets/TQToolbar.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/label/Label.h"
#include "engine/node/Scene.h"
#include "framework/layout/RZActionTimeline.h"
#include "framework/layout/RZLayerJson.h"

using engine::Node;

namespace {

const char* const kLayoutFile = "game/json/p040_popup.json";

}  // namespace

BasePopup::BasePopup() = default;

BasePopup::~BasePopup() = default;

BasePopup* BasePopup::create(Node* parent, kPopupType type) {
    auto* popup = new BasePopup();
    // The popup joins the autorelease pool only once init has succeeded, so a failed one is
    // deleted directly and the caller gets null.
    if (popup->init(parent, type)) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

bool BasePopup::init(Node* parent, kPopupType type) {
    if (!RZLayer::init()) return false;
    for (const char* key : {"Common:button", "Common:close", "Common:popup"}) Common::sound.preloadOne(key);

    // Without a parent the running scene is used. That can be null as well, before the first scene
    // runs, hence the check below.
    _parent = parent ? parent : engine::Director::getInstance()->getRunningScene();
    _type = type;
    if (!_parent) {
        engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "BasePopup::init",
                         "no scene to show on");
        return false;
    }
    _layout = RZLayerJson::create(kLayoutFile);
    if (!_layout) {
        engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "BasePopup::init", kLayoutFile);
        return false;
    }
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // With the anchor honoured and set to the middle, the layout is centred and scales about its
    // centre: in a 1136 by 640 window it sits at (568, 320).
    _layout->setIgnoreAnchorPointForPosition(false);
    _layout->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    _layout->setPosition(win.width / 2.f, win.height / 2.f);
    _layout->setScale(TO_SCALE_HEIGHT);
    addChild(_layout, 0);

    const bool yesNo = _type == kPopupYesNo;
    if (Node* layer = _layout->getSubNode("yesLayer")) layer->setVisible(yesNo);
    if (Node* layer = _layout->getSubNode("okLayer")) layer->setVisible(!yesNo);
    auto bind = [this](const char* name, void (BasePopup::*handler)(Node*, RZTouchEvent*)) {
        RZBase* button = _layout->setSubNodeOnClick(
            name, [this, handler](Node* node, RZTouchEvent* event) { (this->*handler)(node, event); }, 2, 0,
            true);
        // Buttons start disabled, so a tap during the opening does nothing until enableButtons
        // runs. A button missing from the layout is logged and init carries on.
        if (button)
            button->setEnabled(false, true);
        else
            engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "BasePopup::init no button",
                             name);
    };
    if (yesNo) {
        bind("yes", &BasePopup::onYesButtonClick);
        bind("no", &BasePopup::onNoButtonClick);
    } else {
        bind("ok", &BasePopup::onOkButtonClick);
    }

    _dialog = TQModalDialogEx::create(this, true);
    if (!_dialog) return false;
    _parent->addChild(_dialog, 99999);
    // Closing by the dialog's own escape key is turned off so that the back key goes through
    // onBackKey and the caller's callback still runs.
    _dialog->setKeyEscapeClose(false);

    if (TQToolbar* bar = TQToolbar::createBackKey([this] { onBackKey(); })) addChild(bar);
    return true;
}

// The back key counts as "no" on a yes/no popup and as "ok" otherwise, and is ignored while that
// button is disabled. The callback then receives a null node and a null event, so it must accept
// both.
void BasePopup::onBackKey() {
    RZBase* button = _layout->getSubBase(_type == kPopupYesNo ? "no" : "ok");
    if (!button || !button->isEnabled()) return;
    if (_type == kPopupYesNo)
        onNoButtonClick(nullptr, nullptr);
    else
        onOkButtonClick(nullptr, nullptr);
}

void BasePopup::setText(const char* text) {
    engine::Label* label = _layout->getSubLabel("text");
    if (!label) return;
    label->setHorizontalAlignment(engine::TextHAlignment::CENTER);
    // The wrap width comes from the node that holds the label and is set before the text goes in.
    if (Node* parent = label->getParent()) label->setMaxLineWidth(parent->getContentSize().width);
    label->setLineBreakWithoutSpace(false);
    SimpleHtmlParse::formatLabelWithColor(label, text ? text : "");
}

void BasePopup::show() {
    // The steps are chained: dialog shown, animation played, last frame reached, buttons enabled.
    // The handler is set before show so that it is in place when the dialog reports.
    _dialog->setOnDialogShown([this](TQModalDialog*) {
        _layout->playAnimation("showButton", false, false, nullptr, [this](RZActionTimeline* timeline) {
            timeline->setLastFrameCallFunc([this] { enableButtons(); });
        });
    });
    _dialog->show(4);
}

void BasePopup::enableButtons() {
    // All three names are tried whatever the popup type; init has hidden the layer of the unused
    // kind.
    for (const char* name : {"yes", "no", "ok"})
        if (RZBase* button = _layout->getSubBase(name)) button->setEnabled(true, true);
}

void BasePopup::hide() {
    _dialog->close(-1);
}

void BasePopup::setSpriteShow(const char* name) {
    if (Node* node = name ? _layout->getSubNode(name) : nullptr) node->setVisible(true);
}

void BasePopup::showP004Layer() {
    setSpriteShow("p004Layer");
}

void BasePopup::answer(const ButtonCallback& callback, Node* node, RZTouchEvent* event) {
    // The caller's callback may drop its hold on the popup; the popup stays until it is closed.
    retain();
    if (callback) {
        // Running a copy keeps the callable alive even if the callback replaces or clears the
        // member it came from.
        ButtonCallback copy = callback;
        copy(node, event);
    }
    Common::sound.play("Common:button");
    hide();
    // This must stay last, because it may destroy the popup; hide above still needs _dialog.
    release();
}

void BasePopup::onYesButtonClick(Node* node, RZTouchEvent* event) {
    answer(_yesCallback, node, event);
}

void BasePopup::onNoButtonClick(Node* node, RZTouchEvent* event) {
    answer(_noCallback, node, event);
}

void BasePopup::onOkButtonClick(Node* node, RZTouchEvent* event) {
    answer(_okCallback, node, event);
}

void BasePopup::onEnter() {
    RZLayer::onEnter();
}

void BasePopup::onEnterTransitionDidFinish() {
    RZLayer::onEnterTransitionDidFinish();
}
