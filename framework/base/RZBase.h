#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"
#include "framework/base/RZTouchEvent.h"

namespace engine {
class Event;
class EventListener;
class MultiTouchListener;
class Node;
class Ref;
class SingleTouchListener;
class Touch;
}  // namespace engine

// The framework's node mix-in. A framework class derives from an engine node type and from
// RZBase (class RZLayer : public engine::Layer, public RZBase); the mix-in turns the engine's
// touches into taps, double taps, drags, pinches and twists, keeps saved properties to restore,
// and stages the node with fades, moves and the press look.
//
// Node classes call doOnEnter before the engine's own onEnter and doOnExit before its onExit, and
// supply the pure texture, geometry and clone operations.
//
// Touch handling, gesture state and the drag lock belong to the engine thread alone.
class RZBase {
public:
    using TouchAbleCallback = std::function<bool(engine::Node*, RZTouchEvent*)>;
    using TouchCallback = std::function<void(engine::Node*, RZTouchEvent*)>;
    using WillMoveToCallback = std::function<bool(engine::Node*, RZTouchEvent*)>;
    using SelectedCallback = std::function<void(engine::Node*, bool)>;
    using ActionCallback = std::function<void()>;

    // The touch id that last claimed a framework node and has not ended; -1 when free. While it
    // is held, nodes with one node per touch on refuse other touches.
    static int globalMovingTouchId;
    // Touches that a node with a callback took, since launch: a screen whose count stands still
    // while a finger keeps landing on it answers nothing (a soft lock to the tests that look).
    static uint64_t takenTouchCount() { return s_takenTouches; }

    // Instance kinds of nodeRZInstanceType.
    enum InstanceType {
        kTypeNone = 0,
        kTypeSprite = 1,
        kTypeLayer = 2,
        kTypeSkeleton = 3,
        kTypeSprite3D = 4
    };

    RZBase();
    RZBase(const RZBase&) = delete;
    RZBase& operator=(const RZBase&) = delete;

    // ---- Identity
    // The engine node of this same object.
    engine::Node* nodeInstance() const;
    // Null for a null node or one that is not a framework node.
    static RZBase* convertToRZBase(engine::Node* node);
    static int nodeRZInstanceType(engine::Node* node);
    // Each framework node class answers its kind (RZSprite kTypeSprite, RZLayer kTypeLayer,
    // RZSkeletonAnimation kTypeSkeleton, RZSprite3D kTypeSprite3D), so a class deriving from a
    // sprite class stays a sprite. Fades treat a kTypeLayer node that does not cascade opacity as a
    // container that does not fade itself.
    virtual int getRZInstanceType() const { return kTypeNone; }

    // ---- Callbacks (an empty function clears one)
    void setOnTouchAble(const TouchAbleCallback& callback);
    void setOnClick(const TouchCallback& callback);
    void setOnDoubleClick(const TouchCallback& callback);
    void setOnWillMoveTo(const WillMoveToCallback& callback);
    void setOnMoving(const TouchCallback& callback);
    void setOnMoveEnded(const TouchCallback& callback);
    void setOnTouchEnded(const TouchCallback& callback);
    void setOnTouchCancelled(const TouchCallback& callback);
    void setOnSelected(const SelectedCallback& callback);
    // Empties every callback above: for a node that outlives the screen that set them.
    void clearCallbacks();
    // The tap callback as set (empty when none), for code that presses a node without a finger.
    const TouchCallback& getOnClick() const { return _onClick; }

    // ---- Hooks: each default runs its callback when one is set.
    virtual bool doEventTouchAble(engine::Node* node, RZTouchEvent* event);
    virtual void doEventClick(engine::Node* node, RZTouchEvent* event);
    virtual void doEventDblClick(engine::Node* node, RZTouchEvent* event);
    virtual bool doEventWillMoveTo(engine::Node* node, RZTouchEvent* event);
    virtual void doEventMoving(engine::Node* node, RZTouchEvent* event);
    virtual void doEventMoveEnded(engine::Node* node, RZTouchEvent* event);
    virtual void doEventSelected(engine::Node* node, bool selected);
    virtual void doEventTouchEnded(engine::Node* node, RZTouchEvent* event);
    virtual void doEventTouchCancelled(engine::Node* node, RZTouchEvent* event);
    virtual void doOnEnter();
    virtual void doOnExit();

