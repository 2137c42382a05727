#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/scene/PBase.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"

namespace engine {
class Image;
class Node;
class ParticleSystemQuad;
class RenderTexture;
class SpriteBatchNode;
class Touch;
}  // namespace engine
class FishEntity;
class RZBase;
class RZCanvas;
class RZLayer;
class RZLayerJson;
class RZSkeletonAnimation;
class RZSprite;
class TQModalDialogEx;

// The living-room repair game. The room has a cracked patch of floor and a broken fish bowl, each
// with a task bubble; the player mends them in close-ups, in either order: the floor with drill,
// cement knife, boards and mop; the bowl with its front pieces, glue, brush and water, then
// decorations, fish and food. When both are mended the mother comes in to knit and the game ends.
//
// One step number carries the whole game; the per-frame update does each step's once-only work
// and the tools act from their touch callbacks.
class P009 : public PBase {
public:
    enum Step {
        kIdle = 1,
        kDrillIn = 4,
        kDrilling = 5,
        kKnifeIn = 6,
        kCementing = 7,
        kBoardsIn = 8,
        kBoarding = 9,
        kMopIn = 10,
        kMopping = 11,
        kPiecesIn = 12,
        kPiecing = 13,
        kGlueIn = 14,
        kGluing = 15,
        kBrushIn = 16,
        kBrushing = 17,
        kPipeIn = 18,
        kFilling = 19,
        kGoodsIn = 20,
        kDecorating = 21,
        kFishTrayIn = 22,
        kFishing = 23,
        kFeedIn = 24,
        kFeeding = 25,
        kBowlDone = 26,
        kBowlMended = 27,
        kFloorDone = 28,
        kIntoBowl = 29,
        kIntoFloor = 30,
        kFloorMended = 31,
        kEnding = 32,
    };
    static constexpr int kOpeningTag = 654321;
    static constexpr const char* kRoomLayout = "game/json/p009_livingroom.json";
    static constexpr const char* kFloorLayout = "game/json/p009_tile.json";
    static constexpr const char* kBowlLayout = "game/json/p009_fish.json";

    static engine::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    P009() = default;
    ~P009() override;

    GameNumber getGameNumber() const override { return 9; }
    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onLoadingClosed() override {}
    void onNextButtonClick() override;
    void onShowMeFiveDone() override;
    void gameInsideTransitionFinish() override;
    void update(float dt) override;

    // What a player can see the game is at, for tests.
    int getStep() const { return _step; }
    RZLayerJson* getRoom() const { return _room; }
    RZLayerJson* getFloor() const { return _floor; }
    RZLayerJson* getBowl() const { return _bowl; }
    int getFishCount() const { return _fishCount; }
    int getGoodsInBowl() const { return _goodsInBowl; }
    float getWaterLevel() const { return _waterLevel; }
    size_t getCracksLeft() const { return _cracks.size(); }
    size_t getFallingFood() const { return _fallingFood.size(); }
    const std::vector<FishEntity*>& getFish() const { return _fish; }
    engine::RenderTexture* getSmallBowl() const { return _smallBowl; }
    engine::RenderTexture* getWorkRender() const { return _workRender; }
    RZCanvas* getCanvas() const { return _canvas; }
    const std::vector<int>& getCells() const { return _cells; }

