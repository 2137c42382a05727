#pragma once

#include <array>
#include <vector>

#include "core/scene/PBase.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"

namespace engine {
class RenderTexture;
}  // namespace engine
namespace p004 {
class MotionStreakEx;
}  // namespace p004
class RZCanvas;
class RZLayer;
class RZLayerJson;
class RZScrollLayer;
class RZSkeletonAnimation;
class RZSprite;
class TetrisSprite;
class TipArrowSprite;
class TQModalDialogEx;

// How the ropes of the topping hunt come in: 1 tilts them back and lets them swing to rest.
enum RollDir { kRollLeft = 0, kRollRight = 1 };

// The ice-cream stand. Two broken things, in either order: the machine box opens a block puzzle in
// the first close-up; the signboard opens the second, where toppings are cut off swinging ropes and
// caught on a plate, then put on a new sign that is painted. With both mended the new machine part
// is dragged into the stand and makes ice cream for the hero's hand.
//
// Step: 0 block puzzle, 1 rope game (also while decorating and painting), 3 back from the puzzle,
// 4 back from the rope game, 5 a topping lies on the new sign.
// Rope state: -1 idle, 0 cutting, 1 painting, 2 painting done, 3 ice cream stage.
class P004 : public PBase {
public:
    static engine::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    P004() = default;
    ~P004() override;

    GameNumber getGameNumber() const override { return 4; }
    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onShowMeFiveDone() override;
    void gameInsideTransitionFinish() override;
    void onNextButtonClick() override;

    // What a player can see the game is at, for tests.
    int getStep() const { return _step; }
    int getRopeState() const { return _ropeState; }
    int getTetrisStage() const { return _stage; }
    int getDrawnSet() const { return _set; }
    int getCaughtCount() const { return static_cast<int>(_caught.size()); }
    int getFallingCount() const { return static_cast<int>(_falling.size()); }
    bool isConeReady() const { return _coneReady; }
    int getLastFlavour() const { return _lastFlavour; }
    bool isSceneTouchOn() const { return _sceneTouchOn; }
    int getSelectedTool() const { return _tool; }
    RZLayerJson* getPopup1() const { return _popup1; }
    RZLayerJson* getPopup2() const { return _popup2; }
    const std::vector<TetrisSprite*>& getPieces() const { return _pieces; }
    const std::vector<RZLayer*>& getRopes() const { return _ropes; }
    const std::vector<RZSprite*>& getToppings() const { return _toppings; }
    engine::RenderTexture* getBoardTexture() const { return _boardRT; }
    engine::RenderTexture* getMainTexture() const { return _mainRT; }
    RZSprite* getIceInHand() const { return _iceInHand; }
    bool isCompleteDraw();
    // The cells of the grid, the piece in each (null for free).
    TetrisSprite* pieceInCell(int cell) const { return cell >= 0 && cell < 9 ? _grid[cell] : nullptr; }

private:
    // ---- Scene, intro and flow (P004.cpp)
    void initSceneData();
    void initPopups();
    void startIntro();
    void completeTwoGame();
    void backFromPuzzle();
    void backFromRopes();
    bool onBoxBrokenTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onCarvasBrokenTouchAble(engine::Node* node, RZTouchEvent* event);
    void setBrokenThingsEnabled(bool on);

    // ---- The well box and the ice cream (P004IceCream.cpp)
    bool onBoxWellTouchAble(engine::Node* node, RZTouchEvent* event);
    void onBoxWellTouchEnded(engine::Node* node, RZTouchEvent* event);
    void pulseWellBox();
    bool onSceneTouchAble(engine::Node* node, RZTouchEvent* event);
    void makeIceCream();
    void changeFlavour();
    void onMachineComplete(int track);
    void moveInVimsyHand();
    void showIceScreamHandTip();
    void stopIceScreamHandTip();
    void addOneIce(int flavour);
    void downIceCream();
    bool onIceCreamTouchLayerTouchAble(engine::Node* node, RZTouchEvent* event);
    void onIceCreamTouchLayerTouchEnded(engine::Node* node, RZTouchEvent* event);