    virtual ~RZBase();

    // ---- Plain settings
    virtual int64_t getDoubleClickSpeed() const { return _doubleClickSpeed; }
    virtual void setDoubleClickSpeed(int64_t ms) { _doubleClickSpeed = ms; }
    virtual bool getClickEffect() const { return _clickEffect; }
    virtual void setClickEffect(bool on) { _clickEffect = on; }
    virtual bool getHorizontalMove() const { return _horizontalMove; }
    virtual void setHorizontalMove(bool on) { _horizontalMove = on; }
    virtual bool getVerticalMove() const { return _verticalMove; }
    virtual void setVerticalMove(bool on) { _verticalMove = on; }
    virtual bool getMoveEffect() const { return _moveEffect; }
    virtual void setMoveEffect(bool on) { _moveEffect = on; }
    virtual const engine::Rect& getMoveAbleRect() const { return _moveAbleRect; }
    virtual void setMoveAbleRect(const engine::Rect& rect) { _moveAbleRect = rect; }
    virtual float getZoomMinScale() const { return _zoomMinScale; }
    virtual void setZoomMinScale(float scale) { _zoomMinScale = scale; }
    virtual float getZoomMaxScale() const { return _zoomMaxScale; }
    virtual void setZoomMaxScale(float scale) { _zoomMaxScale = scale; }
    virtual bool getEffectOpacityEnabled() const { return _effectOpacityEnabled; }
    virtual void setEffectOpacityEnabled(bool on) { _effectOpacityEnabled = on; }
    virtual uint8_t getEffectOpacity() const { return _effectOpacity; }
    virtual void setEffectOpacity(uint8_t opacity) { _effectOpacity = opacity; }
    virtual bool getEffectColorEnabled() const { return _effectColorEnabled; }
    virtual void setEffectColorEnabled(bool on) { _effectColorEnabled = on; }
    virtual const engine::Color3B& getEffectColor() const { return _effectColor; }
    virtual void setEffectColor(const engine::Color3B& color) { _effectColor = color; }
    virtual bool getTouchOneNodeOnce() const { return _touchOneNodeOnce; }
    virtual void setTouchOneNodeOnce(bool on) { _touchOneNodeOnce = on; }

