/*
 * Declares one scene object that holds the kitchen and both close-ups, with its methods grouped by
 * the source file that defines them. _subScene says which view is active, while _pipesDone and
 * _iceboxDone record finished repairs; the switching code decides from these three. The node
 * pointers are plain pointers, so their nodes must outlive their use here. The pipe cells and the
 * finish particle are different: the scene holds references to them and has to release them.
 */
#pragma once

#include <string>
#include <vector>

#include "core/scene/PBase.h"
#include "engine/math/Vec2.h"

namespace engine {
class Image;
class Node;
}  // namespace engine
class ConduitPath;
class ParticleSystemQuadEx;
class RZLayer;
class RZLayerJson;
class RZSkeletonAnimation;
class RZSprite;
class RZTouchEvent;
class TQModalDialogEx;
class TipArrowSprite;

// The kitchen repair game. Two things are broken: the sink, whose pipes under the counter are
// scrambled, and the ice box, frozen up and full of spoiled food. Each opens in a close-up from its
// bubble; after both high fives a character walks in, thanks the player, and the game ends.
class P010 : public PBase {
public:
    // The view the player is in. A close-up's value is set at the tap that opens it and lasts
    // until the fade back has finished.
    enum SubScene { kKitchen = 0, kIcebox = 1, kPipes = 2 };
    // The grid includes a border around the playable part. Pieces lie in rows 1 to 3 and columns 1
    // to 5, which makes 15 cells; the inlet is at row 0, column 1 and the outlet at row 3, column
    // 6.
    static constexpr int kRows = 5;
    static constexpr int kColumns = 7;

    static engine::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    P010() = default;
    ~P010() override;

    // Must agree with the number given to the PLoader in P010.cpp.
    GameNumber getGameNumber() const override { return 10; }
    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    // Called when the high five is over; starts the fade back to the kitchen.
    void onShowMeFiveDone() override;
    // Called after a fade into a close-up as well as after one back, so it has to work out which
    // of the two has happened.
    void gameInsideTransitionFinish() override;
    void onNextButtonClick() override;
    void update(float dt) override;

    // The valve's angle step between two finger angles (degrees, clockwise positive), across the
    // ±180° line without a jump.
    static float getDegreeDiffWithLastTouch(float current, float last);

    // What a player can see the game is at, for tests.
    int getSubScene() const { return _subScene; }
    int getIceboxStep() const { return _iceboxStep; }
    bool isPipesDone() const { return _pipesDone; }
    bool isIceboxDone() const { return _iceboxDone; }
    int getHitCount() const { return _hitCount; }
    int getShelfCount() const { return _shelfCount; }
    RZLayerJson* getConduitLayout() const { return _conduitLayout; }
    RZLayerJson* getIceboxLayout() const { return _iceboxLayout; }
    TQModalDialogEx* getConduitHost() const { return _conduitHost; }
    TQModalDialogEx* getIceboxHost() const { return _iceboxHost; }
    // Null for a row or column outside the grid, so callers can probe past an edge without
    // checking first.
    ConduitPath* cellAt(int row, int column) const;
    // Cells the water can get to from the inlet, nearest first. The inlet itself is left out; the
    // outlet is in the list when it is connected.
    const std::vector<ConduitPath*>& getReachedList() const { return _reached; }
    engine::Node* getOfferedFood() const { return _offeredFood; }
    const std::vector<engine::Node*>& getFloorFoods() const { return _floorFoods; }
    const std::vector<engine::Node*>& getBasketFoods() const { return _basketFoods; }
    const std::vector<engine::Node*>& getShelfPlaces() const { return _shelfPlaces; }
    const std::vector<engine::Node*>& getDrops() const { return _drops; }
    int getFrostStage(int record) const;
    bool isFrostDone(int record) const;