    // Shared helpers, also for the rules tests.
    // Share, in percent, of the work picture's pixels that are cleared (a zero channel) or, with
    // `countCleared` false, fully painted (no zero channel) reaches `threshold`.
    bool _isPaintComplete(float threshold, bool countCleared);
    static bool coverageReaches(const unsigned char* rgba, size_t pixels, float threshold, bool countCleared);
    // Cell of the 7 x 5 grid over a w x h hole for point p, or -1 outside.
    static int holeCell(const engine::Vec2& p, float w, float h);
    static float _getGoodsY(int tag);
    // Whether the look-ahead from p to q crosses the segment a-b (strictly inside both).
    static bool segmentsCross(const engine::Vec2& p, const engine::Vec2& q, const engine::Vec2& a,
                              const engine::Vec2& b);
    static engine::Rect _getWorldBoundingBox(engine::Node* node);

private:
    // ---- Room, flow and ending (P009.cpp)
    void runOpening();
    void initProps();
    void onFireplaceClick();
    void onFlowerClick();
    void initLivingRoomEvent();
    bool onFloorTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onBowlTouchAble(engine::Node* node, RZTouchEvent* event);
    void onBubble2TipCompleteListener(int track, int loopCount);
    void onBubble1TipCompleteListener(int track, int loopCount);
    void _enterFishJson();
    void _changeFishBowlContents();
    void _renderSmallFishBowl();
    void _momEnterIn();
    void _playFirePlaceSnd();
    void _stopFirePlaceSnd();
    void runLater(float delay, const std::function<void()>& call);
    void playTone();

    // ---- Shared helpers (P009Helpers.cpp)
    void _visitNode(engine::Node* node, const engine::Rect& rect);
    engine::ParticleSystemQuad* _playParticleAtPos(engine::Node* node, const engine::Vec2& world,
                                                   const char* file);
    engine::ParticleSystemQuad* _addParticleToNode(engine::Node* node, const char* file);
    void _boardIn(engine::Node* layer);
    void _boardOut(engine::Node* layer, const std::function<void()>& call);
    void _preTouch(RZBase* piece, RZTouchEvent* event);
    void _postTouch(RZBase* piece);
    engine::Vec2 windowCentre() const;
    static engine::Vec2 worldOf(engine::Node* node);
    static engine::Vec2 toParent(engine::Node* node, const engine::Vec2& world);
    static void renderNow();
    static void moveKeepingPlace(engine::Node* node, engine::Node* parent);

    // ---- Floor (P009Floor.cpp)
    void _initDirll();
    void _initMatchTile();
    void updateDrillIn();
    void updateDrilling(float dt);
    void updateKnifeIn();
    void _initBubble();
    bool addBubble(const engine::Vec2& point, const engine::Vec2& offset);
    void updateBoardsIn();
    void onBoardTouchEnded(RZSprite* board, RZTouchEvent* event);
    void updateMopIn();
    void _doErase();
    bool onMopWillMoveTo(engine::Node* node, RZTouchEvent* event);

    // ---- Bowl repair and water (P009Bowl.cpp)
    void _initFish();
    // Where the pipe waits once the bowl is full: its saved place moved right, far enough that
    // none of it shows in the window.
    engine::Vec2 _pipeParking() const;
    void updatePiecesIn();
    void onFrontPieceTouchEnded(RZSprite* piece, RZTouchEvent* event);
    void updateGlueIn();
    bool onGlueWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void _dopaintFishBlowl();
    void updateBrushIn();
    bool onBrushWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void updatePipeIn();
    void updateFilling(float dt);
    void onBubbleRise(float dt);

    // ---- Decorations and drops (P009Goods.cpp)
    void updateGoodsIn();
    bool onGoodsTouchAble(RZLayer* item, RZTouchEvent* event);
    bool onGoodsWillMoveTo(RZLayer* item, RZTouchEvent* event);
    void onGoodsTouchEnded(RZLayer* item, RZTouchEvent* event);
    void updateDecorating();
    void updateFishTrayIn();
    void onTrayFishTouchEnded(RZSkeletonAnimation* fish, RZTouchEvent* event);
    void onFishArrived(RZSkeletonAnimation* fish);
    void updateFishing();
    void _doSplash(const engine::Vec2& world);
    void _playGoodsAnim(RZLayer* item);
    void _refreshLocalZorder();
    bool _constraintInFishBowlBottom(RZLayer* item, const engine::Vec2& p, bool flag);
    bool _iscompletelyInsideFishBolw(RZSkeletonAnimation* fish);

