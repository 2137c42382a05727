#pragma once

#include <string>
#include <vector>

#include "core/scene/PBase.h"
#include "engine/math/Geometry.h"
#include "games/p003/CementGrid.h"
#include "games/p003/CraneSwing.h"

namespace engine {
class CallFunc;
class ParticleSystemQuad;
class RenderTexture;
class Touch;
}  // namespace engine
class RZCanvas;
class RZLayer;
class RZSkeletonAnimation;
class RZSprite;
class SettlingBatch;
class TQModalDialogEx;
class TipArrowSprite;

// The bridge repair game. The player knocks the four broken railing parts off with the hammer,
// picks one of six railing styles, drops the four new pieces from a swinging crane onto their
// places, mends the deck up close (drill the cracked stones out, cement the hole, lay five planks,
// wipe the dirt away), and puts a nest on the mended bridge for two birds.
//
// There is no step counter: every stage starts the next from an action chain or a listener.
class P003 : public PBase {
public:
    // One broken railing part and how often it has been hit.
    struct RailingPart {
        RZSkeletonAnimation* broken = nullptr;
        RZSkeletonAnimation* smoke = nullptr;
        RZLayer* touchLayer = nullptr;
        int hits = 0;
    };
    static constexpr int kHitsToKnockOff = 3;
    static constexpr float kDropReach = 50.f;
    static constexpr int kTipTag = 20161120;
    static constexpr int kTip2Tag = 20161121;
    static constexpr double kCleanLeftPercent = 10.0;

    static engine::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    P003() = default;
    ~P003() override;

    GameNumber getGameNumber() const override { return 3; }
    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;

    // A drop lands when the hanger is nearer than the reach to its target.
    static bool isDropHit(float targetX, float hangerX);
    // The wiping is done when at most a tenth of the dirt is left; no dirt at all counts as done.
    static bool isCleanEnough(int remaining, int initial);

    // What a player can see the game is at, for tests.
    const std::vector<RailingPart>& getRailingParts() const { return _railing; }
    bool isRailBrokenComplete() const;
    int getChosenStyle() const { return _chosenStyle; }
    size_t getPiecesLeft() const { return _pieces.size(); }
    engine::Node* getCurrentPiece() const { return _pieces.empty() ? nullptr : _pieces.front(); }
    engine::Node* getCurrentTarget() const { return _targets.empty() ? nullptr : _targets.front(); }
    RZLayer* getHanger() const { return _hanger; }
    RZLayer* getTapArea() const { return _moveLayer; }
    RZLayerJson* getDeckLayout() const { return _popup; }
    RZLayerJson* getStyleLayout() const { return _popup2; }
    TQModalDialogEx* getDeckDialog() const { return _popupDialog; }
    const CementGrid& getCementGrid() const { return _grid; }
    bool isDrillActive() const { return _drillActive; }
    bool isHoleOpen() const { return _holeOpen; }
    size_t getBlocksLeft() const { return _blocks.size(); }
    // The place that glows for plank group `group` (0..4) while a plank is carried.
    RZSprite* getGhostBlock(int group) const {
        return group >= 0 && group < static_cast<int>(_ghostBlocks.size())
                   ? _ghostBlocks[static_cast<size_t>(group)]
                   : nullptr;
    }
    bool isCleanActive() const { return _cleanActive; }
    int getDirtInitialCount() const { return _initialDirt; }
    int getDirtLeftCount() const;
    bool isNestPlaced() const { return _nestPlaced; }
    const CraneSwing& getSwing() const { return _swing; }

private:
    // ---- Set-up (P003.cpp)
    void initJson();
    void initPopup2Data();
    void initRailArray();
    void initHand(bool nest);
    void startEntry();

    // ---- Railing and style (P003Railing.cpp)
    bool onHammerTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onHammerWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onHammerTouchEnded(engine::Node* node, RZTouchEvent* event);
    void knockBrokenRail();
    void resolveHit();
    int getHammerTouchRailIndex() const;
    void showRailingObj(int index, const engine::Vec2& point);
    void railingDone();
    void onRailBoardItem(engine::Node* node, RZTouchEvent* event);
    engine::Vec2 hammerWorld() const;

    // ---- Crane (P003Crane.cpp)
    void addRailToHanger();
    void _updateHanger(float dt);
    bool onClickTouchLayerTouchAble(engine::Node* node, RZTouchEvent* event);
    void dropMissed();
    void dropHit();
    void pieceLanded();
    void intoDeck();
    float hangerWorldX() const;