    // Route generation, open for the generator's tests: a fresh grid, a route drawn on it.
    void randomConduitMapBefore();
    // Needs the grid from randomConduitMapBefore, and may replace that grid several times, so cell
    // pointers taken before the call must not be used after it.
    void randomConduitMap();
    // Newest cell first and the inlet last; the outlet is not included. randomConduitMapAfter
    // empties the list, so it has to be read before that call.
    const std::vector<ConduitPath*>& getRoute() const { return _route; }
    // Counts failed generations over the life of the scene; a new grid does not set it back to
    // zero.
    int getRouteRestarts() const { return _routeRestarts; }

private:
    struct Frost {
        RZLayer* frost = nullptr;
        RZLayer* water = nullptr;
        engine::Node* particle = nullptr;
        int stage = 1;
        bool fading = false;
        bool done = false;
        bool waiting = false;
    };

    // ---- Kitchen, opening, switching and ending (P010.cpp)
    void initKitchen();
    void startOpening();
    // Keeps the broken fridge shaking by scheduling the next aniBad three seconds after the last
    // one ended.
    void onFridgeAnimationComplete();
    void onSinkBadClick(engine::Node* node, RZTouchEvent* event);
    void onIceboxBadClick(engine::Node* node, RZTouchEvent* event);
    void onCookClick();
    void onVentilatorClick();
    void onBottleClick();
    void checkComplete();
    void keepFinishParticle(ParticleSystemQuadEx* particle);
    void startEnding();
    float skeletonAnimationLength(RZSkeletonAnimation* skeleton, const std::string& name) const;
    engine::Vec2 halfWindow() const;

    // ---- Pipes (P010Conduit.cpp)
    void initConduit();
    // One pass of the route generator; false when the generation has to start again.
    bool randomConduitMapPass(int& tries, bool& complete);
    // Turns the drawn route into the puzzle: attaches sprites, fills the remaining usable cells
    // and makes sure the pipes do not start out connected.
    void randomConduitMapAfter();
    // For the generator: writes the given piece into the neighbouring cell, unless that is a wall
    // or already on the route.
    ConduitPath* randomCreateNextConduit(ConduitPath* cell, int direction, int type, int rotation);
    // For the water search: finds a neighbour not yet queued or visited and changes nothing in it.
    ConduitPath* checkCreateNextConduit(ConduitPath* cell, int direction);
    ConduitPath* neighbour(ConduitPath* cell, int direction) const;
    // Rebuilds _reached and _pipesDone from the present rotations, so it has to run after a piece
    // has turned.
    void checkConnectedPath();
    void onConduitClick(engine::Node* node, RZTouchEvent* event);
    void afterConduitTurn(ConduitPath* cell);
    bool onValveTouchAble(engine::Node* node, RZTouchEvent* event);
    // Turns the valve itself and returns false on every path, so the drag never moves it.
    bool onValveWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onValveTouchEnded(engine::Node* node, RZTouchEvent* event);
    void completeAction();
    // Also empties the lists that point to the cells, since those pointers are invalid once the
    // grid is gone.
    void releaseGrid();

    // ---- Ice box: set-up, step machine and hammer (P010Icebox.cpp)
    void initIcebox();
    void nextStep();
    void startShelfScene();
    bool onHammerTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onHammerWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onHammerTouchEnded(engine::Node* node, RZTouchEvent* event);
    void checkEffectiveHint();
    void countHammerHit();
    void startDrink();

    // ---- Foods (P010Food.cpp)
    void initFoods();
    bool onFoodTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onFoodWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onFoodTouchEnded(engine::Node* node, RZTouchEvent* event);
    void foodIntoBasket(RZSprite* food);
    void foodOntoShelf(RZSprite* food);
    void popOneFood();
    void showFoodTip();
    void hideFoodTip();
    engine::Node* getCollideShelfFoodPoint(engine::Node* food);
    bool noShelfFoodPoint() const;
    void removeFoodCopy(engine::Node* food);

    // ---- Drier, towel and fly (P010Frost.cpp)
    void initFrost();
    bool onDrierTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onDrierWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onDrierTouchEnded(engine::Node* node, RZTouchEvent* event);
    Frost* frostUnderDrier();
    void updateFrost(Frost& record, int& doneCount);
    bool onTowelTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onTowelWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onTowelTouchEnded(engine::Node* node, RZTouchEvent* event);
    void doFlay();
    bool onFlySwat(engine::Node* node, RZTouchEvent* event);

