#pragma once

#include <random>
#include <vector>

#include "core/scene/PBase.h"
#include "games/p012/ClockHands.h"

namespace engine {
class Node;
}
class RZLayer;
class RZLayerJson;
class RZSkeletonAnimation;
class RZSprite;
class TQModalDialogEx;

// The loft clock: the player gathers the clock's parts from the loft, fits them and the loose
// numbers together in a close-up, chooses a dial from a turning ring, and turns the minute hand
// back so that the loft's eleven broken sundries mend one by one, hour by hour.
//
// A per-frame state machine drives the game: each state acts once and moves to 1 ("wait") until an
// action, a touch or a hook sets the next one.
class P012 : public PBase {
public:
    static constexpr const char* kLoftLayout = "game/json/p012_loft.json";
    static constexpr const char* kCloseUpLayout = "game/json/p012_loft_fix.json";
    static constexpr int kNumbersToPlace = 5;
    static constexpr int kSundryCount = 11;
    static constexpr int kStyleCount = 4;

    enum State {
        kWait = 1,
        kBubbleIn = 2,
        kGatherPieces = 3,
        kLayOutPieces = 4,
        kFitPieces = 5,
        kNumbersOut = 6,
        kPlaceNumbers = 7,
        kShowDial = 8,
        kChooseDial = 9,
        kHandsAppear = 10,
        kTurnTime = 11,
        kHighFive = 12,
    };

    static engine::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void update(float dt) override;
    GameNumber getGameNumber() const override { return 12; }
    void gameInsideTransitionFinish() override;
    void onShowMeFiveDone() override;

    // What tests read: the state, the layouts, and how far the player has got.
    int getState() const { return _state; }
    RZLayerJson* getLoft() const { return _loft; }
    RZLayerJson* getCloseUp() const { return _closeUp; }
    TQModalDialogEx* getCloseUpHost() const { return _closeUpHost; }
    const std::vector<RZSprite*>& getNumbers() const { return _numbers; }
    const std::vector<engine::Node*>& getTrayPoints() const { return _trayPoints; }
    int getPiecesTogether() const { return _piecesTogether; }
    int getNumbersPlaced() const { return _numbersPlaced; }
    int getSundryIndex() const { return _sundryIndex; }
    const ClockHands& getHands() const { return _hands; }
    RZSprite* getArrow() const { return _arrow; }

protected:
    P012() = default;

private:
    void setState(int state) { _state = state; }
    void setStateAfter(float delay, int state);
    engine::Vec2 toParentSpace(engine::Node* node, const engine::Vec2& world) const;
    static engine::Vec2 worldOf(engine::Node* node);

    // ---- Leaning pieces (P012LeanPieces.cpp)
    void initLeanPieces();
    void initPiecesEvent();
    bool onLeanPieceTouched(engine::Node* sprite);
    void _tipPieces();
    void _stopTipPieces();
    void updateBubbleIn();
    void updateGatherPieces();

    // ---- Close-up (P012CloseUp.cpp)
    void initSubScene1();
    void initPiecesTogetherEvent();
    void initPutNumberEvent(RZSprite* number);
    void takeNumbers();
    void updateLayOutPieces();
    void updateNumbersOut();
    bool onPieceTouchAble(RZSprite* piece, const engine::Vec2& point);
    void onPieceTouchEnded(RZSprite* piece, engine::Touch* touch);
    bool onNumberTouchAble(RZSprite* number, const engine::Vec2& point);
    void onNumberTouchEnded(RZSprite* number);
    engine::Node* holeOf(engine::Node* number) const;

    // ---- Dial (P012Dial.cpp)
    void initSubScene2();
    void _showDial();
    void initDialEvent(RZSprite* style);
    bool onStyleTouchAble(RZSprite* style, const engine::Vec2& point);
    void onStyleTouchEnded(RZSprite* style, engine::Touch* touch);
    void glideBack(RZSprite* style, RZSprite* copy);
    void _dialTipPlay(RZSprite* style);
    void _dialTipStop();
    void updateHandsAppear();

    // ---- Hands and time (P012Hands.cpp)
    void initTurnAroundTime();
    void onMinuteMoved(RZTouchEvent* event);
    void onMinuteTouchEnded();
    void workOnSundry(float h);
    void mendSundry();
    void endTurning();
    void _setHourMinutesSprRot(float delta);
    engine::Vec2 _getBiaoPanBoneWorldPos() const;
    void _tipMinutes();
    void _stopTipMinutes();
    void _playarrowTip(RZSprite* arrow);
    void _stoparrowTip(RZSprite* arrow);
    void _playClockTickSndSlow();
    void _stopClockTickSndSlow();
    void _playClockTickSndFast();
    void _stopClockTickSndFast();
    void updateTurnTime();
    void updateHighFive();

    int _state = kWait;
    float _timer = 0.f;
    int _piecesTogether = 0;
    int _laidOut = 0;
    int _numbersPlaced = 0;

    std::mt19937 _leanShuffle;
    std::mt19937 _closeUpShuffle;

    RZLayerJson* _loft = nullptr;
    RZLayerJson* _closeUp = nullptr;
    TQModalDialogEx* _closeUpHost = nullptr;
    RZLayer* _bubble = nullptr;
    engine::Node* _mask = nullptr;
    RZLayer* _piecesTarget = nullptr;
    RZSkeletonAnimation* _clock = nullptr;
    std::vector<RZLayer*> _leanPieces;
    std::vector<engine::Node*> _targets;

    std::vector<RZSprite*> _closeUpPieces;
    std::vector<engine::Node*> _trayPoints;
    std::vector<RZLayer*> _slots;
    std::vector<RZSprite*> _numbers;

    std::vector<RZSprite*> _styles;
    std::vector<engine::Node*> _dialSlots;
    std::vector<RZLayer*> _sundries;
    int _sundryIndex = 0;
    engine::Vec2 _centre;
    RZSprite* _dialHint = nullptr;
    RZSprite* _arrow = nullptr;
    RZSprite* _minute = nullptr;
    RZSprite* _hour = nullptr;
    RZLayer* _minuteLayer = nullptr;
    ClockHands _hands;
};