    // ---- Block puzzle (P004Tetris.cpp)
    void initPopup1Data();
    void startTetris();
    void getTetrisIndex();
    void addTetrisToScene(const std::vector<int>& types);
    void addTetrisToScene();
    void removeTetris();
    void createShadow(TetrisSprite* piece);
    engine::Vec2 hintPosition() const;
    engine::Vec2 getPutDownTetrisPos(int type, int anchor) const;
    void showTip(TetrisSprite* piece, RZTouchEvent* event);
    void hideAllTip();
    int getTouchIndex(const engine::Vec2& world) const;
    bool isInsertHintRegion(const engine::Vec2& world) const;
    bool isPutDownTetirs(const std::vector<int>& cells, int count) const;
    void setPutDownBool(const std::vector<int>& cells, bool on, TetrisSprite* piece);
    void setTetrisLocalOrder(TetrisSprite* top);
    void setAllTetrisIsMove(bool on);
    bool isCompleteTetris();
    bool isThreeCompleteTetris() const;
    void completeTetris();
    void changeTetrisLocal();
    RZSkeletonAnimation* getTetrisSkeleton(int index);
    void tipCorrectWay();
    void stopTipCorrectWay();
    void tipMachineCorrectWay();
    void showHandTip();
    void hideHandTip();
    bool onTetrisTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onTetrisWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onTetrisTouchEnded(engine::Node* node, RZTouchEvent* event);
    void wirePiece(TetrisSprite* piece);

    // ---- Ropes, cutting and plate (P004Ropes.cpp)
    void initPopup2Data();
    void initRope();
    void moveRope(int dir);
    void swingRopes(int dir);
    void showTime();
    void onTimeTick();
    void showHandHint(const engine::Vec2& point, bool on);
    void cutRope(RZSkeletonAnimation* upper, RZSkeletonAnimation* lower, int rope);
    void addRandomIconToRope(int rope);
    RZSprite* makeTopping(int kind);
    void showRopeStyle(RZLayer* rope, int kind);
    void updatePotPos(float dt);
    void incIconNumber();
    void removeTool();
    bool onCutTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onCutWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onCutTouchEnded(engine::Node* node, RZTouchEvent* event);

    // ---- Decorating and painting (P004Decorate.cpp)
    void init8Icon();
    void bringInDish();
    void initRender();
    void initMapBackground();
    void initBrush();
    int getNextIconIndex(int from) const;
    int getDiskIconCount() const;
    int getBoardIconCount() const;
    void setIconEnable(bool on);
    void setIconLocalOrder(RZSprite* top);
    void moveOutBrush(int tool);
    void startPainting();
    void finishPainting();
    void completeAllDraw();
    bool onIconTouchAble(engine::Node* node, RZTouchEvent* event);
    void onIconTouchEnded(engine::Node* node, RZTouchEvent* event);
    bool onEraserTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onBrushTouchAble(engine::Node* node, RZTouchEvent* event);
    void onPaintTouchBegan(RZTouchEvent* event);
    void onPaintTouchMoved(RZTouchEvent* event);
    void onPaintTouchEnded(RZTouchEvent* event);

    engine::Vec2 visibleRightX(float inset) const;
    static void stopAndPlay(const char* key);
    static void playUnlessPlaying(const char* key);

    // Scene state.
    int _step = -1;
    int _ropeState = -1;
    bool _sceneTouchOn = false;
    bool _coneReady = false;
    int _lastFlavour = -1;
    engine::Vec2 _wellWaitPlace;
    RZSprite* _iceInHand = nullptr;
    std::array<engine::Vec2, 4> _iconPlaces{};
    bool _arrowUsed[2] = {false, false};

