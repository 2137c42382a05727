/*
 * Runs a room-repair scene as a set of touch-driven tasks whose state lives in one object. Tasks
 * are built on trios of handlers: TouchAble takes or refuses a touch, WillMoveTo answers whether
 * the node may follow the finger, and TouchEnded settles the result. The step value tells shared
 * handlers which task is live, while strip, style and drawer numbers index the fixed arrays. Timed
 * sequences pass control from one task to the next, so the nodes and buffers a task works on have
 * to be in place before it starts taking touches.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/scene/PBase.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"
#include "games/p011/HoleGrid.h"

namespace engine {
class Image;
class Node;
class RenderTexture;
class Touch;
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
class RZTouchEvent;
class SettlingBatch;
class TipArrowSprite;
class TQModalDialogEx;

// The bedroom repair. The room opens with six clothes to put into a basket; then two thought
// bubbles offer the two halves, played one after the other in their own close-ups:
// - the wall: tear off the old paper, scrape the scraps, fill the hole with cement, brush on latex,
//   and paper three strips (style, roll, wipe, cut);
// - the cupboard: paint the three drawers, then fold nine clothes into the drawers their icons show.
// Each half ends with a high five; after both the hero walks into the mended room.
class P011 : public PBase {
public:
    static engine::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    static constexpr const char* kRoomLayout = "game/json/p011_bedroom.json";
    static constexpr const char* kWardrobeLayout = "game/json/p011_wardrobe.json";
    static constexpr const char* kWallLayout = "game/json/p011_wallpaper.json";
    static constexpr const char* kBoardLayout = "game/json/p011_popup.json";

    // The step the scene is in (see the halves' files for what each one waits for).
    enum Step {
        // The values are labels, not an order: 1 is not used, and kCutting (8) comes between
        // kWiping (6) and kWallDone (7) in play. Compare them for equality, not with less or
        // greater.
        kOpening = 0,
        kPainting = 2,
        kHangers = 3,
        kLatex = 4,
        kStyleBoard = 5,
        // Entered when a roll reaches the bottom of its strip. The wall layout's handlers draw
        // wiping strokes in this step and ignore moves in the others.
        kWiping = 6,
        // Set once the third strip has been cut, before its roll leaves the picture and the high
        // five starts.
        kWallDone = 7,
        // Entered when a strip counts as wiped. It stays set while the next style is picked and
        // the next roll is pulled down, because rolling has no step of its own.
        kCutting = 8,
        kCupboardDone = 9,
        kBothDone = 10,
    };

    P011() = default;
    ~P011() override;

    GameNumber getGameNumber() const override { return 11; }
    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onNextButtonClick() override;
    void onShowMeFiveDone() override;

    // The style (0 to 3) picked last on the board. finishCut uses it to find the roll that has to
    // leave.
    virtual int getPaperIndex() const { return _paperIndex; }
    virtual void setPaperIndex(int index) { _paperIndex = index; }
    // The strip being papered, 0 to 2. finishCut raises it after the first and second cut, and the
    // roll and wipe handlers look up their mask, canvas and sprites by it.
    virtual int getPaperPosIndex() const { return _paperPosIndex; }
    virtual void setPaperPosIndex(int index) { _paperPosIndex = index; }

    // What a player can see the game is at, for tests.
    int getStep() const { return _step; }
    bool isCupboardReady() const { return _cupboardReady; }
    bool isWallReady() const { return _wallReady; }
    bool isCupboardDone() const { return _cupboardDone; }
    bool isWallDone() const { return _wallDone; }
    int getClothesCount() const { return _clothesCount; }
    int getTornCount() const { return _tornCount; }
    size_t getScrapCount() const { return _scraps.size(); }
    const std::vector<RZSprite*>& getScraps() const { return _scraps; }
    bool isScrapingDone() const { return _scrapingDone; }
    bool isHoleActive() const { return _holeActive; }
    const HoleGrid& getHoleGrid() const { return _holeGrid; }
    bool isLatexDone() const { return _latexDone; }
    // Styles in the order they were picked, one added for each accepted tap on the board. A style
    // may occur more than once, since its button is turned on again after use.
    const std::vector<int>& getChosenStyles() const { return _chosenStyles; }
    RZLayerJson* getWallLayout() const { return _wallLayout; }
    RZLayerJson* getWardrobeLayout() const { return _wardrobeLayout; }
    RZLayerJson* getBoardLayout() const { return _boardLayout; }
    TQModalDialogEx* getBoardDialog() const { return _boardDialog; }
    RZSprite* getLatexSprite() const { return _latex; }
    // These belong to the style picked last, not to the wall as papered so far: a new pick
    // replaces the three entries here and in getStripB together.
    const std::array<RZSprite*, 3>& getStripA() const { return _stripA; }
    const std::array<RZSprite*, 3>& getStripB() const { return _stripB; }
    int getBatchCount() const { return _batchCount; }
    int getFoldedCount() const { return _foldedCount; }
    const std::array<RZLayer*, 3>& getBatch() const { return _batch; }
    // The index must be 0 to 2, as the array access does not check it.
    RZSprite* getDrawerTouch(int drawer) const { return _drawers[static_cast<size_t>(drawer)].touch; }
    int paintedPixels(int drawer) const;
    bool isWiping() const { return _wiping; }

    // ---- Rules the wall half runs by (pure, for the tests too)
    // The downward pull that tears a piece, and the one that starts it rolling.
    static constexpr float kTearPull = 200.f;
    static constexpr float kRollPull = 10.f;
    // A piece reacts only to pulls starting above half of this height.
    static bool startsInUpperHalf(float startY, float height) { return startY > height * 0.5f; }
    // A scrap's opacity after one more tick of scraping (at most 51 it goes instead).
    static int scrapedOpacity(int opacity);
    // Latex coverage that finishes the task during a stroke and at its end.
    static constexpr float kLatexShareDuringStroke = 0.99f;
    static constexpr float kLatexShareAtEnd = 0.9f;
    // A strip is wiped when at most this share of its fresh paper is left.
    static constexpr float kWipeLeftShare = 0.2f;
    // The angle in degrees from p1 to p2, anticlockwise from the x axis.
    static float getSpriteCurrentAngle(const engine::Vec2& p1, const engine::Vec2& p2);

private:
    // What belongs to one drawer, so that a single index from 0 to 2 reaches its nodes, its paint
    // buffers and its open state together. A new entry is closed and has null pointers until
    // set-up fills them.
    struct Drawer {
        RZLayer* layer = nullptr;
        engine::Node* side = nullptr;
        RZSprite* sprite = nullptr;
        engine::Node* handle = nullptr;
        engine::Node* icon = nullptr;
        engine::Node* iconMark = nullptr;
        RZSprite* touch = nullptr;
        engine::RenderTexture* paint = nullptr;
        engine::RenderTexture* stroke = nullptr;
        engine::RenderTexture* roomCopy = nullptr;
        RZCanvas* canvas = nullptr;
        RZSprite* preview = nullptr;
        engine::Rect box;
        int openCount = 0;
        bool open = false;
    };

    // ---- Flow (P011.cpp)
    void playBrokenAni();
    void updateOperate(float dt);
    void onCupboardClick();
    void onWallpaperClick();
    void completeAllGame();
    void vimsyMoveIn();
    void addUserAnimation();
    void initHand();
    void initBubble();

    // ---- Room and basket (P011Room.cpp)
    void initCupboard();
    bool onClothesTouchAble(engine::Node* node, RZTouchEvent* event);
    void onClothesTouchEnded(engine::Node* node, RZTouchEvent* event);
    void setClothesLocal(int tag);
    void addTipCloth();
    void stopTipCloth();
    void completeClothes();
    void basketRises();
    void boardChangeGoodInScene();
    void wallChangeGoodInScene();

    // ---- Wall: tearing, scraping, cement, latex (P011Wall.cpp)
    void initPiece();
    void initLatex();
    void initLatexRender();
    bool onBrokenPaperTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onBrokenPaperWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onBrokenPaperTouchEnded(engine::Node* node, RZTouchEvent* event);
    float brokenPieceHeight() const;
    int getHandTipIndex() const;
    void hintRandomPiece();
    bool onBladeTouchAble(engine::Node* node, RZTouchEvent* event);
    void onBladeTouchEnded(engine::Node* node, RZTouchEvent* event);
    void scrapeTick();
    RZSprite* isTouchPiece() const;
    bool onCementKnifeTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onCementKnifeWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onCementKnifeTouchEnded(engine::Node* node, RZTouchEvent* event);
    bool addBubble(const engine::Vec2& world);
    void completeHole();
    bool onBrush2TouchAble(engine::Node* node, RZTouchEvent* event);
    bool onBrush2WillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onBrush2TouchEnded(engine::Node* node, RZTouchEvent* event);
    bool isCompleteLatex(float share) const;
    void completeBrushLatex();

    // ---- Wall: the new paper (P011Paper.cpp)
    void initWallpaper();
    void openStyleBoard();
    void onBoardButtonTouchEnded(engine::Node* node, RZTouchEvent* event);
    void initRollRender(int strip);
    void moveInPaperRoll(int style, int strip);
    bool onPaperRollTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onPaperRollWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onPaperRollTouchEnded(engine::Node* node, RZTouchEvent* event);
    void initPaperRollRender(RZSprite* sprite, int strip);
    bool onPop2SceneTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onPop2SceneWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onPop2SceneTouchEnded(engine::Node* node, RZTouchEvent* event);
    // Compares the paper left in the wipe buffer with the strip's pixel count. It changes nothing,
    // so completePaperRoll can ask after each stroke.
    bool isCompletePaperRoll(int strip) const;
    void completePaperRoll();
    bool onKnifeTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onKnifeWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onKnifeTouchEnded(engine::Node* node, RZTouchEvent* event);
    void finishCut(int strip);
    void setHandTipUpAndDown();
    // A null point makes it take the start from a fixed table by index; otherwise the point is a
    // world position and the index has no effect.
    void playHandTipUpAndDownBeginPos(int index, const engine::Vec2* point);
    void playHandTipLeftAndRightBeginPos(int strip);
    void playHandMoveTip(engine::Node* palm);
    void stopHandMoveTip(engine::Node* palm);
    // Gives null for a style outside 0 to 3 and for a roll the layout lacks, so callers have to
    // test the result.
    RZLayer* rollOfStyle(int style) const;
    RZSkeletonAnimation* rollSkeleton(RZLayer* roll) const;

    // ---- Cupboard: painting and hangers (P011Wardrobe.cpp)
    void initWardrobeData();
    void initSortClothes();
    void initMapBackground();
    void initRender(int drawer);
    void wardrobeEntry();
    bool onBrushItemTouchAble(engine::Node* node, RZTouchEvent* event);
    void moveInBrush(int tag);
    bool onPop1SceneTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onPop1SceneWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onPop1SceneTouchEnded(engine::Node* node, RZTouchEvent* event);
    int getCurrentTouchRender(engine::Touch* touch) const;
    void copyRender(int drawer, bool eraserMode, bool preview);
    bool isCompleteDraw() const;
    void moveInHanger();
    void randomThreeClothesToHanger();
    void completeAllDraw();
    void playHandTipClothesLeftAndRightBeginPos();
    bool onHangersTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onHangersWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onHangersTouchEnded(engine::Node* node, RZTouchEvent* event);
    bool isHangerInCircle(RZLayer* hanger, engine::Touch* touch) const;
    void hangerComeBackOriPos(RZLayer* hanger);
    void clothComeBackHanger(RZLayer* hanger, bool wrong);
    int touchWardrobeIndex(engine::Touch* touch) const;
    void openWardrobe(int drawer);
    void closeWardrobe(int except);
    void moveWardrobe(int drawer, bool open);
    void completeOneCloth(RZLayer* hanger, int drawer);
    void gotoNext();
    engine::Vec2 hookPointWorld(RZLayer* hanger) const;

    static void renderNow();

    // ---- Flow
    int _step = kOpening;
    bool _cupboardStarted = false;
    bool _wallStarted = false;
    bool _cupboardDone = false;
    bool _wallDone = false;
    bool _cupboardReady = false;
    bool _wallReady = false;
    RZSkeletonAnimation* _bubbleCupboard = nullptr;
    RZSkeletonAnimation* _bubbleWall = nullptr;
    RZLayer* _wallTouchLayer = nullptr;
    RZSprite* _cupboard = nullptr;

    // ---- Room and basket
    RZLayer* _basket = nullptr;
    TipArrowSprite* _basketArrow = nullptr;
    std::vector<RZLayer*> _clothes;
    std::vector<RZLayer*> _floorClothes;
    TipArrowSprite* _clothHint = nullptr;
    int _clothesCount = 0;

    // ---- Wall: dialog and first tasks
    RZLayerJson* _wallLayout = nullptr;
    TQModalDialogEx* _wallDialog = nullptr;
    std::vector<RZSkeletonAnimation*> _brokenPieces;
    engine::Vec2 _tearStart;
    bool _rollStarted = false;
    bool _shakeStarted = false;
    int _tornCount = 0;
    std::vector<RZSprite*> _scraps;
    bool _scrapingDone = false;
    RZSprite* _wall = nullptr;
    SettlingBatch* _cementBatch = nullptr;
    engine::Image* _wallImage = nullptr;
    HoleGrid _holeGrid;
    int64_t _lastBlobTime = 0;
    engine::Vec2 _lastBlobPoint{-100.f, -100.f};
    int _blobCount = 0;
    int _blobZ = 100;
    bool _holeActive = true;
    RZSprite* _holeCement = nullptr;
    RZSprite* _latex = nullptr;
    engine::RenderTexture* _latexRender = nullptr;
    RZCanvas* _latexCanvas = nullptr;
    engine::Rect _latexBox;
    int _latexPixels = 0;
    bool _latexBrushing = false;
    bool _latexDone = false;
    RZSprite* _cementKnife = nullptr;
    RZLayer* _blade = nullptr;
    RZSprite* _brush = nullptr;
    // One finger serves both the rolling and the cutting hint. Each hint therefore sets its
    // direction and distance again before it plays.
    TipArrowSprite* _wallFinger = nullptr;

    // ---- Wall: the new paper
    RZLayerJson* _boardLayout = nullptr;
    TQModalDialogEx* _boardDialog = nullptr;
    std::vector<int> _chosenStyles;
    int _paperIndex = 0;
    int _paperPosIndex = 0;
    // In this block the arrays of four are indexed by style and the arrays of three by strip
    // position. Mixing the two reads the wrong node, or runs past the end with style 3.
    std::array<RZLayer*, 4> _paperLayers{};
    // The paper as it comes off the roll. It shows through the roll mask first and is then copied
    // into the wipe buffer, which the strokes rub away.
    std::array<RZSprite*, 3> _stripA{};
    // The finished strip. It appears when the roll reaches the bottom and comes into view as the
    // copy of the A sprite is wiped off.
    std::array<RZSprite*, 3> _stripB{};
    std::array<RZLayer*, 4> _rolls{};
    // Hold the part of the A sprite that the roll has already passed. The canvases beside them
    // collect the roll's strokes and act as the stencil.
    std::array<engine::RenderTexture*, 3> _rollMasks{};
    std::array<RZCanvas*, 3> _rollCanvases{};
    // Start as a full copy of the A sprite and lose paper under the wiping strokes. What is left
    // in them decides when the strip is smooth.
    std::array<engine::RenderTexture*, 3> _wipeRenders{};
    std::array<RZCanvas*, 3> _wipeCanvases{};
    // Count of non-transparent pixels in each strip's B sprite, taken as its roll moves in. It is
    // the divisor for the share still to wipe, and zero means that no share can be worked out.
    std::array<int, 3> _stripPixels{};
    // The lowest finger point accepted so far in this pull, in the space of the roll's parent.
    // Moves that are not below it are refused, so paper cannot be rolled back up.
    engine::Vec2 _rollLast;
    engine::Vec2 _rollCurrent;
    // Where the roll stood when it was grabbed. Adding the drag's offset gives the height it is
    // about to reach.
    engine::Vec2 _rollStart;
    // True from the moment the roll reaches the bottom until the wipe is accepted. It keeps
    // completePaperRoll from finishing the same strip twice.
    bool _wiping = false;
    std::array<RZSprite*, 3> _lines{};
    std::array<RZSprite*, 3> _knives{};
    // The trail of the latest grab of the knife. The list below also keeps those of earlier grabs
    // on the same strip, so that finishCut can remove them together.
    p004::MotionStreakEx* _streak = nullptr;
    std::vector<p004::MotionStreakEx*> _streaks;
    std::array<RZSprite*, 3> _palms{};
    // The hint palm of the strip being wiped. It is null until the first roll reaches the bottom,
    // and both palm helpers accept null.
    RZSprite* _currentPalm = nullptr;

    // ---- Cupboard
    RZLayerJson* _wardrobeLayout = nullptr;
    TQModalDialogEx* _wardrobeDialog = nullptr;
    RZScrollLayer* _brushList = nullptr;
    std::vector<RZSprite*> _brushItems;
    bool _brushTouching = false;
    int _selectedBrush = -1;
    std::array<RZSprite*, 9> _colours{};
    engine::Node* _cupboardNode = nullptr;
    engine::Node* _wardrobeNode = nullptr;
    std::array<Drawer, 3> _drawers;
    int _currentDrawer = -1;
    RZLayer* _hangersLayer = nullptr;
    std::array<RZLayer*, 3> _hangers{};
    std::vector<RZLayer*> _wardrobeClothes;
    std::vector<RZLayer*> _remainingClothes;
    std::vector<RZLayer*> _folds;
    std::array<RZLayer*, 3> _batch{};
    std::vector<RZLayer*> _touchedHangers;
    std::vector<RZLayer*> _offHook;
    int _correctCount = 0;
    int _batchCount = 0;
    int _foldedCount = 0;
    TipArrowSprite* _wardrobeFinger = nullptr;
};
