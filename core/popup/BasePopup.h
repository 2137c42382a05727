#pragma once

#include <functional>

#include "framework/layers/RZLayer.h"

namespace engine {
class Node;
}

class RZLayerJson;
class TQModalDialogEx;

// The popup kinds: 0 asks yes or no; any other value has a single ok button.
using kPopupType = int;

// The game's question box: the layout "game/json/p040_popup.json" with a text and either a yes and
// a no button or an ok button, shown above everything in a modal dialog. The buttons take no taps
// until the layout's "showButton" timeline has played; each one runs the caller's callback, plays
// the click sound and closes the box. The back key answers no (or ok), under the same rule.
//
// The dialog removes itself, and the popup with it, 0.7 s after a button closes it.
class BasePopup : public RZLayer {
public:
    using ButtonCallback = std::function<void(engine::Node*, RZTouchEvent*)>;

    static constexpr kPopupType kPopupYesNo = 0;
    static constexpr kPopupType kPopupOk = 1;

    // Null when the layer or its layout cannot be made; a null parent means the running scene.
    static BasePopup* create(engine::Node* parent, kPopupType type);

    ~BasePopup() override;

    using RZLayer::init;
    virtual bool init(engine::Node* parent, kPopupType type);

    // The text, with colour mark-up, centred and wrapped at spaces to the box's width.
    void setText(const char* text);
    void show();
    void hide();

    void setOnYesClick(const ButtonCallback& callback) { _yesCallback = callback; }
    void setOnNoClick(const ButtonCallback& callback) { _noCallback = callback; }
    void setOnOKClick(const ButtonCallback& callback) { _okCallback = callback; }

    // Shows the layout's node of that name (nothing when it has none).
    void setSpriteShow(const char* name);
    void showP004Layer();

    void onYesButtonClick(engine::Node* node, RZTouchEvent* event);
    void onNoButtonClick(engine::Node* node, RZTouchEvent* event);
    void onOkButtonClick(engine::Node* node, RZTouchEvent* event);

    TQModalDialogEx* getDialog() const { return _dialog; }
    RZLayerJson* getLayout() const { return _layout; }
    kPopupType getType() const { return _type; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;

protected:
    BasePopup();

private:
    void answer(const ButtonCallback& callback, engine::Node* node, RZTouchEvent* event);
    void enableButtons();
    void onBackKey();

    engine::Node* _parent = nullptr;
    TQModalDialogEx* _dialog = nullptr;
    RZLayerJson* _layout = nullptr;
    kPopupType _type = kPopupYesNo;
    ButtonCallback _okCallback;
    ButtonCallback _yesCallback;
    ButtonCallback _noCallback;
};