    RZLayer* _boxBroken = nullptr;
    RZLayer* _boxWell = nullptr;
    RZSprite* _canvas = nullptr;
    RZSprite* _hand = nullptr;
    engine::Node* _handTouch = nullptr;
    RZSkeletonAnimation* _spine = nullptr;
    RZSkeletonAnimation* _spine2 = nullptr;
    RZSkeletonAnimation* _smoke = nullptr;
    RZSkeletonAnimation* _canvasBroken = nullptr;
    RZSkeletonAnimation* _boxInside = nullptr;
    engine::Node* _boxInsideTouch = nullptr;
    RZLayer* _iceTouchLayer = nullptr;
    std::array<TipArrowSprite*, 3> _arrows{};
    std::array<RZSkeletonAnimation*, 2> _bubbles{};
    engine::Node* _boxUp = nullptr;
    engine::Node* _iconPosition = nullptr;
    std::array<engine::Node*, 4> _icons{};
    engine::Node* _barIcon = nullptr;
    engine::Node* _barIce = nullptr;
    engine::Node* _cap = nullptr;
    RZSprite* _iceFinger = nullptr;

    // Both close-ups are kept until the scene goes, also after their dialog has closed.
    RZLayerJson* _popup1 = nullptr;
    TQModalDialogEx* _dialog1 = nullptr;
    RZLayerJson* _popup2 = nullptr;
    TQModalDialogEx* _dialog2 = nullptr;

    // Block puzzle.
    std::vector<TetrisSprite*> _pieces;
    std::vector<int> _types;
    int _stage = 0;
    int _set = -1;
    int _wrongDrops = 0;
    std::vector<int> _targetCells;
    std::vector<RZSkeletonAnimation*> _partSkeletons;
    std::vector<RZSprite*> _silhouettes;
    std::vector<TetrisSprite*> _fixedParts;
    std::array<TetrisSprite*, 9> _grid{};
    std::array<TetrisSprite*, 9> _grid3{};
    RZSprite* _hint = nullptr;
    std::array<engine::Node*, 9> _cubeRight{};
    std::array<engine::Node*, 9> _cubeWrong{};
    engine::Node* _curtainLayer = nullptr;
    RZSprite* _tetrisFinger = nullptr;

    // Ropes, cutting and plate.
    RZLayer* _ropeGroup = nullptr;
    std::vector<RZLayer*> _ropes;
    std::vector<RZSprite*> _ropeToppings;
    std::vector<RZSprite*> _falling;
    std::vector<int> _caught;
    int _plateDir = 1;
    engine::Vec2 _touchDown;
    engine::Vec2 _touchNow;
    // Set from the start, so the very first swipe of the hunt already cuts.
    bool _armed = true;
    int _ticks = 0;
    bool _countdownHeard = false;
    std::vector<p004::MotionStreakEx*> _streaks;
    engine::Node* _streakHead = nullptr;
    float _segmentWidth = 0.f;
    float _ropeTemplateScaleY = 1.f;
    engine::Node* _plateLayer = nullptr;
    engine::Node* _plateTouch = nullptr;
    engine::Node* _plateSpot = nullptr;
    engine::Node* _plateFront = nullptr;
    engine::Node* _barLayer = nullptr;
    engine::Vec2 _barSaved;
    engine::Node* _bar = nullptr;
    engine::Node* _barTop = nullptr;
    engine::Node* _barBg = nullptr;
    std::array<engine::Node*, 4> _timeMarks{};
    RZSprite* _cutFinger = nullptr;

    // Decorating and painting.
    std::vector<RZSprite*> _toppings;
    RZSprite* _board = nullptr;
    std::vector<RZSprite*> _variants;
    engine::RenderTexture* _mainRT = nullptr;
    engine::RenderTexture* _accRT = nullptr;
    engine::RenderTexture* _boardRT = nullptr;
    RZCanvas* _strokeCanvas = nullptr;
    int _tool = -1;
    bool _brushLock = false;
    RZScrollLayer* _brushLayer = nullptr;
    std::vector<RZSprite*> _tools;
    RZSprite* _platePart = nullptr;
    engine::Node* _iconPoint = nullptr;
    std::array<engine::Node*, 9> _slots{};
    engine::Rect _boardRect;
};
