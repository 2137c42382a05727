#pragma once

#include <cstdint>
#include <functional>

#include "framework/layers/RZLayer.h"

namespace engine {
class Event;
class LayerColor;
class Node;
class Touch;
}  // namespace engine

class TQToolbar;

// The show and close animations of the modal dialogs. TQModalDialog has 1 and 2, TQModalDialogEx
// 1 to 10; in close, -1 repeats the type of the last show.
using TQModalDialogAnimationType = int;

// The modal host of one content node: a dark mask over the window, every touch that the content does
// not take kept from the screen below (also over the content while it is hidden or disabled), a
// numbered show animation and a numbered close animation.
//
// The content is disabled until the dialog shows and again from the moment it closes, so a dialog
// closes once per show and never before its first show. The device back key (and, when switched on,
// a tap outside the content) presses the content's confirm button (tag 3103), else its cancel button
// (3104), else closes the dialog.
//
// Lifetime: after close the layer hides 0.6 s later and, with auto remove, leaves its parent 0.7 s
// later. Without auto remove the same dialog can be shown again.
class TQModalDialog : public RZLayer {
public:
    using DialogCallback = std::function<void(TQModalDialog*)>;
    using TouchCallback = RZBase::TouchCallback;

    static constexpr int kTagConfirm = 3103;
    static constexpr int kTagCancel = 3104;

    // Null when the layer cannot initialise.
    static TQModalDialog* create(RZBase* content, bool autoRemove);

    ~TQModalDialog() override;

    // ---- Showing and closing
    virtual void show(int type);
    virtual void close(int type);
    // The back key and the outside tap: press 3103, else 3104, else close.
    virtual void invokeOrClose();

    bool isShowing() const { return isVisible(); }
    bool isShown() const { return isVisible() && _shown; }
    engine::Node* getContentNode() const;
    RZBase* getContent() const { return _content; }
    int getShowType() const { return _showType; }
    engine::LayerColor* getMaskLayer() const { return _mask; }
    TQToolbar* getBackKeyBar() const { return _backKeyBar; }

    // ---- Settings (the mask ones apply from the next fade)
    void setMaskOpacity(uint8_t opacity) { _maskOpacity = opacity; }
    uint8_t getMaskOpacity() const { return _maskOpacity; }
    void setMaskDuration(float seconds) { _maskDuration = seconds; }
    float getMaskDuration() const { return _maskDuration; }
    bool isAutoRemove() const { return _autoRemove; }
    void setOnDialogShown(const DialogCallback& callback) { _shownCallback = callback; }
    // Runs at the start of a close, before the close animation.
    void setOnDialogClose(const DialogCallback& callback) { _closeCallback = callback; }
    // A tap outside the content; an empty callback only stops the taps doing anything.
    void setOnClickOutside(const TouchCallback& callback);
    void setClickOutsideClose(bool on);
    void setKeyEscapeClose(bool on);

    // ---- Framework node: while showing and enabled, every touch the content does not take; only
    // those outside the content count as taps outside.
    bool touchBegan(engine::Touch* touch, engine::Event* event) override;
    void doEventClick(engine::Node* node, RZTouchEvent* event) override;
    void doEventDblClick(engine::Node* node, RZTouchEvent* event) override;
    using RZLayer::init;
    virtual bool init(RZBase* content, bool autoRemove);

protected:
    TQModalDialog();

    // Hooks, in the order show and close call them.
    virtual void doShowMaskLayer();
    virtual void doShowAnimation(int type);
    virtual void onDialogShown();
    virtual void doHideMaskLayer();
    virtual void doEventClosed();
    virtual void doCloseHide();
    virtual void doCloseAnimation(int type);

    // The content node (null when there is none).
    engine::Node* contentNode() const;
    // The scale the content had when the dialog took it.
    float savedScale() const;
    // The mask over the whole window, whatever the dialog's own place and scale.
    void coverWindowWithMask();

    RZBase* _content = nullptr;
    uint8_t _maskOpacity = 150;
    float _maskDuration = 0.5f;
    bool _autoRemove = false;
    bool _shown = false;
    // The touch in hand began over the content (which did not take it).
    bool _touchOverContent = false;
    TQToolbar* _backKeyBar = nullptr;
    engine::LayerColor* _mask = nullptr;
    int _showType = 0;
    DialogCallback _closeCallback;
    DialogCallback _shownCallback;
};
