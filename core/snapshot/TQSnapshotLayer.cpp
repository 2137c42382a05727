/*
 * Turns a captured texture into a framed photo with buttons, on a layer that init leaves invisible
 * and disabled. The snapShow overloads capture a picture and pass it to show, which swaps the
 * photo sprite, calls layOut to size the frame, photo and buttons together, then reveals the
 * controls at once or after the flash. Buttons should be added before a show, since layOut places
 * those it finds. Clicks and the back key both end in the owner's callback, through onButtonClick
 * and hide.
 */
#include "core/snapshot/TQSnapshotLayer.h"

#include "core/widgets/TQToolbar.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/Hide.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/sprites/Sprite.h"
#include "engine/textures/Texture2D.h"
#include "framework/buttons/RZButton.h"
#include "framework/utils/RZUtils.h"

using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

void logLine(const char* function, const char* message) {
    engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", function, message);
}

}  // namespace

TQSnapshotLayer::TQSnapshotLayer() = default;

TQSnapshotLayer::~TQSnapshotLayer() = default;

// The returned layer is autoreleased, so the caller must add it to a parent or retain it to keep
// it. A failed init deletes the half-built layer here.
TQSnapshotLayer* TQSnapshotLayer::create(const ClickCallback& callback) {
    auto* layer = new TQSnapshotLayer();
    if (layer->init(callback)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool TQSnapshotLayer::init(const ClickCallback& callback) {
    if (!RZLayer::init()) return false;
    _firstEnter = true;
    _clickCallback = callback;
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(true);
    const Size win = engine::Director::getInstance()->getWinSize();
    setCustomizeTouchRect(Rect(0.f, 0.f, win.width, win.height), false);
    setVisible(false);
    setEnabled(false, true);

    _frame = engine::Sprite::create("snapshotBg.png");
    if (!_frame) {
        logLine("TQSnapshotLayer::init", "snapshotBg.png");
        return false;
    }
    addChild(_frame, 0);
    // These default scales stretch the frame to the visible width or height. layOut reads them at
    // every show, so a value put in through the setters must come after init.
    const Size visible = engine::Director::getInstance()->getVisibleSize();
    const Size& frame = _frame->getContentSize();
    _scaleToWidth = visible.width / frame.width;
    _scaleToHeight = visible.height / frame.height;

    // The back key hides with notify on, so the owner hears of it as a click on the close button.
    if (TQToolbar* bar = TQToolbar::createBackKey([this] { hide(true); })) addChild(bar);
    return true;
}

RZButton* TQSnapshotLayer::addButton(const std::string& file, int tag, float scale, float x, float y,
                                     const char* selectedSuffix, const char* selectedFile,
                                     int touchPriority) {
    RZButton* button = RZButton::create(file);
    if (!button) {
        logLine("TQSnapshotLayer::addButton", file.c_str());
        return nullptr;
    }
    button->setGlobalZOrder(getGlobalZOrder());
    button->setTag(tag);
    button->setScale(scale);
    button->setSelectedSpriteSuffix(selectedSuffix, selectedFile, false);
    button->setTouchPriority(touchPriority);
    button->setClickAble(true);
    button->setTouchSwallowsTouches(true);
    button->setOnClick([this](Node* node, RZTouchEvent* event) { onButtonClick(node, event); });
    if (selectedSuffix && selectedFile) button->noClickMoveEffect();
    // Buttons start disabled, like the layer, and setControlVisibleEnabled turns them on once a
    // photo is shown.
    button->setEnabled(false, true);
    if (tag == kTagClose)
        _closeButton = button;
    else
        _rowButtons.push_back(button);
    if (x != 0.f || y != 0.f) button->setPosition(x, y);
    addChild(button, 2);
    return button;
}

// A null texture leaves the layer as it was, with any earlier photo still in place. The photo must
// be a child before layOut runs, because layOut measures it.
void TQSnapshotLayer::show(engine::Texture2D* texture, bool withFlash) {
    if (!texture) {
        logLine("TQSnapshotLayer::show", "no picture to show");
        return;
    }
    if (_photo) _photo->removeFromParentAndCleanup(true);
    _photo = engine::Sprite::createWithTexture(texture);
    addChild(_photo, 1);
    layOut();
    setVisible(true);
    if (withFlash)
        playCameraEffect();
    else
        setControlVisibleEnabled(true);
}

void TQSnapshotLayer::layOut() {
    const Size win = engine::Director::getInstance()->getWinSize();
    const Size visible = engine::Director::getInstance()->getVisibleSize();
    const float tw = static_cast<float>(_photo->getTexture()->getPixelsWide());
    const float th = static_cast<float>(_photo->getTexture()->getPixelsHigh());
    const bool portrait = win.height > win.width;
    const Size& f = _frame->getContentSize();

    // One axis fills the screen and the other follows the photo's ratio. Landscape example: a
    // 1000x700 frame picture, a 1000x700 visible area and a 1000x700 photo give sy = 1 and sx =
    // (700 * 1000 / 700 - 20) / 1000 = 0.98, so the frame is 980 wide.
    float sx, sy;
    if (portrait) {
        sx = _scaleToWidth;
        sy = (f.width * _scaleToWidth * (th / tw) - 15.f) / f.height;
    } else {
        sx = (f.height * _scaleToHeight * (tw / th) - 20.f) / f.width;
        sy = _scaleToHeight;
    }
    _frame->setScale(sx, sy);
    _frame->setPosition(win.width / 2.f, win.height / 2.f);
    // Read after scaling and positioning, because everything below is placed against the frame's
    // final edges.
    const Rect b = _frame->getBoundingBox();

    if (_closeButton) {
        if (portrait) {
            _closeButton->setAnchorPoint(Vec2(1.f, 1.f));
            _closeButton->setPosition(b.getMaxX() - 5.f, b.getMaxY());
        } else {
            _closeButton->setAnchorPoint(Vec2(0.5f, 0.5f));
            _closeButton->setPosition(b.getMaxX() - 66.f * sx, b.getMaxY() - 42.f * sy);
        }
    }

    // In the same example the photo scale is 0.775, giving 775 x 542.5. The spare height is 157.5,
    // of which 0.4, or 63, goes above the photo and the rest is left for the buttons.
    const float photoScale = portrait ? visible.width / tw * 0.8f : visible.height / th * 0.775f;
    _photo->setScale(photoScale);
    _photo->setAnchorPoint(Vec2(0.5f, 1.f));
    const float photoW = tw * photoScale;
    const float photoH = th * photoScale;
    const float photoTop = portrait ? b.getMaxY() - (b.size.width - 16.f * sx - photoW) * 0.5f
                                    : b.getMaxY() - (b.size.height - photoH) * 0.4f;
    _photo->setPosition(win.width / 2.f, photoTop);
    const Rect p = _photo->getBoundingBox();

    const float y = p.getMinY() - (p.getMinY() - (b.getMinY() + 34.f * sy)) / 2.f;
    if (_rowButtons.size() == 1) {
        RZButton* button = _rowButtons[0];
        const float w = button->getContentSize().width * button->getScaleX();
        button->setPosition(p.getMaxX() - w / 2.f - 20.f, y);
    } else if (!_rowButtons.empty()) {
        float total = 0.f;
        for (RZButton* button : _rowButtons) total += button->getContentSize().width * button->getScaleX();
        // Equal gaps before, between and after the buttons: three of width 100 under a 775 wide
        // photo get (775 - 300) / 4 = 118.75 each. The running edge starts at the photo's left
        // side, as photo and frame share a centre.
        const float gap = (p.size.width - total) / static_cast<float>(_rowButtons.size() + 1);
        float right = b.getMinX() + (b.size.width - p.size.width) / 2.f;
        for (RZButton* button : _rowButtons) {
            const float w = button->getContentSize().width * button->getScaleX();
            button->setPosition(right + gap + w / 2.f, y);
            right += gap + w;
        }
    }

    // With the default scales one axis already fits, so just the one derived from the photo can
    // overflow. The whole layer shrinks, which keeps the buttons aligned with the frame.
    if (b.size.width > visible.width)
        setScale(visible.width / b.size.width);
    else if (b.size.height > visible.height)
        setScale(visible.height / b.size.height);
}

void TQSnapshotLayer::playCameraEffect() {
    if (!_flash) {
        _flash = engine::Sprite::create("snapshotEffect.png");
        if (!_flash) {
            logLine("TQSnapshotLayer::playCameraEffect", "snapshotEffect.png");
            // Without the flash picture no action would bring the controls back, so they appear
            // immediately.
            setControlVisibleEnabled(true);
            return;
        }
        _flash->setScale(1000.f);
        addChild(_flash, 10010);
    }
    const Size win = engine::Director::getInstance()->getWinSize();
    // The layer may have been scaled by layOut, so the window's centre is converted into its own
    // coordinates.
    _flash->setPosition(convertToNodeSpace(Vec2(win.width / 2.f, win.height / 2.f)));
    setControlVisibleEnabled(false);
    // The sprite is reused: a pending callback from an earlier flash must not reveal the controls
    // early, and the last run left it hidden and transparent.
    _flash->stopAllActions();
    _flash->setVisible(true);
    _flash->setOpacity(255);
    _flash->runAction(engine::Sequence::create(
        engine::FadeOut::create(0.25f), engine::Hide::create(), engine::DelayTime::create(0.3f),
        engine::CallFunc::create([this] { setControlVisibleEnabled(true); }), nullptr));
}

void TQSnapshotLayer::snapShow(Node* node, const Rect& rect, bool withFlash, bool frameSize) {
    // The capture is evaluated before show runs, so a hidden layer is not yet visible when the
    // picture is taken.
    show(RZUtils::captureScreen(node, rect, frameSize), withFlash);
}

void TQSnapshotLayer::snapShow(Node* node, bool withFlash, bool frameSize) {
    snapShow(node, Rect(0.f, 0.f, 0.f, 0.f), withFlash, frameSize);
}

void TQSnapshotLayer::snapShow(const char* file, bool withFlash) {
    show(RZUtils::captureScreenFromFile(file ? file : ""), withFlash);
}

void TQSnapshotLayer::hide(bool notify) {
    setVisible(false);
    setControlVisibleEnabled(false);
    if (notify && _closeButton && _clickCallback) {
        // Calling a copy keeps the function object alive even if the callback replaces the stored
        // one through setOnButtonClick.
        ClickCallback callback = _clickCallback;
        callback(_closeButton, nullptr);
    }
}

void TQSnapshotLayer::onButtonClick(Node* node, RZTouchEvent* event) {
    // Hides without notifying, because the callback below already reports this click; notifying as
    // well would report it twice.
    if (node && node->getTag() == kTagClose) hide(false);
    if (_clickCallback) {
        ClickCallback callback = _clickCallback;
        callback(node, event);
    }
}

void TQSnapshotLayer::setControlVisibleEnabled(bool on) {
    setEnabled(on, true);
    if (_closeButton) {
        _closeButton->setEnabled(on, true);
        _closeButton->setVisible(on);
    }
    for (RZButton* button : _rowButtons) {
        button->setEnabled(on, true);
        // A row button that was invisible when the layer first entered stays invisible while the
        // others return.
        button->setVisible(on && button->getSavedVisible());
    }
    _frame->setVisible(on);
    if (_photo) _photo->setVisible(on);
}

void TQSnapshotLayer::onEnter() {
    RZLayer::onEnter();
    // Visibility is saved on the first enter alone, since a later one could find the buttons
    // hidden by setControlVisibleEnabled and record that as the owner's choice.
    if (!_firstEnter) return;
    _firstEnter = false;
    for (RZButton* button : _rowButtons) button->saveCurrentVisible();
}
