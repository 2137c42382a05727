#pragma once

#include <cstdint>
#include <vector>

#include "core/scene/PBase.h"
#include "games/p008/RotorTurn.h"
#include "games/p008/SawStroke.h"

namespace engine {
class ParticleSystemQuad;
class ProgressTimer;
class Touch;
}  // namespace engine
class RZLayer;
class RZSkeletonAnimation;
class RZSprite;
class TipArrowSprite;

// The windmill repair game. The rotor has lost its blades: the player saws the four broken stumps
// off the hub (a quarter turn after each), paints four new blades by dragging three drops of paint
// onto each one's marks, mounts them on the rotor and turns it by finger until the bar is full.
//
// A per-frame update runs the step number: each step's work runs once there and usually sets the
// step to 1 (wait); actions and touch callbacks set the next step.
class P008 : public PBase {
public:
    // Steps, as the update reads them.
    enum Step {
        kWait = 1,
        kSawSetUp = 3,
        kNextStump = 4,
        kHubQuarterTurn = 5,
        kSawing = 6,
        kPaintSetUp = 7,
        kNextPaintBlade = 8,
        kPainting = 9,
        kBackToWindmill = 10,
        kMountSetUp = 11,
        kMountWait = 12,
        kNextMountBlade = 13,
        kMounting = 14,
        kTurnSetUp = 15,
        kTurning = 16,
        kDone = 18,
    };

    static engine::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    P008() = default;
    ~P008() override;

    GameNumber getGameNumber() const override { return 8; }
    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onLoadingClosed() override {}
    void onShowMeFiveDone() override;
    void gameInsideTransitionFinish() override;
    void onNextButtonClick() override;
    void update(float dt) override;

    // What a player can see the game is at, for tests.
    int getStep() const { return _step; }
    int getSawnCount() const { return _sawnCount; }
    RZLayerJson* getFixLayout() const { return _fixLayout; }
    engine::ProgressTimer* getProgressTimer() const { return _progress; }
    const RotorTurn& getRotorTurn() const { return _turn; }

private:
    // ---- Set-up and intro (P008.cpp)
    void startIntro();
    void driftCloud(engine::Node* cloud);

    // ---- Sawing (P008Saw.cpp)
    void updateSawSetUp();
    void updateNextStump();
    void updateHubQuarterTurn();
    void initsawEvent();
    bool onSawTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onSawWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onSawTouchEnded(engine::Node* node, RZTouchEvent* event);
    void dropStump();
    bool isSawAboveCut() const;
    void _starthandTip(float delay);
    void _stophandTip();
    void _createDustParticle();

    // ---- Painting (P008Paint.cpp)
    void updatePaintSetUp();
    void updateNextPaintBlade();
    void initMatchEvent(RZSprite* drop);
    bool onDropTouchAble(engine::Node* node, RZTouchEvent* event);
    void onDropTouchEnded(engine::Node* node, RZTouchEvent* event);
    void onDropMatched(RZSprite* drop, engine::Node* target);
    void updateBackToWindmill();

    // ---- Mounting (P008Mount.cpp)
    void updateMountSetUp();
    void updateNextMountBlade();
    void initBladeEvent(RZSprite* blade);
    bool onBladeTouchAble(engine::Node* node, RZTouchEvent* event);
    void onBladeTouchEnded(engine::Node* node, RZTouchEvent* event);
    void seatBlade(RZSprite* blade, engine::Node* slot);
    void hintMountFinger();

    // ---- Turning and finale (P008Turn.cpp)
    void updateTurnSetUp();
    void initwinmillEvent();
    bool onTurnTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onTurnWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onTurnTouchEnded(engine::Node* node, RZTouchEvent* event);
    void onRotorTurned();
    void startFinale();

    // The first child of `parent` tagged `tag`, or null.
    static engine::Node* childTagged(engine::Node* parent, int tag);

    RZLayerJson* _fixLayout = nullptr;
    RZSkeletonAnimation* _note = nullptr;
    RZSkeletonAnimation* _windmill = nullptr;
    engine::ParticleSystemQuad* _smoke = nullptr;
    RZSprite* _saw = nullptr;
    engine::Node* _palm = nullptr;
    engine::Vec2 _palmHome;
    engine::Node* _hub = nullptr;
    engine::Node* _sawdustPos = nullptr;
    RZLayer* _touchLayer = nullptr;
    engine::Node* _barHolder = nullptr;
    // Kept until the bar is built from it.
    RZSprite* _barSprite = nullptr;
    float _barWidth = 0.f;
    float _markerSavedX = 0.f;
    engine::ProgressTimer* _progress = nullptr;
    TipArrowSprite* _finger = nullptr;
    TipArrowSprite* _arrow = nullptr;

    int _step = kWait;
    int _sawnCount = 0;
    SawStroke _stroke;
    bool _dropped = false;
    bool _dropFinished = false;

    std::vector<RZSprite*> _paintList;
    std::vector<engine::Node*> _dropGroups;
    RZSprite* _paintBlade = nullptr;
    int _matchedCount = 0;

    std::vector<RZSprite*> _mountList;
    RZSprite* _mountBlade = nullptr;

    engine::Vec2 _hubCentre;
    RotorTurn _turn;
    bool _turnDone = false;
};
