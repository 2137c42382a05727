#pragma once

#include <functional>
#include <vector>

#include "core/bubble/BubbleOwner.h"
#include "core/scene/PBase.h"

namespace engine {
class LayerColor;
class Node;
}  // namespace engine
class Building;
class Model;
class Reward;
class RZLayer;
class RZSkeletonAnimation;
class RZSprite;
class RZTouchEvent;

// The town map, the hub: a town 7,168 points wide that the finger drags sideways with a glide and
// springy ends, today's broken buildings with their customers and thought bubbles (a pop opens the
// repair game), the hero walking along to stay near the middle, the day cycle (the reward, the
// morning flight, repaired buildings turning good, a new day when nothing is left), the corner
// buttons (sleep, sticker book, phone with the pendant) and the town's small reactions.
//
// Concerns by file: P000.cpp (set-up, update, the tap gate), P000Scroll.cpp (drag, glide, parallax,
// camera), P000Buildings.cpp (buildings, bubbles, launch), P000Arrival.cpp (arrival, day cycle,
// corner buttons), P000Hero.cpp (walk, dress-up exit, help voices), P000Specials.cpp (special
// buildings, treats, birds, bridge, pendant, ornaments).
class P000 : public PBase, public BubbleOwner {
public:
    static constexpr float kTownWidth = 7168.f;
    static constexpr float kTownHeight = 768.f;
    static constexpr float kBackWidth = 1363.f;

    static void asyncLoadSceneResource();

    P000() = default;
    ~P000() override;
    GameNumber getGameNumber() const override { return 0; }
    bool init() override;
    void initSceneJson(const std::string& file) override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void update(float dt) override;
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;
    bool isCanClick() const override { return _canClick; }
    void setCanClick(bool canClick) override { _canClick = canClick; }

    // The help voices of the customers, shared with the phone.
    static void playHelpSound(int character, int buildingId);
    static void stopHelpSound(int character, int buildingId);
    static bool helpSoundIsPlaying(int character, int buildingId);
    // Signed turn from `last` to `angle` (degrees in -180 to 180) the short way round the circle.
    static float getDegreeDiffWithLastTouch(float angle, float last);

    // True from launch until the first map is made (tests start afresh by setting it).
    static bool s_isFirstEnterMap;

    // ---- Camera
    engine::Vec2 getBuidlingPos(int buildingId) const;
    void sceneMoveToBuilding(int buildingId, int type, bool restore);
    void toNewDay();

    // ---- What a player would see, for tests and tools
    RZLayer* getMapRoot() const { return _mapRoot; }
    RZLayer* getDragLayer() const { return _dragLayer; }
    engine::Node* getLayout() const;
    float getLayoutX() const;
    int getLeftLimit() const { return _leftLimit; }
    int getRightLimit() const { return _rightLimit; }
    int getSoftLeftLimit() const { return _softLeftLimit; }
    int getSoftRightLimit() const { return _softRightLimit; }
    float getSpeed() const { return _speed; }
    Model* getHero() const { return _vimsy; }
    int getWalkState() const { return _walkState; }
    bool isHeroRunning() const { return _vimsyRunning; }
    bool isBusy() const { return _busy; }
    bool isScrollEnabled() const { return _scrollEnabled; }
    bool isWalkEnabled() const { return _walkEnabled; }
    bool isVoicesOff() const { return _voicesOff; }
    bool isNewDayPresentation() const { return _newDayPresentation; }
    RZSprite* getSleepButton() const { return _sleepButton; }
    RZSkeletonAnimation* getBookIcon() const { return _bookIcon; }
    RZSkeletonAnimation* getPhoneIcon() const { return _phoneIcon; }
    RZSkeletonAnimation* getPendant() const { return _pendant; }
    engine::Node* getSmoothieTreat() const { return _smoothieTreat; }
    engine::Node* getIceCreamTreat() const { return _iceCreamTreat; }
    engine::Node* getMarker(int index) const;
    // The game numbers whose buildings wait for a repair with a customer in front.
    std::vector<GameNumber> getOfferedGames() const;
    // Counts of the layers the map opened over itself (the reward, the phone, the book).
    int getRewardShows() const { return _rewardShows; }
    int getPhoneShows() const { return _phoneShows; }
    int getBookShows() const { return _bookShows; }

    enum Marker { kCentre = 0, kBandLeft, kBandRight, kFarLeft, kFarRight, kOrigin, kMarkerCount };

private:
    // ---- Set-up and scroll (P000Scroll.cpp)
    void initSceneControl();
    void sceneMove(float dt);
    void updateParallax();
    bool onSceneTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onSceneWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onSceneTouchEnded(engine::Node* node, RZTouchEvent* event);
    void onSceneTouchCancelled(engine::Node* node, RZTouchEvent* event);
    void setLayoutX(float x);