    // ---- Fish and feeding (P009Fish.cpp)
    void _createOneFish(RZSkeletonAnimation* skeleton);
    void _fishact(float dt);
    bool _checkFishEdgeCollision(FishEntity* fish, int& edge, engine::Vec2* segments);
    void _encounterFood(FishEntity* fish);
    bool _chaseFood(FishEntity* fish, engine::Node* food, bool& eaten);
    void _changeMouthNode(FishEntity* fish);
    void updateFeedIn();
    bool onFeedbagTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onFeedbagWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void dropFood(const engine::Rect& range);

    // Layouts and hosts.
    RZLayerJson* _room = nullptr;
    RZLayerJson* _floor = nullptr;
    RZLayerJson* _bowl = nullptr;
    TQModalDialogEx* _floorHost = nullptr;
    TQModalDialogEx* _bowlHost = nullptr;

    // Room nodes.
    RZSprite* _broken = nullptr;
    RZSkeletonAnimation* _bubble02 = nullptr;
    RZLayer* _fishTouch = nullptr;
    RZSkeletonAnimation* _bubble01 = nullptr;
    RZSprite* _broken02 = nullptr;
    RZSprite* _fishbowlFront = nullptr;
    RZLayer* _roomFish = nullptr;
    engine::ParticleSystemQuad* _smoke = nullptr;
    RZSkeletonAnimation* _fireplace = nullptr;
    RZSkeletonAnimation* _flower = nullptr;
    RZSkeletonAnimation* _alien = nullptr;
    RZSkeletonAnimation* _waterAnim = nullptr;

    int _step = kIdle;
    bool _nextArmed = true;
    engine::RenderTexture* _smallBowl = nullptr;
    // The bowl's fish layer once it has moved into the room (the room layout's own name table does
    // not know it; the room tree owns it from then on).
    engine::Node* _fishInRoom = nullptr;

    // Floor close-up.
    std::vector<RZSprite*> _cracks;
    std::vector<RZSprite*> _crackCopies;
    RZSprite* _piece01 = nullptr;
    RZSprite* _piece02 = nullptr;
    RZLayer* _drill = nullptr;
    RZSkeletonAnimation* _drillAnim = nullptr;
    bool _drillPressed = false;
    engine::ParticleSystemQuad* _drillParticle = nullptr;
    RZSprite* _knife = nullptr;
    RZSprite* _hole = nullptr;
    engine::SpriteBatchNode* _cementBatch = nullptr;
    std::vector<int> _cells;
    int _blobZ = 100;
    int64_t _lastBlobMs = 0;
    engine::Vec2 _lastBlobPoint;
    std::vector<RZSprite*> _boards;
    std::vector<engine::Node*> _mudPieces;
    RZLayer* _blotRT = nullptr;
    RZLayer* _mop = nullptr;
    RZSkeletonAnimation* _mopAnim = nullptr;
    engine::RenderTexture* _workRender = nullptr;
    RZCanvas* _canvas = nullptr;
    int64_t _lastCheckMs = 0;

    // Bowl close-up.
    std::vector<engine::Node*> _frontTargets;
    RZSprite* _front00 = nullptr;
    engine::Rect _front00Box;
    RZSprite* _glueLine = nullptr;
    RZLayer* _glueBottle = nullptr;
    RZSkeletonAnimation* _glueAnim = nullptr;
    int _glueSoundId = -1;
    RZLayer* _brush = nullptr;
    RZSprite* _pipe = nullptr;
    RZSkeletonAnimation* _water = nullptr;
    float _waterLevel = 200.f;
    float _riseTimer = 0.f;
    bool _filling = false;
    engine::ParticleSystemQuad* _waterJet = nullptr;

    // Decorations and fish.
    int _goodsInBowl = 0;
    int _fishCount = 0;

    // Fish and feeding.
    std::vector<FishEntity*> _fish;
    std::vector<engine::Node*> _foodPool;
    std::vector<engine::Node*> _fallingFood;
    float _shake = 0.f;
    int64_t _lastDropMs = 0;
    bool _nextReturned = false;

    std::mt19937 _deal;
};