    // ---- Hints (P003Hints.cpp)
    void QvTip(engine::Node* node, int count, bool repeat, float interval, float speed,
               engine::CallFunc* startFunc, engine::CallFunc* endFunc);
    void QvTip2(engine::Node* node, int count, bool repeat, float interval, float speed,
                engine::CallFunc* startFunc, engine::CallFunc* endFunc);
    void QvStopTip2(engine::Node* node);

    // ---- Deck set-up and drill (P003Drill.cpp)
    void addFiveTipBlock();
    void initPopupData();
    void initBubble();
    void startDrill();
    bool onDrillTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onDrillWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onDrillTouchEnded(engine::Node* node, RZTouchEvent* event);
    void updateDrill(float dt);
    bool isTouchBlock() const;
    bool isDrillComplete() const;
    void drillDone();
    void quietDrill();

    // ---- Cement (P003Cement.cpp)
    bool onCementKnifeTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onCementKnifeWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onCementKnifeTouchEnded(engine::Node* node, RZTouchEvent* event);
    bool addBubble(const engine::Vec2& point);
    void completeHole();

    // ---- Blocks (P003Blocks.cpp)
    void startBoard();
    bool onBlockTouchAble(engine::Node* node, RZTouchEvent* event);
    void onBlockTouchEnded(engine::Node* node, RZTouchEvent* event);
    bool isTouchCorrectBlock(RZSprite* block, engine::Touch* touch) const;
    void startTipBlock(int group);
    void stopTipBlock();
    void showTipLine();
    void stopTipLine();

    // ---- Cleaning (P003Clean.cpp)
    void cleanSetUp(RZSprite* lastBlock);
    engine::Vec2 spongeOffset() const;
    void initRender(RZSprite* sprite);
    void initNotAlphaPixelCountArray();
    bool onCleanTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onCleanWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onCleanTouchEnded(engine::Node* node, RZTouchEvent* event);
    bool isCleanComplete() const;
    void cleanComplete();

    // ---- Nest (P003Nest.cpp)
    void completeAll();
    bool onNestTouchAble(engine::Node* node, RZTouchEvent* event);
    void onNestTouchEnded(engine::Node* node, RZTouchEvent* event);
    void nestArrived();

    // Scene layout nodes.
    RZLayer* _hammer = nullptr;
    RZSkeletonAnimation* _hammerAnim = nullptr;
    std::vector<RailingPart> _railing;
    bool _hitting = false;
    int _pendingIndex = -1;

    TQModalDialogEx* _popupDialog = nullptr;
    RZLayerJson* _popup = nullptr;
    TQModalDialogEx* _popup2Dialog = nullptr;
    RZLayerJson* _popup2 = nullptr;

    engine::Node* _railTable[6][4] = {};
    engine::Node* _tipTable[6][4] = {};
    std::vector<engine::Node*> _pieces;
    std::vector<engine::Node*> _targets;
    int _chosenStyle = -1;
    RZLayer* _hanger = nullptr;
    RZSkeletonAnimation* _hook = nullptr;
    RZLayer* _moveLayer = nullptr;
    engine::Node* _cover = nullptr;
    CraneSwing _swing;
    bool _swinging = false;

    RZSprite* _nest = nullptr;
    RZSprite* _nestTip = nullptr;
    TipArrowSprite* _tipArrow = nullptr;
    bool _nestPlaced = false;
    RZLayer* _kacao = nullptr;
    RZLayer* _kacao2 = nullptr;
    RZSkeletonAnimation* _bird = nullptr;
    engine::ParticleSystemQuad* _smoke = nullptr;

    // Deck close-up.
    std::vector<RZSprite*> _cracks;
    std::vector<RZSprite*> _blocks;
    std::vector<RZSprite*> _ghostBlocks;
    RZSprite* _blot = nullptr;
    RZSprite* _hole = nullptr;
    RZSprite* _holeCement = nullptr;
    SettlingBatch* _blobBatch = nullptr;
    CementGrid _grid;
    int _blobZ = 100;
    bool _holeOpen = true;
    bool _drillActive = false;
    bool _drillScheduled = false;
    bool _cleanActive = false;
    bool _cleanTouchDown = false;
    engine::Rect _cleanRect;
    engine::RenderTexture* _dirtRender = nullptr;
    RZCanvas* _canvas = nullptr;
    int _initialDirt = 0;
};
