#pragma once

#include <functional>
#include <vector>

#include "core/scene/PBase.h"
#include "engine/math/Vec2.h"

namespace engine {
class Label;
class Node;
}  // namespace engine
class Model;
class RZButton;
class RZLayer;
class RZSkeletonAnimation;
class RZSprite;
class RZTouchEvent;

// The hero's dress-up room. A wardrobe book with one page per dress-up part (clothes, hats, faces,
// things to hold), nine items a page: dragging an item onto the hero or tapping it puts it on,
// tapping the worn item's placeholder takes it off, and a random button dresses every part. The
// phone room beside it hangs the earned pendants on the phone and shows the smiley level machine;
// a camera button takes a photo of the room without the controls. The outfit is stored when the
// player leaves by the back button.
//
// The sources split by concern: P030.cpp (life cycle, back, camera), P030Book.cpp (pages and
// items), P030Phone.cpp (phone room, pendants, slides), P030Machine.cpp (level machine).
class P030 : public PBase {
public:
    static constexpr int kPartCount = 4;
    static constexpr int kItemCount = 9;
    static constexpr int kPendantCount = 9;

    static engine::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    P030() = default;

    GameNumber getGameNumber() const override { return 14; }
    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onBackButtonClick(engine::Node* node, RZTouchEvent* event) override;

    // What a player sees, for tests and the hero's reactions.
    Model* getHero() const { return _hero; }
    int getOpenPage() const { return _openPage; }
    bool isPhoneOpen() const { return _phoneState == 0; }
    bool isTouchEnabled() const { return _touchEnabled; }
    RZLayer* getPage(int part) const;
    RZSkeletonAnimation* getMachine() const { return _machine; }
    RZSkeletonAnimation* getPendant() const { return _pendant; }
    int getRewardedSmileys() const { return _rewardedSmileys; }

private:
    // ---- Book and items
    void initRandom();
    void initVimsy();
    void initPaper();
    void setBookClick(int page);
    void onPaperClick(engine::Node* node, RZTouchEvent* event);
    void paperIn();
    void paperOut(int next);
    bool onSubItemTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onSubItemWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onSubItemTouchEnded(engine::Node* node, RZTouchEvent* event);
    void onSubItemGrayClick(engine::Node* node, RZTouchEvent* event);
    void subItemRestore(int part);
    void modelChangeCloth(int part, int item, bool withEffects);
    void onRandomClick(engine::Node* node, RZTouchEvent* event);

    // ---- Camera, phone room and slides
    void initCamera();
    void onCameraClick(engine::Node* node, RZTouchEvent* event);
    void initOtherToolPos();
    void onBgClick(engine::Node* node, RZTouchEvent* event);
    void initPhone();
    void onPhonePaperClick(engine::Node* node, RZTouchEvent* event);
    void movePhone(const engine::Vec2& target);
    void moveBook(const engine::Vec2& target);
    void moveVimsy(const engine::Vec2& target);
    void moveMachine(const engine::Vec2& target);
    void moveButtons(bool away);
    // The slides the phone room starts a second later; closing the room drops what still waits.
    void runLater(int tag, float delay, const std::function<void()>& step);
    void cancelLater(int tag);
    bool onPhoneSubItemTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onPhoneSubItemWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onPhoneSubItemTouchEnded(engine::Node* node, RZTouchEvent* event);
    void onPhoneSubItemGrayClick(engine::Node* node, RZTouchEvent* event);
    void phoneChangeCloth(int index);
    void phoneSubItemRestore();
    void setIcon(int count);
    void setPendant(int index);
    void playPendantSwing();

    // ---- Level machine
    void initMachine();
    void initSmiley();
    void calculateSmiley(int count);
    void initMachineIcon();
    void onAniComplete(int track, int loopCount);
    bool onMachineTouchAble(engine::Node* node, RZTouchEvent* event);
    // Sets the machine's speed; its idle keeps running at the normal pace whatever the fill's speed.
    void setMachineSpeed(float scale);
    void endFastForward();

    // A drag leaves a hidden copy at the item's home; shared by the wardrobe items and pendants.
    void makeDragCopy(RZSprite* item, std::vector<RZSprite*>& list);
    // Ends a drag: the dragged piece fades out onto the scene; true when it was dropped on target.
    bool dropDragged(RZSprite* item, engine::Node* target);

    bool _touchEnabled = true;
    RZButton* _random = nullptr;
    Model* _hero = nullptr;
    RZLayer* _heroLayer = nullptr;
    RZLayer* _background = nullptr;
    RZLayer* _book = nullptr;
    engine::Node* _paperLeft = nullptr;
    std::vector<RZLayer*> _pages;
    std::vector<std::vector<RZSprite*>> _items;
    int _openPage = -1;
    std::vector<std::vector<RZSprite*>> _placeholders;

    RZSprite* _camera = nullptr;
    int _phoneState = -1;
    engine::Vec2 _phoneOpen, _phoneAside, _phoneHome;
    engine::Vec2 _bookAway, _bookHome;
    engine::Vec2 _heroHome, _heroAway;
    engine::Vec2 _machineHome, _machineAway;
    engine::Vec2 _backHome, _backAway, _cameraHome, _cameraAway, _randomHome, _randomAway;
    RZLayer* _phoneLayer = nullptr;
    engine::Node* _phone = nullptr;
    RZSkeletonAnimation* _pendant = nullptr;
    std::vector<RZSprite*> _icons;
    std::vector<RZSprite*> _iconPlaceholders;
    std::vector<RZSprite*> _shadows;
    int _rewardedSmileys = 0;

    RZSkeletonAnimation* _machine = nullptr;
    engine::Label* _count = nullptr;
    std::vector<RZSprite*> _machineIcons;
    bool _fastForward = true;
    int _total = 0;
    int _current = 0;
    int _targetLevel = 0;
    int _animatedLevel = 1;
    float _fraction = 1.f;
};
