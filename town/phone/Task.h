#pragma once

#include <cstdint>
#include <functional>

#include "framework/layers/RZLayer.h"

namespace engine {
class Image;
class Node;
}  // namespace engine
class EEvent;
class RZLayerJson;
class RZScrollLayer;
class RZSkeletonAnimation;
class RZSprite;
class RZTouchEvent;
class TQModalDialogEx;

// The phone the town map opens over itself: one note per task of today (at most six), a mail with
// the customer's picture and help voice behind each open task, from which the player goes to the
// building, deletes the task or comes back; the sleep question when the day may end, and the hero's
// button to the dress-up room. A tap on the frame's picture does nothing; a tap beside it or on a
// see-through part of it closes the phone.
//
// Every way out (closing, sleeping, the dress-up room) frees the frame's hit-test image; closing is
// one-shot, so the hide callback runs once with the chosen building id (0 for none).
class Task : public RZLayer {
public:
    using HideCallback = std::function<void(intptr_t buildingId)>;
    static constexpr int kZOrder = 800;
    static constexpr int kNotes = 6;

    // Null when the layer cannot be made; `parent` (the map) receives the dialog.
    static Task* create(engine::Node* parent);
    virtual bool init(engine::Node* parent);
    ~Task() override;

    void show();
    // Closes the dialog and runs the hide callback with the building id; a second call does nothing.
    void hide(intptr_t buildingId);
    void setOnHideCallBack(const HideCallback& callback) { _hideCallback = callback; }

    bool isReady() const { return _ready; }
    bool isHiding() const { return _hiding; }
    RZLayerJson* getLayout() const { return _layout; }
    TQModalDialogEx* getDialog() const { return _dialog; }
    EEvent* getCurrentEvent() const { return _currentEvent; }
    // Whether the frame's hit-test image is held (freed on every way out).
    bool holdsFrameImage() const { return _frameImage != nullptr; }

protected:
    Task() = default;

private:
    void initClose();
    void initNodeLayer();
    void initMailLayer();
    void showMail();
    void hideMail(float delay);
    void showSleep();
    void updateVoc(float dt);
    void freeFrameImage();
    bool onCloseTouchAble(engine::Node* node, RZTouchEvent* event);
    void onCloseClick(engine::Node* node, RZTouchEvent* event);
    bool onSubItemTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onSubItemWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onSubItemTouchEnd(engine::Node* node, RZTouchEvent* event);
    // The touch lies in the list area (the moving layer's custom rectangle, in its parent's space).
    bool inListArea(RZTouchEvent* event) const;
    bool frameTakesTouch(RZTouchEvent* event) const;
    void onBack(engine::Node* node, RZTouchEvent* event);
    void onGo(engine::Node* node, RZTouchEvent* event);
    void onDelete(engine::Node* node, RZTouchEvent* event);
    void onYes(engine::Node* node, RZTouchEvent* event);
    void onNo(engine::Node* node, RZTouchEvent* event);
    void onSleep(engine::Node* node, RZTouchEvent* event);
    void onVimsy(engine::Node* node, RZTouchEvent* event);
    void playTimeline(const char* name, const std::function<void()>& atEnd);

    HideCallback _hideCallback;
    engine::Node* _parent = nullptr;
    TQModalDialogEx* _dialog = nullptr;
    RZLayerJson* _layout = nullptr;
    bool _ready = false;
    bool _hiding = false;
    engine::Image* _frameImage = nullptr;
    RZSprite* _frame = nullptr;
    RZLayer* _moveLayer = nullptr;
    engine::Node* _noteLayer = nullptr;
    engine::Node* _mailLayer = nullptr;
    RZBase* _mailBg = nullptr;
    RZScrollLayer* _scroll = nullptr;
    RZSkeletonAnimation* _sleep = nullptr;
    bool _sleepShown = false;
    bool _noteTap = false;
    RZSprite* _mailLogo = nullptr;
    engine::Node* _mail = nullptr;
    engine::Node* _npc = nullptr;
    RZBase* _back = nullptr;
    engine::Node* _deleteIcon = nullptr;
    RZSkeletonAnimation* _voc = nullptr;
    EEvent* _currentEvent = nullptr;
};