    // ---- Buildings and bubbles (P000Buildings.cpp)
    void initBuilding();
    void initBuilding(Building* building);
    void placeCustomer(Model* model, Building* building, const engine::Vec2& at, int z);
    void onBuildingClick(engine::Node* node, RZTouchEvent* event);
    void onModelClick(engine::Node* node, RZTouchEvent* event);
    void goMinniGame(Building* building);
    void onBuildingBubbleClick(engine::Node* node, void* data);
    void onModelBubbleClick(engine::Node* node, void* data);
    void launchGame(Building* building);
    void checkBubbles();

    // ---- Arrival, day cycle, corner buttons (P000Arrival.cpp)
    void initCornerButtons();
    void enterTransitionDidFinishAction();
    void afterReward();
    void morningStart();
    void morningSteps();
    void ordinaryArrival();
    void stickerFlight();
    void buttonOutScreen();
    void buttonInScreen();
    void showNewPendant();
    void onSleepClick();
    void onBookClick();
    void onBookClosed();
    void onPhoneClick();
    void onPhoneClosed(int buildingId);
    void flash(const std::function<void()>& then);
    // The layers the map opens over itself; each one place to wire.
    void createReward();
    void showReward();
    void openBook();
    void openPhone();

    // ---- Hero (P000Hero.cpp)
    void initVimsy();
    void vimsyMove(float dt);
    void onVimsyClick(engine::Node* node, RZTouchEvent* event);
    void onVimsyClothBubbleClick(engine::Node* node, RZTouchEvent* event);
    void toClothScene();
    void checkHelpVoices();
    void checkGameEvent();
    float markerXInLayout(int marker) const;

    // ---- Specials (P000Specials.cpp)
    void initBuildingSpecial(Building* building);
    void onBuildingClickSpecial(Building* building);
    void smoothieShow(Building* building);
    void throwTreat(engine::Node* treatTemplate, engine::Node*& member);
    void checkVimsyEatThing();
    bool eatTreat(engine::Node*& member, const char* sound);
    void initOrnament();
    void birdOut(RZSkeletonAnimation* bird);
    void birdIn(RZSkeletonAnimation* bird, float delay);
    void checkVimsyCloseToBird();
    void checkVimsyOnBridge();
    void checkPendant();
    void initWindmill(engine::Node* windmill);
    bool onWindmillTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onWindmillWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onWindmillTouchEnded(engine::Node* node, RZTouchEvent* event);
    void windmillTurnForever(engine::Node* windmill);
    void onPosterClick();

    RZSkeletonAnimation* layoutSkeleton(const std::string& name) const;
    float trackLength(RZSkeletonAnimation* skeleton, const char* animation) const;

    bool _newDayPresentation = false;
    bool _voicesOff = false;
    bool _canClick = true;
    RZLayer* _mapRoot = nullptr;
    RZSprite* _sleepButton = nullptr;
    RZSkeletonAnimation* _bookIcon = nullptr;
    RZSkeletonAnimation* _phoneIcon = nullptr;
    RZSkeletonAnimation* _pendant = nullptr;
    engine::LayerColor* _flashLayer = nullptr;
    RZLayer* _bubbleZone = nullptr;
    engine::Node* _sun = nullptr;
    engine::Node* _far1 = nullptr;
    engine::Node* _far2 = nullptr;
    engine::Node* _far3 = nullptr;
    engine::Node* _front = nullptr;
    Reward* _reward = nullptr;
    bool _scrollEnabled = true;
    bool _touching = false;
    float _lastX = 0.f;
    float _previousSpeed = 0.f;
    float _speed = 0.f;
    int _rightLimit = 0;
    int _leftLimit = 0;
    int _softLeftLimit = 0;
    int _softRightLimit = 0;
    float _windmillStartAngle = 0.f;
    int _walkState = 0;
    RZSprite* _markers[kMarkerCount] = {};
    RZLayer* _dragLayer = nullptr;
    bool _walkEnabled = true;
    bool _vimsyRunning = false;
    Model* _vimsy = nullptr;
    engine::Node* _smoothieTreat = nullptr;
    engine::Node* _iceCreamTreat = nullptr;
    bool _busy = false;
    bool _windmillHeld = false;
    bool _windmillFirstMove = false;
    float _windmillLastAngle = 0.f;
    std::vector<RZSkeletonAnimation*> _birds;
    int _rewardShows = 0;
    int _phoneShows = 0;
    int _bookShows = 0;
    // Each layer over the map hands back once: a second hide (the back key and a tap together)
    // must not slide the corner buttons in twice.
    bool _rewardOpen = false;
    bool _phoneOpen = false;
    bool _bookOpen = false;
};