    // ---- Listeners and touch entry points
    virtual void autoAddTouchEventListener();
    virtual void addTouchEventListener(bool single, bool multi);
    virtual void removeTouchEventListener();
    virtual bool containsTouchLocation(engine::Touch* touch);
    virtual bool touchBegan(engine::Touch* touch, engine::Event* event);
    virtual void touchMoved(engine::Touch* touch, engine::Event* event);
    virtual void touchEnded(engine::Touch* touch, engine::Event* event);
    virtual void touchCancelled(engine::Touch* touch, engine::Event* event);
    virtual void touchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void touchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void touchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void touchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event);

    virtual int getAnimationActionTag() const { return _animationActionTag; }
    virtual void setAnimationActionTag(int tag) { _animationActionTag = tag; }

    // ---- Supplied by the node classes
    virtual void loadSpriteTexture(bool asynchronous) = 0;
    virtual void unloadSpriteTexture() = 0;
    // Content size times scale.
    virtual engine::Size getContentScaleSize() = 0;
    virtual engine::Rect getContentRectInWorld() = 0;
    virtual engine::Rect getContentRectInNode() = 0;

    // ---- Opacity and colour down the tree (stops where the engine node cascades)
    virtual void setOpacityAndChildren(uint8_t opacity);
    virtual void setColorAndChildren(const engine::Color3B& color);

    // ---- Staging actions
    virtual void runActionFadeIn(float duration, float delay, bool show, int depth, bool stopActions);
    virtual void runActionFadeInCurrentOpacity(float duration, float delay, bool show, int depth,
                                               bool stopActions);
    virtual void runActionFadeInSavedOpacity(float duration, float delay, bool show, int depth,
                                             bool stopActions);
    virtual void runActionFadeOut(float duration, float delay, bool hide, int depth, bool stopActions);
    // opacity -1: the current opacity, -2: the saved one (both start from 0); another negative
    // value starts from 0 and uses its low 8 bits.
    virtual void runActionFadeTo(float duration, int opacity, float delay, bool show, int depth,
                                 bool stopActions);
    virtual void runActionMoveIn(float duration, const engine::Vec2& offset, float delay);
    virtual void runActionMoveOut(float duration, const engine::Vec2& offset, float delay);
    virtual void runActionMoveTo(float duration, const engine::Vec2& position, float delay);
    virtual void runActionDelayRemoveSelf(float delay);
    virtual void runActionDelay(float delay, const ActionCallback& callback);
    virtual void runActionRepeat(float interval, unsigned int times, const ActionCallback& callback);
    virtual void runActionRepeatForever(float interval, const ActionCallback& callback);

    // A new node of the same class with the same picture and settings.
    virtual RZBase* clone(bool withEvents, bool withPlainNodes) = 0;

    // ---- Enable and grey
    virtual void setEnabled(bool enabled, bool recursive);
    virtual bool isEnabled() const { return _enabled; }
    virtual void setGrayEnabled(bool on, bool recursive);
    virtual bool isGrayEnabled() const { return _grayEnabled; }

    // ---- Image variants, supplied by the node classes
    virtual void loadSpriteTextureAddSuffix(const char* suffix, const char* fileName, bool asynchronous) = 0;
    virtual void loadSpriteTextureRemoveSuffix(const char* suffix, bool asynchronous) = 0;

    // ---- Switches
    bool isClickAble() const { return _clickAble; }
    void setClickAble(bool on);
    bool isMoveAble() const { return _moveAble; }
    void setMoveAble(bool on);
    bool isZoomAble() const { return _zoomAble; }
    void setZoomAble(bool on, bool anchorAtFingers);
    bool isRotateAble() const { return _rotateAble; }
    void setRotateAble(bool on, bool anchorAtFingers);
    bool isTouchSwallowsTouches() const { return _swallowTouches; }
    void setTouchSwallowsTouches(bool swallow);
    int getTouchPriority() const { return _touchPriority; }
    void setTouchPriority(int priority);
    void setRelativeMove(bool on) { _relativeMove = on; }
    bool isRelativeMove() const { return _relativeMove; }
    void setInvisibleTouchAble(bool on) { _invisibleTouchAble = on; }
    bool isInvisibleTouchAble() const { return _invisibleTouchAble; }
    void setAutoRegisterTouchEventListener(bool on, bool recursive);
    bool isAutoRegisterTouchEventListener() const { return _autoRegisterTouchListener; }

    void setCustomizeTouchRect(const engine::Rect& rect, bool inNodeSpace);
    void cancelCustomizeTouchRect();
    const engine::Rect& getCustomizeTouchRect() const { return _customizeTouchRect; }

    bool isSelected() const { return _selected; }
    void setIsSelected(bool selected);
    bool isClick() const { return _click; }
    void setIsClick(bool click) { _click = click; }

    // Forgets the current touch and frees the drag lock when this node holds it.
    void resetVariable();

    // Ends the current touch on the next scheduler tick, as if the finger had lifted; the real
    // lift is then ignored.
    void endThisTouch(engine::Touch* touch);
    // Drops the current touch at once, with no hook.
    void cancelThisTouch(engine::Touch* touch);

    // ---- Follow: each frame, place this node over `node` (plus offset), optionally with its
    // scale and rotation. Null stops following.
    void followNode(engine::Node* node, const engine::Vec2& offset, bool followScale, bool followRotation);
    engine::Node* getFollowingNode() const { return _followingNode; }
    // The per-frame step of follow.
    void updateFollow(float dt);

    // ---- Saved properties
    void saveCurrentProperties();
    void saveCurrentPosition();
    void restoreSavedPosition(float duration);
    void restoreSavedPosition(float duration, bool enabledBefore, bool enabledAfter, bool recursive,
                              float delay, const ActionCallback& callback);
    const engine::Vec2& getSavedPosition() const { return _savedPosition; }
    void setSavedPosition(const engine::Vec2& position) { _savedPosition = position; }
    void saveCurrentScale();
    void restoreSavedScale(float duration);
    float getSavedScale() const { return _savedScaleX; }
    float getSavedScaleX() const { return _savedScaleX; }
    float getSavedScaleY() const { return _savedScaleY; }
    void setSavedScaleX(float scale) { _savedScaleX = scale; }
    void setSavedScaleY(float scale) { _savedScaleY = scale; }
    void saveCurrentZOrder();
    void restoreSavedZOrder();
    int getSavedZOrder() const { return _savedZOrder; }
    void setSavedZOrder(int z) { _savedZOrder = z; }
    void saveCurrentGlobalZOrder();
    void restoreSavedGlobalZOrder();
    int getSavedGlobalZOrder() const { return _savedGlobalZOrder; }
    void setSavedGlobalZOrder(int z) { _savedGlobalZOrder = z; }
    void saveCurrentRotation();
    void restoreSavedRotation(float duration);
    float getSavedRotation() const { return _savedRotation; }
    void setSavedRotation(float degrees) { _savedRotation = degrees; }
    void saveCurrentVisible();
    void restoreSavedVisible();
    bool getSavedVisible() const { return _savedVisible; }
    void setSavedVisible(bool visible) { _savedVisible = visible; }
    void saveCurrentEnabled(bool recursive);
    void restoreSavedEnabled(bool recursive);
    bool getSavedEnabled() const { return _savedEnabled; }
    void setSavedEnabled(bool enabled, bool recursive);
    void saveCurrentOpacity();
    void restoreSavedOpacity(float duration);
    uint8_t getSavedOpacity() const { return _savedOpacity; }
    void setSavedOpacity(uint8_t opacity) { _savedOpacity = opacity; }

    // ---- Press look
    void setEffect(bool on);
    void noClickMoveEffect();
    void defaultClickMoveEffect();
    // With the suffix "|" fileName is the variant's whole file name; otherwise it follows the
    // suffix. Both texts are copied.
    void setSelectedSpriteSuffix(const char* suffix, const char* fileName, bool asynchronous);
    void setDisabledSpriteSuffix(const char* suffix, const char* fileName);
    void setSelectedFileName(const std::string& name);
    void setDisabledFileName(const std::string& name);
    void setNormalFileName(const std::string& name) { _normalFileName = name; }
    // Null when none is set.
    const char* getSelectedSpriteSuffix() const;
    const char* getDisabledSpriteSuffix() const;
    const std::string& getSelectedFileName() const { return _selectedFileName; }
    bool isSelectedSpriteAsynchronous() const { return _selectedAsynchronous; }
    const std::string& getDisabledFileName() const { return _disabledFileName; }
    const std::string& getNormalFileName() const { return _normalFileName; }

    // ---- Geometry between node spaces (world is the screen's space)
    engine::Vec2 getPositionWorld() const;
    void setPositionWorld(const engine::Vec2& world);
    engine::Vec2 getPositionInNode(engine::Node* node) const;
    engine::Vec2 getPositionFromNode(engine::Node* node) const;
    void setPositionFromNode(engine::Node* node);
    engine::Vec2 getScaleFromNode(engine::Node* node) const;
    engine::Vec2 getScaleInNode(engine::Node* node) const;
    float getRotationFromNode(engine::Node* node) const;
    engine::Vec2 getRotationFromNodeXY(engine::Node* node) const;
    float getRotationInNode(engine::Node* node) const;
    engine::Vec2 getRotationInNodeXY(engine::Node* node) const;

    // ---- Clone helpers
    static void cloneSubNodes(engine::Node* source, engine::Node* target, bool withEvents,
                              bool withPlainNodes);
    // zOrder -99999 keeps this node's local z-order.
    RZBase* cloneToNode(engine::Node* node, int zOrder, bool withEvents, bool withPlainNodes);
    static void copyProperties(RZBase* source, RZBase* target, bool withEvents);

    // ---- User data
    float getUserTag() const { return _userTag; }
    void setUserTag(float tag) { _userTag = tag; }
    const std::string& getUserString() const { return _userString; }
    void setUserString(const std::string& text) { _userString = text; }
    // Retained.
    engine::Ref* getUserRef() const { return _userRef; }
    void setUserRef(engine::Ref* object);

