#pragma once

#include <functional>
#include <string>

#include "framework/layers/RZLayer.h"

namespace engine {
class Node;
}
class RZLayerJson;
class RZSkeletonAnimation;
class RZSprite;
class RZTouchEvent;
class TQModalDialogEx;

// The sticker book the town map opens from its book icon: five double pages of six boxes, one per
// sticker. A box shows its sticker once got and a grey outline before; a new sticker shines until its
// box is tapped, which also shows its description on the facing page. Pages turn with the two arrows
// or by swiping across the book.
//
// The map makes it over itself in a modal dialog (z 9999) that removes itself after closing; the
// back key and the back button close it. Closing is one-shot.
class Book : public RZLayer {
public:
    using HideCallback = std::function<void()>;
    static constexpr int kZOrder = 9999;
    static constexpr int kPages = 5;
    static constexpr int kBoxes = 6;

    // The sticker of box b (1 to 6) on page p (1 to 5): (p - 1) * 6 + b - 1.
    static int stickerOf(int page, int box) { return (page - 1) * kBoxes + box - 1; }

    static Book* create(engine::Node* parent);
    virtual bool init(engine::Node* parent);
    ~Book() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;

    // Opens the dialog and silences the map's sounds.
    void show();
    // Closes the dialog and runs the hide callback; a second call does nothing.
    void hide();
    void setOnHideCallBack(const HideCallback& callback) { _hideCallback = callback; }

    int getPage() const { return _page; }
    // -2 none, -1 a sticker not got yet, else the sticker whose description shows.
    int getShownDescription() const { return _shownDescription; }
    bool isHiding() const { return _hiding; }
    RZLayerJson* getLayout() const { return _layout; }
    TQModalDialogEx* getDialog() const { return _dialog; }

protected:
    Book() = default;

private:
    void onBackButtonClick();
    void onLeftButtonClick(engine::Node* node, RZTouchEvent* event);
    void onRightButtonClick(engine::Node* node, RZTouchEvent* event);
    void turn(engine::Node* node, int direction);
    bool onBookTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onBookWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onBookTouchEnded(engine::Node* node, RZTouchEvent* event);
    bool isTurning() const;
    void buttonShow();
    void buttonHide();
    void reloadGuangquan();
    void showGuangquan(int box);
    void showShuoming();
    void hideShuoming();
    void showNew();
    void hdieNew();
    void hideNewOne();
    void fadeOutNew(RZSkeletonAnimation* mark);
    void changeImage(int page, const char* suffix);
    void changeImageOne(const std::string& key, const std::string& file);

    HideCallback _hideCallback;
    engine::Node* _parent = nullptr;
    TQModalDialogEx* _dialog = nullptr;
    RZLayerJson* _layout = nullptr;
    RZSkeletonAnimation* _book = nullptr;
    RZSprite* _shuoming[3] = {};
    RZSkeletonAnimation* _new[kBoxes] = {};
    RZSprite* _guangquan[kBoxes] = {};
    int _page = 1;
    RZSprite* _left = nullptr;
    RZSprite* _right = nullptr;
    RZSprite* _back = nullptr;
    bool _swipeBack = false;
    bool _swipeForward = false;
    bool _tap = false;
    int _touchedBox = 1;
    int _shownDescription = -2;
    bool _hiding = false;
};
