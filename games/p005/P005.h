#pragma once

#include <functional>

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "core/scene/PBase.h"
#include "games/p005/StitchLine.h"

namespace engine {
class DrawNode;
class RenderTexture;
class Touch;
}  // namespace engine
class b2Body;
class b2MouseJoint;
class b2World;
class ContactListener;
class PhysicsLoader;
class RZLayer;
class RZSkeletonAnimation;
class RZSprite;
class TQModalDialogEx;
class TipArrowSprite;

// The magic stage repair game. The broken cap falls off the stage sign and the magician comes on;
// his tap opens the circuit board, where a chip goes into its socket and three broken fasteners
// are mended by steering a ball through a maze each. Back on the stage a new cap goes on, the hat
// is zoomed into and its three holes are sewn, each after catching the thread and bringing the
// needle to the hole. A magic show ends the game.
//
// The step number says which of these the scene is at; nextStep moves it on (see P005Flow.cpp).
class P005 : public PBase {
public:
    enum Step {
        kEntry = 0,
        kCapFalls = 1,
        kChip = 2,
        kFasteners = 3,
        kNewCap = 4,
        kHat = 5,
        kThread = 6,
        kNeedleIcon = 7,
        kSewing = 8,
        kFinale = 9,
    };

    // One fastener of the circuit board and the sparks that show it broken.
    struct Fastener {
        int number = 0;
        RZSkeletonAnimation* fastener = nullptr;
        engine::Node* sparks = nullptr;
        bool solved = false;
    };

    static engine::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    P005() = default;
    ~P005() override;

    GameNumber getGameNumber() const override { return 5; }
    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void update(float dt) override;
    void onNextButtonClick() override;
    void onShowMeFiveDone() override;
    void gameInsideTransitionFinish() override;

    // What a player can see the game is at, for tests.
    int getStep() const { return _step; }
    RZLayerJson* getCircuitLayout() const { return _circuitLayout; }
    RZLayerJson* getMazeLayout() const { return _mazeLayout; }
    RZLayerJson* getSewingLayout() const { return _sewingLayout; }
    int getMazeNumber() const { return _mazeNumber; }
    bool hasPhysicsWorld() const { return _world != nullptr; }
    const std::vector<Fastener>& getFasteners() const { return _fasteners; }
    int getClothLine() const { return _clothLine; }
    const StitchLine& getStitchLine() const { return _line; }
    const std::vector<RZSprite*>& getHoles() const { return _holes; }
    RZSprite* getSelectedHole() const { return _selectedHole; }

private:
    // ---- Flow (P005Flow.cpp)
    // Plays a timeline of `layout` once and runs `atEnd` at its last frame (the layout's own callback
    // runs as the play starts, not when it ends).
    static void playTimeline(RZLayerJson* layout, const char* name, std::function<void()> atEnd);
    void nextStep();
    void startThreading();
    void finishAction();

    // ---- Stage, cap and magician (P005Stage.cpp)
    void initStage();
    void onSceneClick(engine::Node* node, RZTouchEvent* event);
    void dropBrokenCap(engine::Node* node, RZTouchEvent* event);
    void onMagicianClick(engine::Node* node, RZTouchEvent* event);
    void onTouchAreaClick(engine::Node* node, RZTouchEvent* event);
    void onStageClick(engine::Node* node, RZTouchEvent* event);
    bool onCapTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onCapWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onCapTouchEnded(engine::Node* node, RZTouchEvent* event);
    void onHandButtonClick(engine::Node* node, RZTouchEvent* event);

    // ---- Thread and needle icon (P005Thread.cpp)
    void bgBlurIn();
    void bgBlurOut();
    void rightHandAction();
    void catchThread();
    void checkNeedleicon();
    bool onNeedleiconTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onNeedleiconWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onNeedleiconTouchEnded(engine::Node* node, RZTouchEvent* event);
    bool chechHoleList();

    // ---- Sewing (P005Sewing.cpp)
    void showNeedlePopup();
    bool onNeedleTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onNeedleWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onNeedleTouchEnd(engine::Node* node, RZTouchEvent* event);
    void resetLine();
    void drewStaticLine();
    void flushButton();
    void onBackClick(engine::Node* node, RZTouchEvent* event);
    void onResetClick(engine::Node* node, RZTouchEvent* event);
    void playNeedleTipAni();
    void stopNeedleTipAni();
    void wiggleNeedle(float wait, bool fromSaved);
    void placeNeedleOnCurrent();
    void drawLiveThread();
    engine::Vec2 inSewing(engine::Node* node) const;

