/*
 * Declares the scene whose _phase decides which input counts and what a finished transition
 * starts: onSceneClick answers only during kUnscrewing, and gameInsideTransitionFinish acts on
 * kBoards and kScrewingIn. In the park, control passes from step to step through animation
 * listeners and delayed callbacks. Both clamp close-ups share one wrench pointer and one screw
 * list, so setting up the second replaces what the first left there. On the workbench the last
 * board of _stack decides which candidate fits, and _rowIndex names the pair that a tap or a
 * downward swipe will drop. _screws and _stack hold retained nodes, which the destructor releases.
 */
#pragma once

#include <string>
#include <vector>

#include "core/scene/PBase.h"
#include "engine/math/Vec2.h"

namespace engine {
class Node;
}  // namespace engine
class BoardSprite;
class RZLayer;
class RZLayerJson;
class RZSkeletonAnimation;
class RZSprite;
class RZTouchEvent;
class TipArrowSprite;
class TQModalDialogEx;

// The seesaw repair game: the broken seesaw in the park, its clamp's three screws turned out with
// a wrench, a new seat stacked from matching boards on the workbench, its four nails driven in with
// a swinging hammer, and the screws turned back in before the seesaw can be played with again.
//
// The work is split by concern: P002.cpp (registration, set-up, phases, park and ending),
// P002Screws.cpp (wrench and screws), P002Boards.cpp (board matching), P002Nails.cpp (nailing).
class P002 : public PBase {
public:
    static constexpr int kGameNumber = 2;
    static constexpr const char* kParkLayout = "game/json/p002_park2.json";
    static constexpr const char* kClampLayout = "game/json/p002_popup01.json";
    static constexpr const char* kBenchLayout = "game/json/p002_popup02.json";
    // Before the intro has run no phase is set.
    static constexpr int kNoPhase = -1;
    // startIntro sets this when aniAct ends; onSceneClick ignores the park in the other phases.
    static constexpr int kUnscrewing = 0;
    static constexpr int kBoards = 1;
    static constexpr int kNailing = 2;
    static constexpr int kScrewingIn = 3;

    static engine::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    ~P002() override;
    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    GameNumber getGameNumber() const override { return kGameNumber; }
    void gameInsideTransitionFinish() override;
    void onNextButtonClick() override;

    // ---- What the tests read (never to drive the game)
    int getPhase() const { return _phase; }
    RZSprite* getWrench() const { return _wrench; }
    int getScrewIndex() const { return _screwIndex; }
    const std::vector<RZSprite*>& getScrews() const { return _screws; }
    // Follows _phase: the second clamp during kScrewingIn, where it is null until initScrewInData
    // has run, and the first clamp at other times.
    RZLayerJson* getClampLayout() const { return _phase == kScrewingIn ? _clamp2 : _clamp; }
    RZLayerJson* getBenchLayout() const { return _bench; }
    int getMatchCount() const { return _matchCount; }
    int getRowIndex() const { return _rowIndex; }
    BoardSprite* getTopBoard() const { return _stack.empty() ? nullptr : _stack.back(); }
    // pair indexes _row directly and must be 0 to 4. The result is null after the pair's boards
    // have joined the stack.
    BoardSprite* getCandidate(int pair) const { return _row[pair].candidate; }
    engine::Node* getPairNode(int pair) const { return _row[pair].node; }
    size_t getStackSize() const { return _stack.size(); }
    size_t getNailsLeft() const { return _nails.size(); }
    engine::Node* getCurrentNail() const { return _nails.empty() ? nullptr : _nails.front(); }
    int getKnockCount() const { return _knockCount; }
    RZSkeletonAnimation* getHammer() const { return _hammer; }
    bool isRowMoving() const { return _rowMoving; }
    float getScrewRise() const { return _screwRise; }
    float getTurnTotal() const { return _turnTotal; }

protected:
    void initHand() {}

    // ---- Set-up and park (P002.cpp)
    void initMainScene();
    void initJson1Data();
    void initScrewInData();
    RZLayerJson* makeClampLayout(TQModalDialogEx*& dialog);
    void setUpWrench(RZLayerJson* clamp);
    void startIntro();
    void onSceneClick();
    void onSeasawClick();
    void setSeasawCompleteListener(int track, int loopCount);
    void inScrewInScence();
    void showClampDialog(TQModalDialogEx* dialog, RZLayerJson* clamp);
    engine::Vec2 winHalf() const;

    // ---- Wrench and screws (P002Screws.cpp)
    bool onWrenchTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onWrenchWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onWrenchTouchEnded(engine::Node* node, RZTouchEvent* event);
    engine::Vec2 getCurrentPos(int index, const engine::Vec2& worldTouch) const;
    bool isScrewOver();
    void completeScrew();
    void completeAllScrew();
    void moveToScrew(int index);
    engine::Vec2 convertScrewPosToVimsyHandPos(int index) const;
    engine::Vec2 getRotatetipNodePos(int index) const;
    void playRotateTipAni();
    engine::Node* screwPart(int index, const char* name) const;

