#pragma once

#include <string>
#include <vector>

#include "core/scene/PBase.h"
#include "engine/math/Vec2.h"

namespace engine {
class Node;
class ParticleSystemQuad;
}  // namespace engine
class RZLayer;
class RZLayerJson;
class RZSkeletonAnimation;
class RZSprite;
class RZTouchEvent;
class TQModalDialogEx;

// The smoothie machine repair game: three keys open the machine's three caps and the broken gears
// fly out, a close-up where five gear parts are fitted onto a turned outline three times, four new
// gears dragged into each compartment, and then the mended machine in use: cups dropped into its
// slots, straws added and the drinks handed to the hero.
//
// The work is split by concern: P007.cpp (registration, set-up, intro, step machine, end),
// P007Keys.cpp (keys, keyholes, caps opening, old gears), P007GearParts.cpp (the close-up),
// P007Gears.cpp (new gears, caps closing), P007Cups.cpp (cups, straws, the hand).
class P007 : public PBase {
public:
    static constexpr int kGameNumber = 7;
    static constexpr const char* kSceneLayoutFile = "game/json/p007_smoothie.json";
    static constexpr const char* kPopupLayoutFile = "game/json/p007_popup.json";
    static constexpr int kIntro = 0;
    static constexpr int kKeys = 1;
    static constexpr int kGearParts = 2;
    static constexpr int kGears = 3;
    static constexpr int kDrinks = 4;
    static constexpr int kHandComingTag = 111;
    static constexpr int kHandGoingTag = 222;

    static engine::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    ~P007() override;
    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    GameNumber getGameNumber() const override { return kGameNumber; }
    void onShowMeFiveDone() override;
    void gameInsideTransitionFinish() override;
    void onNextButtonClick() override;

    // ---- What the tests read (never to drive the game)
    int getStep() const { return _step; }
    RZLayer* getTouchBlocker() const { return _blocker; }
    const std::vector<RZSprite*>& getKeys() const { return _keys; }
    const std::vector<RZSprite*>& getKeyholes() const { return _keyholes; }
    const std::vector<RZSkeletonAnimation*>& getCaps() const { return _caps; }
    int getEmptiedCount() const { return _emptiedCount; }
    RZLayerJson* getPopupLayout() const { return _popup; }
    TQModalDialogEx* getPopupDialog() const { return _popupDialog; }
    int getRound() const { return _round; }
    int getPartsPlaced() const { return _partsPlaced; }
    const std::vector<RZSprite*>& getParts() const { return _parts; }
    int getGearLayerIndex() const { return _gearLayerIndex; }
    int getGearsPlaced() const { return _gearsPlaced; }
    const std::vector<RZSprite*>& getCurrentGears() const { return _currentGears; }
    const std::vector<RZLayer*>& getGearLayers() const { return _gearLayers; }
    const std::vector<RZSkeletonAnimation*>& getMadeCups() const { return _madeCups; }
    const std::vector<RZLayer*>& getSlots() const { return _slots; }
    RZSprite* getHand() const { return _hand; }
    RZSkeletonAnimation* getFingerHint() const { return _fingerHint; }

protected:
    // ---- Set-up, intro and steps (P007.cpp)
    void initSmoothie();
    void initBlocker();
    void showBlocker();
    void hideBlocker();
    void startIntro();
    void nextStep();
    void onCapClick();
    engine::Node* node(const std::string& name) const;

    // ---- Keys, caps opening, old gears (P007Keys.cpp)
    void initCapsAndKeys();
    bool onKeyTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onKeyWillMoveTo(engine::Node*, RZTouchEvent*) { return true; }
    void onKeyTouchEnded(engine::Node* node, RZTouchEvent* event);
    void returnKey(RZSprite* key, float moveTime);
    void keyReturned(RZSprite* key);
    void KeyMacthAction(RZSprite* key, RZSprite* keyhole);
    void keyInserted(RZSprite* key, RZSprite* keyhole);
    void showKeyTip();
    void hideKeyTip();
    void capOpen(RZSkeletonAnimation* cap);
    void gearFrop(int index);
    void checkKeyMacthComplete();

    // ---- The gear-part close-up (P007GearParts.cpp)
    void initGearSplit();
    void resetGearSplit();
    void showGearSplit();
    bool onGearPartTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onGearPartWillMoveTo(engine::Node*, RZTouchEvent*) { return true; }
    void onGearPartTouchEnded(engine::Node* node, RZTouchEvent* event);
    void partLanded(RZSprite* part);
    void roundDone();

    // ---- New gears and caps closing (P007Gears.cpp)
    void initGears();
    void resetGear();
    void showGear();
    bool onGearTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onGearWillMoveTo(engine::Node*, RZTouchEvent*) { return true; }
    void onGearTouchEnded(engine::Node* node, RZTouchEvent* event);
    void gearLanded(RZSprite* gear);
    void compartmentFull();
    void capClose(RZSkeletonAnimation* cap);

    // ---- Cups, straws and the hand (P007Cups.cpp)
    void initCups();
    bool onCupTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onCupWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onCupTouchEnded(engine::Node* node, RZTouchEvent* event);
    void startMaking(RZSkeletonAnimation* cup, RZLayer* slot);
    void madeDone(RZSkeletonAnimation* cup, RZLayer* slot);
    void dropMadeCup(RZSkeletonAnimation* cup, RZLayer* slot);
    bool onSukerTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onSukerWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onSukerTouchEnded(engine::Node* node, RZTouchEvent* event);
    void claimCupCallBack(RZSkeletonAnimation* cup, void* data);
    void eraseMakeDoneCup(RZSkeletonAnimation* cup);
    void freeSlot(RZLayer* slot);
    RZLayer* slotOf(RZSkeletonAnimation* cup) const;
    void showP007Vimsy();
    void hideP007Vimsy();
    void drink();
    void loadSkeletonSkin(RZSkeletonAnimation* cup, int n);
    void loadSpriteTexture(RZSprite* sprite, int n);
    void resetStrawPreviews(RZSkeletonAnimation* cup);
    void showFingerTip();
    void hideFingerTip();

    int _step = kIntro;
    RZLayer* _blocker = nullptr;

    // Machine and keys.
    std::vector<RZSkeletonAnimation*> _caps;  // retained
    std::vector<engine::ParticleSystemQuad*> _makingParticles;
    RZSprite* _inside = nullptr;
    RZLayer* _keyLayer = nullptr;
    std::vector<RZSprite*> _keys;
    std::vector<RZSprite*> _keyholes;
    RZSprite* _hintedKey = nullptr;
    std::vector<RZLayer*> _gearLayers;
    std::vector<RZSprite*> _currentGears;
    int _emptiedCount = 0;

    // Close-up.
    RZLayerJson* _popup = nullptr;
    TQModalDialogEx* _popupDialog = nullptr;
    engine::Node* _hintLayer = nullptr;
    RZSprite* _hint = nullptr;
    engine::Node* _partLayer = nullptr;
    std::vector<RZSprite*> _parts;
    int _round = -1;
    int _partsPlaced = 0;

    // New gears.
    engine::Node* _gearTray = nullptr;
    int _gearLayerIndex = -1;
    int _gearsPlaced = 0;

    // Drinks.
    RZLayer* _cupLayer = nullptr;
    RZLayer* _strawLayer = nullptr;
    RZLayer* _cupPosition = nullptr;
    std::vector<RZLayer*> _slots;
    std::vector<RZSkeletonAnimation*> _madeCups;  // retained
    RZSkeletonAnimation* _fingerHint = nullptr;
    RZSprite* _hand = nullptr;
};