protected:
    // The record handed to the hooks; updates maxWorldOffset.
    RZTouchEvent newTouchEvent(engine::Touch* touch);
    // The touch in the parent's space; without a parent, the world point (the root's own space).
    engine::Vec2 touchInParentSpace(engine::Touch* touch) const;
    bool pressLookApplies() const;

    int64_t _lastClickTime = 0;
    double _lastPinchDistance = 0.0;
    double _lastPinchAngle = 0.0;
    bool _clickAble = false;
    bool _moveAble = false;
    bool _zoomAble = false;
    bool _rotateAble = false;
    bool _anchorAtFingers = false;
    bool _swallowTouches = true;
    int _touchPriority = 0;
    bool _touchEndedByCode = false;
    engine::Vec2 _nodeStartPosition;
    engine::Vec2 _touchStartPoint;
    engine::Vec2 _touchStartWorldPoint;
    engine::Vec2 _lastPoint;
    engine::Vec2 _lastWorldPoint;
    engine::Vec2 _directionChangePoint;
    engine::Vec2 _maxWorldOffset;
    bool _relativeMove = true;
    int64_t _touchStartTime = 0;
    bool _movingRight = false;
    bool _movingUp = false;
    bool _firstMove = false;
    int _touchId = -1;
    int _firstTouchId = -1;
    int _secondTouchId = -1;
    bool _touching = false;
    bool _twoFingerActive = false;
    bool _twoFingerUsed = false;
    bool _click = false;
    bool _selected = false;
    bool _customizeTouchRectSet = false;
    bool _customizeTouchRectInNode = false;
    engine::Rect _customizeTouchRect;
    bool _enabled = true;
    bool _invisibleTouchAble = false;
    bool _grayEnabled = false;
    bool _selectedSuffixSet = false;
    std::string _selectedSuffix;
    std::string _selectedFileName;
    bool _selectedAsynchronous = false;
    std::string _normalFileName;
    bool _disabledSuffixSet = false;
    std::string _disabledSuffix;
    std::string _disabledFileName;
    float _userTag = -1.f;
    std::string _userString;
    engine::Ref* _userRef = nullptr;
    engine::Vec2 _savedPosition;
    float _savedScaleX = 1.f;
    float _savedScaleY = 1.f;
    int _savedZOrder = 0;
    int _savedGlobalZOrder = 0;
    float _savedRotation = 0.f;
    bool _savedEnabled = true;
    bool _savedVisible = true;
    uint8_t _savedOpacity = 255;
    engine::Node* _followingNode = nullptr;
    engine::Vec2 _followOffset;
    bool _followScale = false;
    bool _followRotation = false;
    engine::SingleTouchListener* _singleTouchListener = nullptr;
    engine::MultiTouchListener* _multiTouchListener = nullptr;
    bool _autoRegisterTouchListener = true;
    TouchCallback _onClick;
    TouchCallback _onDoubleClick;
    TouchCallback _onMoveEnded;
    TouchCallback _onMoving;
    static uint64_t s_takenTouches;
    TouchAbleCallback _onTouchAble;
    SelectedCallback _onSelected;
    TouchCallback _onTouchEnded;
    WillMoveToCallback _onWillMoveTo;
    TouchCallback _onTouchCancelled;
    int64_t _doubleClickSpeed = 250;
    bool _clickEffect = true;
    bool _horizontalMove = true;
    bool _verticalMove = true;
    bool _moveEffect = true;
    engine::Rect _moveAbleRect;
    float _zoomMinScale = 0.5f;
    float _zoomMaxScale = 2.0f;
    bool _effectOpacityEnabled = true;
    uint8_t _effectOpacity = 200;
    bool _effectColorEnabled = true;
    engine::Color3B _effectColor{166, 166, 166};
    bool _touchOneNodeOnce = true;
    int _animationActionTag = 0;

private:
    class FollowTarget;
    void updateClickAble();
    void updateMoveAble();
    void releaseFollowWatch();
    // The steps of a one-finger move (touchMoved).
    void moveOneFinger(engine::Node* node, engine::Touch* touch, const engine::Vec2& world);
    bool moveWithTouch(engine::Node* node, engine::Touch* touch, const engine::Vec2& world);
    void noteMoveDirection(const engine::Vec2& world);
    engine::Vec2 proposedMovePosition(engine::Node* node, engine::Touch* touch) const;

    // The scheduler target of the follow step (the mix-in itself is not a Ref).
    FollowTarget* _followTarget = nullptr;
    // A listener on the followed node: the dispatcher unregisters it when that node dies, which
    // tells the follow step to let go instead of reading a freed node.
    engine::EventListener* _followWatch = nullptr;

    static int s_endTouchKeyCounter;
};