    // ---- Board matching (P002Boards.cpp)
    void initJson2Data();
    void randomFirstBaseBoard();
    void randomFiveBoard();
    void moveInBoard();
    float getBaseBoardOffset() const;
    // instantSides places the two outermost pairs at once instead of sliding them; t is the slide
    // time in seconds.
    void boardMovetInScreen(int a, bool instantSides, float t);
    void boardMovetInScreen2(int a, float t);
    void boardMovetInScreen4(int a);
    void moveCurScreenBoard(float s);
    void boardMovetInScreen3(int a);
    void onDropArrived(int a, float d);
    void startNextStage();
    void playBoardTip(engine::Node* node);
    void stopBoardTip(engine::Node* node);
    void setHandTipUpAndDown();
    void playHandTipUpAndDown();
    bool isClickScreen() const;
    void rowSettled(int a);
    void rowLeaves(int a);
    float centreX() const;
    bool onMoveLayerTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onMoveLayerWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onMoveLayerTouchEnded(engine::Node* node, RZTouchEvent* event);

    // ---- Nailing (P002Nails.cpp)
    void initNailsAndHammer();
    void board02In();
    void moveNailIn(int index, const std::string& skeleton);
    void setHammerBeginPos(int index);
    void updateHammerPos(float dt);
    int isKnockOkPos() const;
    bool onPop2ClickLayerTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onPop2ClickLayerWillMoveTo(engine::Node*, RZTouchEvent*) { return false; }
    void onPop2ClickLayerTouchEnded(engine::Node*, RZTouchEvent*) {}
    void completeKnockNail();
    void knockExact();
    void knockNear(int k);
    void knockMiss();
    void nailNextAfterFade();
    void endNailing();
    void scheduleSweep();
    float nailHeight(engine::Node* nail) const;
    engine::Vec2 nailWorld(engine::Node* nail) const;
    RZSkeletonAnimation* seatHalf(const std::string& name) const;

    // One place in the row. The marks are hidden and only give positions; both boards are children
    // of node, without a retain of their own until a match moves them to _stack and clears the
    // pointers.
    struct Pair {
        engine::Node* node = nullptr;
        engine::Node* upperMark = nullptr;
        engine::Node* candidateMark = nullptr;
        BoardSprite* upper = nullptr;
        BoardSprite* candidate = nullptr;
    };

    int _phase = kNoPhase;
    bool _parkTapReady = false;
    RZSkeletonAnimation* _seasaw = nullptr;
    RZSkeletonAnimation* _spine = nullptr;

    // Clamp close-ups: the first for unscrewing, the second for screwing in.
    RZLayerJson* _clamp = nullptr;
    TQModalDialogEx* _clampDialog = nullptr;
    RZLayerJson* _clamp2 = nullptr;
    TQModalDialogEx* _clampDialog2 = nullptr;
    // Belongs to the clamp that setUpWrench was last given.
    RZSprite* _wrench = nullptr;
    // Screws of the same clamp, one retain each; a rebuild has to release the old entries before
    // clearing.
    std::vector<RZSprite*> _screws;
    int _screwIndex = 0;
    bool _wrenchBusy = true;
    float _screwRise = 0.f;
    float _turnTotal = 0.f;
    engine::Vec2 _previousDirection;
    engine::Vec2 _currentDirection;
    TipArrowSprite* _arrow = nullptr;

    // Workbench.
    RZLayerJson* _bench = nullptr;
    TQModalDialogEx* _benchDialog = nullptr;
    engine::Node* _puzzleLayer = nullptr;
    engine::Node* _boardMark = nullptr;
    RZLayer* _stackLayer = nullptr;
    // Bottom board first, one retain each. The last entry decides which candidate type fits.
    std::vector<BoardSprite*> _stack;
    // Used as a ring: the left neighbour of pair 0 is pair 4.
    Pair _row[5];
    // Index of the pair at the centre; moveCurScreenBoard changes it in the middle of a drag,
    // keeping it within 0 to 4.
    int _rowIndex = 1;
    // Correct drops so far; at 2 the upper boards are dealt plain, and 3 ends the matching.
    int _matchCount = 0;
    // Positions of _moveLayer, which follows the finger, rather than touch coordinates.
    engine::Vec2 _dragStart, _dragPrevious, _dragEnd;
    // _horizontalMode and _downMode exclude each other, so one touch either swipes the row or
    // drops a pair; both are cleared when the next touch begins.
    bool _horizontalMode = false;
    bool _downMode = false;
    bool _dropUnderWay = false;
    // True while a slide is running; it holds back a downward swipe, and a new touch clears it.
    bool _rowMoving = false;
    RZLayer* _moveLayer = nullptr;
    TipArrowSprite* _finger = nullptr;

    // Nailing.
    std::vector<engine::Node*> _nails;
    int _knockCount = 0;
    RZSkeletonAnimation* _hammer = nullptr;
    int _sweep = 1;
    bool _sweeping = false;
};