    // ---- Scene state
    int _subScene = kKitchen;
    int _iceboxStep = 0;
    // Cleared at the start of each connection search and set when the search reaches the outlet,
    // so it is true before the valve has been opened.
    bool _pipesDone = false;
    bool _iceboxDone = false;
    // Holds a reference of its own; assign it through keepFinishParticle so that retain and
    // release stay in balance.
    ParticleSystemQuadEx* _finishParticle = nullptr;
    bool _ending = false;

    // ---- Kitchen
    RZSkeletonAnimation* _sink = nullptr;
    RZSkeletonAnimation* _fridge = nullptr;
    RZSkeletonAnimation* _sinkBubble = nullptr;
    RZSkeletonAnimation* _fridgeBubble = nullptr;
    engine::Node* _kitchenFood = nullptr;
    RZSkeletonAnimation* _cook = nullptr;
    RZSkeletonAnimation* _ventilator = nullptr;
    RZSprite* _bottle = nullptr;
    RZSkeletonAnimation* _kitchenZombie1 = nullptr;
    RZSkeletonAnimation* _kitchenZombie2 = nullptr;
    // Cleared on leaving the finished ice box; a shake already scheduled checks it before playing.
    bool _fridgeShakes = true;

    // ---- Pipes
    RZLayerJson* _conduitLayout = nullptr;
    TQModalDialogEx* _conduitHost = nullptr;
    // Its tag is the lock: 0 until the pipes connect, then 1.
    RZSprite* _valve = nullptr;
    TipArrowSprite* _valveArrow = nullptr;
    // Indexed by row, then column. Each cell is retained once here; the other cell pointers and
    // lists below borrow from it.
    std::vector<std::vector<ConduitPath*>> _grid;
    ConduitPath* _startCell = nullptr;
    ConduitPath* _endCell = nullptr;
    std::vector<ConduitPath*> _route;
    std::vector<ConduitPath*> _queue;
    std::vector<ConduitPath*> _visited;
    std::vector<ConduitPath*> _reached;
    // When true, the next finger position just sets the reference angle and does not turn the
    // valve.
    bool _valveReanchor = true;
    // The finger's last angle around the valve in degrees, clockwise positive; it is not the
    // valve's own rotation.
    float _valveLastAngle = 0.f;
    int _routeRestarts = 0;

    // ---- Ice box
    RZLayerJson* _iceboxLayout = nullptr;
    TQModalDialogEx* _iceboxHost = nullptr;
    RZSkeletonAnimation* _hammer = nullptr;
    RZSkeletonAnimation* _drier = nullptr;
    RZSprite* _towel = nullptr;
    RZSkeletonAnimation* _zombie1 = nullptr;
    RZSkeletonAnimation* _zombie2 = nullptr;
    int _hitCount = 0;
    TipArrowSprite* _arrowTip = nullptr;
    TipArrowSprite* _foodTipArrow = nullptr;
    RZLayer* _shelf = nullptr;
    RZLayer* _basket = nullptr;
    engine::Node* _basketCon = nullptr;
    engine::Node* _point00 = nullptr;
    engine::Node* _point01 = nullptr;
    engine::Node* _point02 = nullptr;
    std::vector<engine::Node*> _foodTemplates;
    std::vector<engine::Node*> _floorFoods;
    std::vector<engine::Node*> _basketFoods;
    std::vector<engine::Node*> _shelfPlaces;
    engine::Node* _offeredFood = nullptr;
    int _shelfCount = 0;
    // The records lie by value in _frosts, so a pointer to one of them becomes invalid if that
    // vector grows.
    Frost* _frostUnderDrier = nullptr;
    std::vector<Frost> _frosts;
    engine::Node* _airZone = nullptr;
    std::vector<engine::Node*> _drops;
    // The destructor releases the images still listed here, so an entry released earlier must be
    // set to null or removed.
    std::vector<engine::Image*> _dropImages;
    RZSkeletonAnimation* _fly = nullptr;
    std::vector<std::vector<engine::Vec2>> _flyPaths;
    int _flyPath = -1;
    int _flyPoint = 0;
    bool _flyMayStart = true;
    bool _updating = false;
};