    // ---- Circuit board (P005Circuit.cpp)
    void initCircuit();
    void showLight();
    void showFingerTip();
    void hideFingerTip();
    bool onChipTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onChipWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onChipTouchEnded(engine::Node* node, RZTouchEvent* event);
    void onPcbAniComplete(int track, int loopCount);
    void onFastenerAniComplete(int track, int loopCount);
    bool onFastenerTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onFastenerWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onFastenerTouchEnd(engine::Node* node, RZTouchEvent* event);
    Fastener* fastenerOf(engine::Node* node);

    // ---- Ball mazes (P005Maze.cpp)
    void showPuzzlePopup();
    void spark();
    void initPuzzleWorld();
    void stepWorld(float dt);
    void destroyWorld();
    bool onBallTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onBallWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onBallTouchEnd(engine::Node* node, RZTouchEvent* event);
    void resetBall();
    void solveMaze();
    // A touch point in metres of the open maze's world.
    engine::Vec2 touchInWorld(engine::Touch* touch) const;

    static void shuffle(std::vector<Fastener>& list);
    // For i = 1 .. n-1, item i swaps with item lrand48() mod (i + 1).
    template <typename T>
    static void shuffleList(std::vector<T>& list) {
        for (size_t i = 1; i < list.size(); ++i) {
            const size_t j = static_cast<size_t>(lrand48()) % (i + 1);
            if (i != j) std::swap(list[i], list[j]);
        }
    }

    int _step = kEntry;
    RZLayer* _touchLayer = nullptr;
    RZSprite* _cap = nullptr;
    engine::Node* _capBroken = nullptr;
    RZSprite* _capGood = nullptr;
    RZSkeletonAnimation* _magician = nullptr;
    RZBase* _handButton = nullptr;
    RZSprite* _threadHand = nullptr;
    RZSkeletonAnimation* _thread = nullptr;
    engine::Node* _moveArea = nullptr;
    RZSprite* _wanderMarker = nullptr;
    engine::Node* _targetArea = nullptr;
    RZSprite* _blur = nullptr;  // the blurred stage behind the needle layer
    RZSprite* _needleIcon = nullptr;
    engine::Node* _needleIconTop = nullptr;
    std::vector<RZSprite*> _holes;
    std::vector<RZSprite*> _hints;
    RZSprite* _selectedHole = nullptr;
    RZSprite* _selectedHint = nullptr;
    bool _capFallen = false;

    // Circuit board
    RZLayerJson* _circuitLayout = nullptr;
    TQModalDialogEx* _circuitDialog = nullptr;
    RZSprite* _chip = nullptr;
    RZSprite* _chipSocket = nullptr;
    TipArrowSprite* _tipArrow = nullptr;
    RZSkeletonAnimation* _pcb = nullptr;
    std::vector<Fastener> _fasteners;
    RZSkeletonAnimation* _fingerTip = nullptr;
    int _mazeNumber = 0;

    // Ball maze
    RZLayerJson* _mazeLayout = nullptr;
    TQModalDialogEx* _mazeDialog = nullptr;
    engine::Node* _mazeLayer = nullptr;
    RZSprite* _ball = nullptr;
    engine::Node* _exit = nullptr;
    std::unique_ptr<b2World> _world;
    b2Body* _groundBody = nullptr;
    b2Body* _ballBody = nullptr;
    std::unique_ptr<ContactListener> _contactListener;
    PhysicsLoader* _physicsLoader = nullptr;
    b2MouseJoint* _mouseJoint = nullptr;
    engine::Node* _mazeSparks = nullptr;
    std::vector<RZSkeletonAnimation*> _sparks;

    // Sewing
    RZLayerJson* _sewingLayout = nullptr;
    TQModalDialogEx* _sewingDialog = nullptr;
    int _clothLine = 1;
    RZSprite* _needle = nullptr;
    engine::DrawNode* _liveThread = nullptr;
    engine::DrawNode* _stitches = nullptr;
    bool _needleHeld = false;
    bool _needleSnapping = false;
    std::vector<RZSprite*> _points;  // the eight stitch points by number
    StitchLine _line;
    int _lineResult = -1;
    bool _aimNeedle = false;
    bool _reAim = false;
    bool _liveThreadOpaque = true;
};
