/*
 * Declares one scene whose stages share a step number and the nodes found in its three layouts.
 * The stage methods are grouped in the order the player meets them: a set-up method prepares a
 * tool, touch handlers or polling do the work, and the last of them sets the step that starts the
 * next stage. Pointers stay null until their stage or init fills them, and those the destructor
 * does not release are only borrowed from the scene tree. The public getters exist so that a test
 * can follow the game from outside.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/scene/PBase.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"
#include "framework/sprites/RZSprite.h"

namespace engine {
// Forward declarations are enough for the pointers and references below and keep the engine
// headers out of this one.
class Image;
class Node;
class ParticleSystemQuad;
class ProgramState;
class RenderTexture;
class Touch;
}  // namespace engine
// Deleting a batten needs the complete type, so a source file that does so has to include
// CBatten.h itself.
class CBatten;
class RZCanvas;
class RZLayer;
class RZLayerJson;
class RZScrollLayer;
class RZSkeletonAnimation;
class RZSprite;
class RZTouchEvent;
class TipArrowSprite;
class TQModalDialogEx;

// The basketball backboard repair: the player taps the crack, unscrews the backboard, hammers out
// the cracked battens, rebuilds the board from shuffled pieces, planes, polishes and paints it,
// hangs it back, screws it in, gives the hero a high five and watches a shot in the park.
//
// One step number drives the game: entry steps act once in update and then wait (step 1), polled
// steps (10, 20) act every frame, touch steps wait for the player.
class P001 : public PBase {
public:
    // Returns an autoreleased scene, or null when it cannot be allocated; a caller that wants to
    // keep it must retain it or add it to a parent.
    static engine::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    // The preload and init both use these constants, so a changed path stays the same in both
    // places.
    static constexpr const char* kParkLayout = "game/json/p001_park1.json";
    static constexpr const char* kCloseUpLayout = "game/json/p001_popup01.json";
    static constexpr const char* kScrewsLayout = "game/json/p001_popup02.json";
    static constexpr const char* kStreamLightShader = "shader/streamlight.fsh";

    // The values are not contiguous: 2, 9 and 17 are not used. getStep hands them out as plain
    // numbers, so renumbering would be visible outside the class.
    enum Step {
        // The resting step: update has no case for it, so whoever sets it must also arrange an
        // action or a handler that leaves it.
        kWait = 1,
        kIntro = 3,
        kWrenchOut = 4,
        kWrenchTravel = 5,
        kUnscrewing = 6,
        kBackboardDrop = 7,
        kHammerSetUp = 8,
        // Polled every frame, and also the only step in which the hammer's touch handlers act.
        kHammering = 10,
        kPuzzleSetUp = 11,
        kPuzzle = 12,
        kPlanerSetUp = 13,
        kPlanerTravel = 14,
        kPlaning = 15,
        kNextLane = 16,
        kPlaningDone = 18,
        kPolisherSetUp = 19,
        kPolishing = 20,
        kPolished = 21,
        kPaintingSetUp = 22,
        kPainting = 23,
        kNewBackboard = 24,
        kWrenchIn = 25,
        kScrewingIn = 26,
        kScrewsIn = 27,
        kFinalFade = 28,
        // Set as soon as the final fade starts; from then on the next button ends the game.
        kFinished = 29,
    };

    // Construction touches no layout or node; that work is left to init, which can report failure.
    P001() = default;
    ~P001() override;

    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    // Nothing has to start here, because init has already set the step that begins the intro.
    void onLoadingClosed() override {}
    void onNextButtonClick() override;
    void onShowMeFiveDone() override;
    void gameInsideTransitionFinish() override;
    // Must agree with the number given to the loader in P001.cpp.
    GameNumber getGameNumber() const override { return 1; }
    void update(float dt) override;

    // For tests: where the game stands.
    int getStep() const { return _step; }
    // The layout getters return borrowed pointers, null when the layout could not be created.
    RZLayerJson* getParkLayout() const { return _park; }
    RZLayerJson* getCloseUpLayout() const { return _closeUp; }
    RZLayerJson* getScrewsLayout() const { return _screwsLayout; }
    TQModalDialogEx* getScrewsDialog() const { return _screwsDialog; }
    RZSprite* getWrench() const { return _wrench; }
    RZSprite* getCurrentScrew() const { return _currentScrew; }
    engine::Node* getHammer() const { return _hammer; }
    // The front of the remaining positions, or null before the hammer is set up and after the last
    // area is done.
    engine::Node* getCurrentHammerPosition() const;
    // Starts at up to three and falls by one each time a broken batten is removed.
    size_t getCrackCount() const { return _cracks.size(); }
    engine::Node* getPlaner() const { return _planer; }
    const std::vector<engine::Vec2>& getLanePoints() const { return _lanePoints; }
    engine::Node* getPolisher() const { return _polisher; }
    engine::ParticleSystemQuad* getPolishParticle() const { return _polishParticle; }
    engine::RenderTexture* getBoardRender() const { return _boardRender; }
    const engine::Rect& getBoardRect() const { return _boardRect; }
    RZSprite* getCurrentBrush() const { return _currentBrush; }
    bool isEraser() const { return _eraser; }
    engine::Node* getBackboardAnchor() const { return _anchor; }

    // The board render texture's share of pixels whose four bytes are all non-zero, in percent,
    // is above `percentage`.
    bool _isPaintComplete(float percentage);
    bool _canShowNextButton();

private:
    // ---- Set-up and shared
    void initEvent();
    void initBrushList();
    void initStreamLight();
    void startClouds();
    engine::ParticleSystemQuad* _playParticle(const engine::Vec2& worldPoint, const char* file,
                                              bool autoRemove);
    void playStepParticle(engine::Node* node);
    void playToneUnlessPlaying();
    static void stopAndPlay(const char* key);
    static void playUnlessPlaying(const char* key);
    // Used together with worldPositionOf to send one node to another under a different parent:
    // take the target's world position, then convert it for the moving node.
    engine::Vec2 worldToParent(engine::Node* node, const engine::Vec2& world) const;
    static engine::Vec2 worldPositionOf(engine::Node* node);
    static engine::Rect _getWorldBoundingBox(engine::Node* node);
    engine::Vec2 winHalf() const;

    // ---- Intro and crack
    void runIntro();
    void onBasketClick();

    // ---- Wrench and screws (out at 4..7, in at 24..27)
    void setUpWrench(int entryStep);
    void refillScrews(bool restore);
    bool onWrenchTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onWrenchWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onWrenchTouchEnded(engine::Node* node, RZTouchEvent* event);
    bool _isscrewOver();
    void _moveToScrew();
    void placeArrowAt(engine::Node* screw);
    void closeScrewsDialog();
    void runBackboardDrop();
    void runNewBackboard();
    bool onAnchorTouchAble(engine::Node* node, RZTouchEvent* event);
    void onAnchorTouchEnded(engine::Node* node, RZTouchEvent* event);
    void runScrewsIn();

    // ---- Hammer and battens
    void setUpHammer();
    bool onHammerTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onHammerWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void pollHammering();
    void _doHammer();
    // Expects the strike to be counted already, so the batten's count is at least 1 on entry.
    void _doBatten(RZSkeletonAnimation* crack, CBatten* batten);
    bool _canBeat() const;
    // Compares tags only; where the hammer is on the screen plays no part.
    bool isHammerByHammerPosLayer(engine::Node* crack) const;
    // Corrects at most one edge per call and relies on being called again for the others.
    void _constraintHammer(engine::Node* area);
    void endBattens();

    // ---- Puzzle
    void setUpPuzzle();
    void startPuzzle();
    bool onPieceTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onPieceWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onPieceTouchEnded(engine::Node* node, RZTouchEvent* event);
    void _restoreTool(engine::Node* node, const std::function<void()>& endAction);
    void boardReady();

    // ---- Surface work: planer, polisher, light sweep, painting
    void setUpPlaner();
    void _movePlaner();
    void nextLane();
    void planingDone();
    void setUpPolisher();
    void polished();
    void setUpPainting();
    void endPainting();
    bool onScreenTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onScreenWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onScreenTouchEnded(engine::Node* node, RZTouchEvent* event);
    bool onPolisherTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onPolisherWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onPolisherTouchEnded(engine::Node* node, RZTouchEvent* event);
    void pollPolishing();
    bool onBrushTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onBrushWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onBrushTouchEnded(engine::Node* node, RZTouchEvent* event);
    void _plannerDarkDraw();
    void _polisherHightDraw();
    void _paintingDraw();
    void drawMasked(engine::Node* picture);
    void visitNode(engine::Node* node, const engine::Rect& rect);
    void planerTouch(int phase);
    RZSprite* paintOf(RZSprite* brush) const;
    static void renderNow();

    // ---- Ending
    void runFinalFade();
    void drawFinishedBoard();
    void startParkShot();
    void onParkClick();
    void onLittleBodyComplete(int track);

    // Starts at kWait, which keeps update idle until init has finished.
    int _step = 1;

    // Borrowed: init adds this layout to the scene, which then keeps it alive, and the destructor
    // does not release it.
    RZLayerJson* _park = nullptr;
    RZLayerJson* _closeUp = nullptr;
    RZLayerJson* _screwsLayout = nullptr;
    TQModalDialogEx* _screwsDialog = nullptr;
    RZLayer* _parkTouchLayer = nullptr;
    RZSkeletonAnimation* _basketAnim = nullptr;
    RZSkeletonAnimation* _littleBodyAnim = nullptr;
    // Created once, at the first park shot; being non-null it also stops a second arrow from being
    // made.
    TipArrowSprite* _parkArrow = nullptr;

    RZLayer* _screenTouchLayer = nullptr;
    RZSkeletonAnimation* _arrowHint = nullptr;
    RZLayer* _boardCrack = nullptr;
    RZSprite* _board = nullptr;
    // Carries the particles around the crack, which start in the intro and stop at the player's
    // tap.
    engine::Node* _basketryTarget = nullptr;

    // Wrench and screws
    RZSprite* _wrench = nullptr;
    std::vector<RZSprite*> _screws;
    RZSprite* _currentScrew = nullptr;
    float _screwRise = 0.f;
    engine::Vec2 _turnDirection;
    float _turnTotal = 0.f;
    int _resumeStep = kUnscrewing;
    int _wrenchEntryStep = kWrenchOut;
    TipArrowSprite* _arrow = nullptr;

    // Hammer and battens
    RZLayer* _hammer = nullptr;
    RZSkeletonAnimation* _hammerAnim = nullptr;
    // Worked off from the front: the first entry is where the hammer belongs now, and it is erased
    // when that area's batten is gone.
    std::vector<engine::Node*> _hammerPositions;
    // In working order, so index 0 is the first area to be hammered and not the layer numbered 1.
    engine::Node* _areas[3] = {nullptr, nullptr, nullptr};
    // Goes up only when the hammer arrives at its next position, so while it travels this still
    // names the area it left.
    int _areaIndex = 0;
    // Each entry's user data owns a CBatten. Whoever erases an entry must delete that object
    // first, or nothing else will.
    std::vector<RZSkeletonAnimation*> _cracks;
    // True from the hammer's arrival at a position until that position's batten breaks; strikes
    // are refused otherwise.
    bool _hammerReady = false;
    // Milliseconds of the latest strike attempt made by dragging; strikes made by tapping do not
    // change it.
    int64_t _lastDragStrike = 0;

    // Puzzle
    std::vector<engine::Node*> _targets;
    // A reference the destructor gives back, as are _fineWood, _light and _strokeRender.
    RZSprite* _boardCopy = nullptr;

    // Backboard
    RZLayer* _anchor = nullptr;
    RZSkeletonAnimation* _basketryAnim = nullptr;

    // Surface work
    engine::Rect _boardRect;
    // Not among the references the destructor releases, unlike _strokeRender.
    engine::RenderTexture* _boardRender = nullptr;
    RZSprite* _fineWood = nullptr;
    // The destructor releases _fineWood and _light but not their two copies, so the copies must
    // not be treated as owned here.
    RZSprite* _fineWoodCopy = nullptr;
    RZSprite* _light = nullptr;
    RZSprite* _lightCopy = nullptr;
    RZSprite* _planer = nullptr;
    TipArrowSprite* _planerArrow = nullptr;
    std::vector<engine::Vec2> _lanePoints;
    RZCanvas* _planerCanvas = nullptr;
    int64_t _lastPlanerMove = 0;
    RZLayer* _polisher = nullptr;
    RZSkeletonAnimation* _polisherAnim = nullptr;
    engine::Node* _polisherBoard = nullptr;
    // Held by the scene while it follows the polisher, so a finished system cannot leave it dangling.
    engine::ParticleSystemQuad* _polishParticle = nullptr;
    bool _overlap = false;
    int64_t _lastCoverageTest = 0;
    engine::ProgramState* _streamLight = nullptr;
    engine::ProgramState* _savedLightState = nullptr;
    float _sweepTime = 0.f;
    RZScrollLayer* _brushList = nullptr;
    // One reference is held for each entry, so adding a paint has to go with a retain.
    std::vector<RZSprite*> _paints;
    RZSprite* _currentBrush = nullptr;
    bool _eraser = false;
    RZCanvas* _paintCanvas = nullptr;
    // Used again at the end, when drawFinishedBoard clears it and composes the picture for the
    // park in it.
    engine::RenderTexture* _strokeRender = nullptr;
    engine::Image* _boardImage = nullptr;
    int64_t _lastPaintTest = 0;
    int64_t _lastPaintSound = 0;
};
