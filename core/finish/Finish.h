#pragma once

#include <string>

#include "core/scenes/PLoader.h"
#include "framework/layers/RZLayer.h"

namespace engine {
class Label;
class Node;
class Sprite;
}  // namespace engine
struct spTrackEntry;
class RZLayerJson;
class RZSkeletonAnimation;
class RZSprite;
class RZTouchEvent;
class TQModalDialogEx;

// The reward screen that ends every repair game. Made, it records the result: a sticker is drawn
// and marked got, and the game of the day is completed (a smiley, the building repaired). Then it
// plays its show: fireworks, a sign and a voice that thank the player, a bag on a rope the player
// pulls open to reveal the sticker, and back to the town map.
//
// States: 0 fireworks, 1 the sign turns in, 2 text and sign fade in, 3 thanks shown, 4 the bag is
// centred and its rope and body take touches, 5 the sticker is shown and a tap leaves.
class Finish : public RZLayer {
public:
    static constexpr int kZOrder = 950;
    static constexpr int kRopeRotateTag = 11111;
    static constexpr int kRopeStretchTag = 123321;
    static constexpr float kRopeMinRotation = -70.f;
    static constexpr float kRopeMaxRotation = 30.f;
    static constexpr float kRopeFullScale = 2.f;

    // Null when the layer cannot be made, or when `owner` already shows a finish screen: a game is
    // finished once, so no second sticker is drawn.
    static Finish* create(engine::Node* owner, GameNumber number);

    virtual bool init(engine::Node* owner, GameNumber number);
    void show();
    void hide() {}
    int randomPasterId() const;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void update(float dt) override;
    ~Finish() override;

    // The signed turn from `last` to `current` in degrees, taken across the 180 seam when the two lie
    // on either side of it.
    static float getDegreeDiffWithLastTouch(float current, float last);

    int getState() const { return _state; }
    int getSticker() const { return _sticker; }
    GameNumber getFinishedGame() const { return _gameNumber; }
    RZLayerJson* getLayout() const { return _layout; }
    RZLayer* getClickLayer() const { return _clickLayer; }
    RZSkeletonAnimation* getBag() const { return _bag; }
    RZSprite* getRope() const { return _rope; }
    TQModalDialogEx* getDialog() const { return _dialog; }
    const std::string& getVoiceKey() const { return _voiceKey; }

protected:
    Finish() = default;

private:
    void intro();
    void showText();
    void showSign();
    void onSceneClick(engine::Node* node, RZTouchEvent* event);
    bool onRopeTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onRopellMoveTo(engine::Node* node, RZTouchEvent* event);
    void onRopeTouchEnded(engine::Node* node, RZTouchEvent* event);
    bool onBagTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onBagMoveTo(engine::Node* node, RZTouchEvent* event);
    void onBagTouchEnded(engine::Node* node, RZTouchEvent* event);
    void prepareBagEntries();
    void seekBagEntries();
    void bagOpen();
    void reveal();
    void leave();
    // The finger's angle seen from the rope (90 straight down) and its distance, in the rope's
    // parent space.
    void fingerFromRope(RZTouchEvent* event, float& angle, float& distance) const;
    engine::Node* textGroup() const;
    // Plays a layout timeline once, `atEnd` at its last frame (at once when the layout lacks it).
    void playOnce(const char* name, const std::function<void()>& atEnd);

    int _state = 0;
    engine::Node* _owner = nullptr;
    GameNumber _gameNumber = 0;
    int _sticker = 0;
    RZLayerJson* _layout = nullptr;
    TQModalDialogEx* _dialog = nullptr;
    RZLayer* _clickLayer = nullptr;
    RZSkeletonAnimation* _bag = nullptr;
    RZSprite* _rope = nullptr;
    engine::Label* _text = nullptr;
    engine::Node* _signLayer = nullptr;
    bool _rotateRebase = false;
    bool _stretchRebase = false;
    float _lastAngle = 0.f;
    float _startDistance = 0.f;
    float _progress = 0.f;
    spTrackEntry* _openEntry = nullptr;
    spTrackEntry* _openingEntry = nullptr;
    bool _bagOpened = false;
    std::string _voiceKey;
};
