/*
 * Adds touch, drag, pinch, follow and coordinate handling to an object that is also an engine
 * node. Callbacks and switches decide which listeners are registered; these feed touchBegan,
 * touchMoved and touchEnded, which track one press and pass an event record through the doEvent
 * hooks. The multi-touch handlers work only inside a press that touchBegan has accepted. A static
 * touch id is shared by all nodes as a drag lock, so a press that ends has to give it back.
 * Following runs apart from touches, as a scheduled update that copies another node's place and,
 * if asked, its scale and rotation.
 */
#include "framework/base/RZBase.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/events/CustomEventListener.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/MultiTouchListener.h"
#include "engine/events/SingleTouchListener.h"
#include "engine/events/Touch.h"
#include "engine/node/Node.h"
#include "framework/base/RZBaseHelpers.h"
#include "framework/utils/RZUtils.h"

// RZBase's identity, hooks, switches, listeners, touch model, follow and geometry. Saved state,
// looks, fades and clones are in RZBaseState.cpp.

using engine::Node;
using engine::Touch;
using engine::Vec2;
using rzbase::applyGrayProgram;
using rzbase::forFrameworkChildren;
using rzbase::safeRatio;

// Id of the touch last accepted by a node, or -1. With _touchOneNodeOnce set, touchBegan turns
// away a touch with another id, while the same finger may still be taken by several nodes.
int RZBase::globalMovingTouchId = -1;
int RZBase::s_endTouchKeyCounter = 0;

namespace {

const char* const kLogTag = "RZUtils";
// Moves inside this distance (world units, per axis, from the start) still count as a tap.
constexpr float kClickSlop = 15.f;
// A drag turns when one step goes further than this the other way.
constexpr float kDirectionStep = 20.f;
constexpr double kPi = 3.14159265358979323846;
// Custom events of this name are never sent: the listener only watches its node's lifetime.
const char* const kFollowWatchEvent = "RZBase.followWatch";

// Keeps a touch copy alive for as long as a scheduled callback holds it.
class HeldTouch {
public:
    // Takes over the reference a new Touch starts with, so there is no retain here. Copies add
    // their own and each destructor drops one, which lets the scheduled function be copied.
    explicit HeldTouch(Touch* touch) : _touch(touch) {}
    HeldTouch(const HeldTouch& other) : _touch(other._touch) { _touch->retain(); }
    HeldTouch& operator=(const HeldTouch&) = delete;
    ~HeldTouch() { _touch->release(); }
    Touch* get() const { return _touch; }

private:
    Touch* _touch;
};

}  // namespace

// An empty counted object that serves as the scheduler's target for the follow update, so
// followNode can stop that update by naming this object alone.
class RZBase::FollowTarget : public engine::Ref {};

// ---------------------------------------------------------------------------------------------------
// Construction and identity

RZBase::RZBase() = default;

RZBase::~RZBase() {
    // Stops the scheduled update and drops the watch, since the update's lambda holds a bare this.
    followNode(nullptr, Vec2::ZERO, true, true);
    if (_followTarget) {
        _followTarget->release();
        _followTarget = nullptr;
    }
    // A node that dies mid-touch must not keep the drag lock, and fixed-priority listeners are not
    // dropped by the engine when their node dies: both would outlive the node otherwise.
    if (_touchId != -1 && globalMovingTouchId == _touchId) globalMovingTouchId = -1;
    removeTouchEventListener();
    engine::releaseAndNull(_userRef);
}

// The cast is made at run time and gives null when the object is not also a node, so methods that
// use the node test the result first.
Node* RZBase::nodeInstance() const {
    return dynamic_cast<Node*>(const_cast<RZBase*>(this));
}

RZBase* RZBase::convertToRZBase(Node* node) {
    return node ? dynamic_cast<RZBase*>(node) : nullptr;
}

int RZBase::nodeRZInstanceType(Node* node) {
    RZBase* base = convertToRZBase(node);
    return base ? base->getRZInstanceType() : kTypeNone;
}

// ---------------------------------------------------------------------------------------------------
// Callbacks and hooks

void RZBase::updateClickAble() {
    // Clearing both click callbacks makes the node unclickable again; setting either one also
    // registers the listener on a running node, through setClickAble.
    setClickAble(_onClick || _onDoubleClick);
}
void RZBase::updateMoveAble() {
    setMoveAble(_onMoving || _onWillMoveTo || _onMoveEnded);
}

void RZBase::setOnTouchAble(const TouchAbleCallback& callback) {
    _onTouchAble = callback;
}
void RZBase::setOnClick(const TouchCallback& callback) {
    _onClick = callback;
    updateClickAble();
}
void RZBase::setOnDoubleClick(const TouchCallback& callback) {
    _onDoubleClick = callback;
    updateClickAble();
}
void RZBase::setOnWillMoveTo(const WillMoveToCallback& callback) {
    _onWillMoveTo = callback;
    updateMoveAble();
}
void RZBase::setOnMoving(const TouchCallback& callback) {
    _onMoving = callback;
    updateMoveAble();
}
void RZBase::setOnMoveEnded(const TouchCallback& callback) {
    _onMoveEnded = callback;
    updateMoveAble();
}
void RZBase::setOnTouchEnded(const TouchCallback& callback) {
    _onTouchEnded = callback;
}
void RZBase::setOnTouchCancelled(const TouchCallback& callback) {
    _onTouchCancelled = callback;
}
void RZBase::setOnSelected(const SelectedCallback& callback) {
    _onSelected = callback;
}

// Without a callback the touch is accepted. The will-move-to hook has the same default, so a node
// with neither callback can still be pressed and moved.
bool RZBase::doEventTouchAble(Node* node, RZTouchEvent* event) {
    return _onTouchAble ? _onTouchAble(node, event) : true;
}
void RZBase::doEventClick(Node* node, RZTouchEvent* event) {
    if (_onClick) _onClick(node, event);
}
void RZBase::doEventDblClick(Node* node, RZTouchEvent* event) {
    if (_onDoubleClick) _onDoubleClick(node, event);
}
bool RZBase::doEventWillMoveTo(Node* node, RZTouchEvent* event) {
    return _onWillMoveTo ? _onWillMoveTo(node, event) : true;
}
void RZBase::doEventMoving(Node* node, RZTouchEvent* event) {
    if (_onMoving) _onMoving(node, event);
}
void RZBase::doEventMoveEnded(Node* node, RZTouchEvent* event) {
    if (_onMoveEnded) _onMoveEnded(node, event);
}
void RZBase::doEventSelected(Node* node, bool selected) {
    if (_onSelected) _onSelected(node, selected);
}
void RZBase::doEventTouchEnded(Node* node, RZTouchEvent* event) {
    if (_onTouchEnded) _onTouchEnded(node, event);
}
void RZBase::doEventTouchCancelled(Node* node, RZTouchEvent* event) {
    if (_onTouchCancelled) _onTouchCancelled(node, event);
}

void RZBase::doOnEnter() {
    autoAddTouchEventListener();
}

void RZBase::doOnExit() {
    // With automatic registration off, press state and listeners stay as they are on exit, and the
    // listeners last until removeTouchEventListener is called, at the latest by the destructor.
    if (_autoRegisterTouchListener) {
        resetVariable();
        removeTouchEventListener();
    }
}

// ---------------------------------------------------------------------------------------------------
// Switches

void RZBase::setClickAble(bool on) {
    _clickAble = on;
    Node* node = nodeInstance();
    // Switching off does not remove the listener, as touchBegan checks the flags on each press. A
    // node that is not running yet gets its listener in doOnEnter.
    if (on && node && node->isRunning()) autoAddTouchEventListener();
}

void RZBase::setMoveAble(bool on) {
    _moveAble = on;
    Node* node = nodeInstance();
    if (on && node && node->isRunning()) autoAddTouchEventListener();
}

void RZBase::setZoomAble(bool on, bool anchorAtFingers) {
    _zoomAble = on;
    _anchorAtFingers = anchorAtFingers;
    // A pinch needs an accepted press, which touchBegan gives only to a clickable or movable node.
    // The zoom flag is set before this call because registration reads it to decide on the
    // multi-touch listener.
    if (on) setClickAble(true);
}

void RZBase::setRotateAble(bool on, bool anchorAtFingers) {
    _rotateAble = on;
    // Shared with setZoomAble, so the later of the two calls decides for both gestures.
    _anchorAtFingers = anchorAtFingers;
    if (on) setClickAble(true);
}

void RZBase::setTouchSwallowsTouches(bool swallow) {
    if (swallow == _swallowTouches) return;
    _swallowTouches = swallow;
    // Before registration only the field changes, and addTouchEventListener applies it to the new
    // listener.
    if (_singleTouchListener) _singleTouchListener->setSwallowTouches(swallow);
}

void RZBase::setTouchPriority(int priority) {
    // A node registered with scene-graph priority keeps it.
    if (_touchPriority == 0 && (_singleTouchListener || _multiTouchListener)) return;
    _touchPriority = priority;
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    // Zero stands for scene-graph order, which is chosen at registration, so here it is only
    // stored.
    if (priority == 0) return;
    if (_singleTouchListener) dispatcher->setPriority(_singleTouchListener, priority);
    if (_multiTouchListener) dispatcher->setPriority(_multiTouchListener, priority);
}

void RZBase::setAutoRegisterTouchEventListener(bool on, bool recursive) {
    // Only the flag changes; no listener is added or removed until a later enter, exit or switch
    // reads it.
    _autoRegisterTouchListener = on;
    if (recursive)
        forFrameworkChildren(nodeInstance(),
                             [on](RZBase* child) { child->setAutoRegisterTouchEventListener(on, true); });
}

void RZBase::setCustomizeTouchRect(const engine::Rect& rect, bool inNodeSpace) {
    // Replaces the content rectangle in containsTouchLocation, and is compared in node space or
    // world space as inNodeSpace says.
    _customizeTouchRect = rect;
    _customizeTouchRectInNode = inNodeSpace;
    _customizeTouchRectSet = true;
}

void RZBase::cancelCustomizeTouchRect() {
    _customizeTouchRectSet = false;
}

void RZBase::setIsSelected(bool selected) {
    _selected = selected;
    setEffect(selected);
    doEventSelected(nodeInstance(), selected);
}

// ---------------------------------------------------------------------------------------------------
// Listeners

void RZBase::autoAddTouchEventListener() {
    if (_autoRegisterTouchListener) addTouchEventListener(_clickAble || _moveAble, _zoomAble || _rotateAble);
}

// Calling this again adds only what is not there yet, so a node has at most one listener of each
// kind. The lambdas hold a bare this, so the listeners have to be removed before the object goes;
// the extra reference keeps the pointers valid until then.
void RZBase::addTouchEventListener(bool single, bool multi) {
    Node* node = nodeInstance();
    if (!node) return;
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    auto registerListener = [&](engine::EventListener* listener) {
        if (_touchPriority != 0)
            dispatcher->addEventListenerWithFixedPriority(listener, _touchPriority);
        else
            dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    };
    if (single && !_singleTouchListener) {
        engine::SingleTouchListener* listener = engine::SingleTouchListener::create();
        listener->retain();
        listener->setSwallowTouches(_swallowTouches);
        listener->onTouchBegan = [this](Touch* t, engine::Event* e) { return touchBegan(t, e); };
        listener->onTouchMoved = [this](Touch* t, engine::Event* e) { touchMoved(t, e); };
        listener->onTouchEnded = [this](Touch* t, engine::Event* e) { touchEnded(t, e); };
        listener->onTouchCancelled = [this](Touch* t, engine::Event* e) { touchCancelled(t, e); };
        listener->answersFor = node;
        _singleTouchListener = listener;
        registerListener(listener);
    }
    if (multi && !_multiTouchListener) {
        engine::MultiTouchListener* listener = engine::MultiTouchListener::create();
        listener->retain();
        using Touches = const std::vector<Touch*>&;
        listener->onTouchesBegan = [this](Touches t, engine::Event* e) { touchesBegan(t, e); };
        listener->onTouchesMoved = [this](Touches t, engine::Event* e) { touchesMoved(t, e); };
        listener->onTouchesEnded = [this](Touches t, engine::Event* e) { touchesEnded(t, e); };
        listener->onTouchesCancelled = [this](Touches t, engine::Event* e) { touchesCancelled(t, e); };
        _multiTouchListener = listener;
        registerListener(listener);
    }
}

void RZBase::removeTouchEventListener() {
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    if (_singleTouchListener) {
        // Unregistered first, while our own reference still keeps the listener alive.
        dispatcher->removeEventListener(_singleTouchListener);
        engine::releaseAndNull(_singleTouchListener);
    }
    if (_multiTouchListener) {
        dispatcher->removeEventListener(_multiTouchListener);
        engine::releaseAndNull(_multiTouchListener);
    }
}

void RZBase::resetVariable() {
    // The lock is given back only if this node's touch holds it, so a drag by another finger keeps
    // it.
    if (globalMovingTouchId == _touchId) globalMovingTouchId = -1;
    _touchId = -1;
    _touching = false;
    _twoFingerUsed = false;
    _twoFingerActive = false;
    _lastPinchDistance = 0.0;
    _lastPinchAngle = 0.0;
}

// ---------------------------------------------------------------------------------------------------
// Touch model

Vec2 RZBase::touchInParentSpace(Touch* touch) const {
    Node* node = nodeInstance();
    Node* parent = node ? node->getParent() : nullptr;
    return parent ? parent->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
}

// Builds the record for the hooks from the points saved at the press and at the last move. It must
// run before touchMoved overwrites the last point, or the step would be zero. The largest offsets
// are kept per axis: going 30 to the right and back to 5 gives a worldOffset of 5 and a maximum of
// 30.
RZTouchEvent RZBase::newTouchEvent(Touch* touch) {
    RZTouchEvent event;
    Node* node = nodeInstance();
    Node* parent = node ? node->getParent() : nullptr;
    Vec2 world = touch->getLocation();
    event.point = parent ? parent->convertToNodeSpace(world) : _lastPoint;
    event.offset = event.point - _touchStartPoint;
    event.worldOffset = world - _touchStartWorldPoint;
    _maxWorldOffset.x = std::max(_maxWorldOffset.x, std::fabs(event.worldOffset.x));
    _maxWorldOffset.y = std::max(_maxWorldOffset.y, std::fabs(event.worldOffset.y));
    event.maxWorldOffset = _maxWorldOffset;
    event.stepOffset = world - _lastWorldPoint;
    event.directionOffset = world - _directionChangePoint;
    event.elapsed = RZUtils::millisecond() - _touchStartTime;
    event.touch = touch;
    event.node = this;
    return event;
}

// A press changes the look only if a click or move switch is on and either its own effect flag or
// a selected suffix is set.
bool RZBase::pressLookApplies() const {
    bool suffix = _selectedSuffixSet;
    return (_clickAble && (_clickEffect || suffix)) || (_moveAble && (_moveEffect || suffix));
}

bool RZBase::containsTouchLocation(Touch* touch) {
    Node* node = nodeInstance();
    if (!node) return false;
    if (_customizeTouchRectSet) {
        Vec2 point = _customizeTouchRectInNode ? node->convertTouchToNodeSpace(touch) : touch->getLocation();
        return _customizeTouchRect.containsPoint(point);
    }
    return getContentRectInNode().containsPoint(node->convertTouchToNodeSpace(touch));
}

bool RZBase::touchBegan(Touch* touch, engine::Event*) {
    Node* node = nodeInstance();
    if (!node || !touch) return false;
    if (!_clickAble && !_moveAble) return false;
    if (!_enabled) return false;
    if (!_invisibleTouchAble && !RZUtils::isVisibleInParent(node)) return false;
    if (_touchOneNodeOnce && globalMovingTouchId != -1 && globalMovingTouchId != touch->getID()) return false;
    // One press at a time: a second finger reaches this node through touchesBegan instead.
    if (_touching) return false;
    if (_twoFingerUsed) return false;
    if (!containsTouchLocation(touch)) return false;

    _touchId = _firstTouchId = touch->getID();
    globalMovingTouchId = touch->getID();
    _secondTouchId = -1;
    _touchEndedByCode = false;
    _touching = true;

    // The start points stay fixed for the whole press while touchMoved advances the last points,
    // so both the total offset and the single step can be measured.
    _nodeStartPosition = node->getPosition();
    _touchStartPoint = _lastPoint = touchInParentSpace(touch);
    _touchStartWorldPoint = _lastWorldPoint = _directionChangePoint = touch->getLocation();
    _maxWorldOffset = Vec2::ZERO;
    _touchStartTime = RZUtils::millisecond();
    _lastPinchDistance = _lastPinchAngle = 0.0;
    _firstMove = true;
    _click = true;

    // The node is held so a hook that removes it cannot free it under us.
    node->retain();
    // All press state is set before the hook runs, because the hook may call endThisTouch or
    // cancelThisTouch, and their flag is read right after it.
    RZTouchEvent event = newTouchEvent(touch);
    bool accepted = doEventTouchAble(node, &event);
    // A touch that the hook accepted but ended still returns true; _touchEndedByCode then keeps
    // its later moves and its end from reaching the hooks.
    if (!accepted || _touchEndedByCode) {
        _touchId = -1;
        globalMovingTouchId = -1;
        _touching = false;
        _twoFingerUsed = false;
        node->release();
        return accepted;
    }
    if (pressLookApplies()) setEffect(true);
    node->release();
    return true;
}

void RZBase::touchMoved(Touch* touch, engine::Event*) {
    Node* node = nodeInstance();
    if (!node || !touch) return;
    node->retain();
    const Vec2 world = touch->getLocation();
    // The last points advance during a pinch too, when the node is not dragged, because
    // touchesMoved measures the second finger from _lastWorldPoint. They change only after the
    // move is handled, which needs the old values.
    if (!_twoFingerActive && !_touchEndedByCode) moveOneFinger(node, touch, world);
    _lastPoint = touchInParentSpace(touch);
    _lastWorldPoint = world;
    node->release();
}

// A press that strays past the slop is no click any more; a movable node follows the finger; a
// clickable node that is not movable shows its own look again once the press is no click.
void RZBase::moveOneFinger(Node* node, Touch* touch, const Vec2& world) {
    if (_click) {
        // From a start at (100, 100) a finger at (114, 90) is still a tap and one at (115, 100) is
        // not. The test runs only while _click is true, so coming back does not make it a tap
        // again.
        _click = !_twoFingerUsed && std::fabs(world.x - _touchStartWorldPoint.x) < kClickSlop &&
                 std::fabs(world.y - _touchStartWorldPoint.y) < kClickSlop;
    }
    if (_moveAble && !moveWithTouch(node, touch, world)) return;
    if (_clickAble && !_moveAble && !_click && (_clickEffect || _selectedSuffixSet)) setEffect(_selected);
}

// False when the move was refused: by the will-move-to hook, or because the hook made the node
// unmovable or ended the touch.
bool RZBase::moveWithTouch(Node* node, Touch* touch, const Vec2& world) {
    // Built before noteMoveDirection, so its directionOffset is measured from the turning point
    // known before this step.
    RZTouchEvent event = newTouchEvent(touch);
    noteMoveDirection(world);
    if (_horizontalMove || _verticalMove) {
        // The hook gets a pointer to the event, and the point it leaves there is where the node
        // goes. With both axes off the node stays put, but the moving hook still runs.
        event.point = proposedMovePosition(node, touch);
        const bool go = doEventWillMoveTo(node, &event);
        if (!go || !_moveAble || _touchEndedByCode) return false;
        node->setPosition(event.point);
    }
    doEventMoving(node, &event);
    return true;
}

// The direction of travel, changed only by a step longer than kDirectionStep; the point where it
// last turned is kept.
void RZBase::noteMoveDirection(const Vec2& world) {
    const Vec2 step = world - _lastWorldPoint;
    bool right = _movingRight, up = _movingUp;
    if (step.x > kDirectionStep) right = true;
    if (step.x < -kDirectionStep) right = false;
    if (step.y > kDirectionStep) up = true;
    if (step.y < -kDirectionStep) up = false;
    // The turn is placed at the previous point, where the step the other way began. While moving
    // right, a step of -25 turns the direction and a step of -10 does not, however many of them
    // follow. The first move only sets a direction.
    if (!_firstMove && (right != _movingRight || up != _movingUp)) _directionChangePoint = _lastWorldPoint;
    _movingRight = right;
    _movingUp = up;
    _firstMove = false;
}

// Where the node would go on the axes it moves along, kept inside the move rectangle when one is
// set (an empty one sets none).
Vec2 RZBase::proposedMovePosition(Node* node, Touch* touch) const {
    const Vec2 point = touchInParentSpace(touch);
    // Relative movement adds the last step to where the node is now; otherwise the whole travel is
    // added to where it stood at the press. With a limit of 100 and travel leading to 120, a step
    // back of 5 takes a relative node to 95 at once, while the other stays at 100 until the travel
    // is inside again.
    Vec2 proposed = _relativeMove ? node->getPosition() : _nodeStartPosition;
    const Vec2 delta = _relativeMove ? point - _lastPoint : point - _touchStartPoint;
    if (_horizontalMove) proposed.x += delta.x;
    if (_verticalMove) proposed.y += delta.y;
    const engine::Rect& r = _moveAbleRect;
    // Both sides must be zero to lift the limit: a zero width with a height of 50 holds x at the
    // rectangle's origin and leaves y a range of 50.
    if (r.size.width == 0.f && r.size.height == 0.f) return proposed;
    auto keepWithin = [](float v, float low, float length) {
        if (v < low) return low;
        if (v > low + length) return low + length;
        return v;
    };
    proposed.x = keepWithin(proposed.x, r.origin.x, r.size.width);
    proposed.y = keepWithin(proposed.y, r.origin.y, r.size.height);
    return proposed;
}

void RZBase::touchEnded(Touch* touch, engine::Event*) {
    // After endThisTouch the flag makes the finger's own end do nothing; the scheduled call lifts
    // it for itself.
    if (_touchEndedByCode || !_touching) return;
    Node* node = nodeInstance();
    if (!node || !touch) return;
    node->retain();
    // The look is put back before the hooks run, so a hook that changes the selection has the last
    // word on it.
    if (pressLookApplies()) setEffect(_selected);
    RZTouchEvent event = newTouchEvent(touch);
    if (_clickAble && _click && !_twoFingerUsed && _enabled) {
        int64_t now = RZUtils::millisecond();
        // With a limit of 300 and no earlier tap close by, taps at 1000, 1200 and 1400 give one
        // click and two double clicks, as the time is renewed after each tap. Without a
        // double-click callback each of them is a plain click.
        if (now - _lastClickTime <= _doubleClickSpeed && _onDoubleClick)
            doEventDblClick(node, &event);
        else
            doEventClick(node, &event);
        _lastClickTime = now;
    }
    // A node that is only movable gets its move end even when the press never strayed. One that is
    // also clickable gets a click or a move end, not both.
    if (_moveAble && (!_click || !_clickAble)) doEventMoveEnded(node, &event);
    // Press state is cleared before the last hook, which therefore finds the node ready for a new
    // press.
    if (globalMovingTouchId == _touchId) globalMovingTouchId = -1;
    _touchId = -1;
    _touching = false;
    _twoFingerUsed = false;
    doEventTouchEnded(node, &event);
    node->release();
}

// The cancel hook runs first and touchEnded then does the cleanup, so for a press still open the
// touch-ended hook follows.
void RZBase::touchCancelled(Touch* touch, engine::Event* event) {
    engine::logPrint(engine::LogPriority::Debug, kLogTag, "%s: %s", "touchCancelled", "touch cancelled");
    Node* node = nodeInstance();
    if (!node || !touch) return;
    node->retain();
    RZTouchEvent record = newTouchEvent(touch);
    doEventTouchCancelled(node, &record);
    touchEnded(touch, event);
    node->release();
}

void RZBase::touchesBegan(const std::vector<Touch*>& touches, engine::Event*) {
    // _secondTouchId is reset only in touchBegan, so one press takes in at most one second finger,
    // even after that finger has lifted.
    if (!_touching || !(_zoomAble || _rotateAble) || _secondTouchId != -1) return;
    Node* node = nodeInstance();
    if (!node) return;
    for (Touch* touch : touches) {
        if (!touch || touch->getID() == _firstTouchId) continue;
        _twoFingerActive = true;
        // This flag outlasts the pinch and keeps the press from ending as a click, while
        // _twoFingerActive drops as soon as touchesEnded runs.
        _twoFingerUsed = true;
        _secondTouchId = touch->getID();
        _click = false;
        // Moves the anchor midway between the fingers, so the node scales and turns about that
        // point. In a node of 200 by 100 with fingers at (50, 20) and (150, 60), the middle is
        // (100, 40) and the anchor (0.5, 0.4).
        if (_anchorAtFingers && !node->isIgnoreAnchorPointForPosition()) {
            Vec2 a = node->convertToNodeSpace(_lastWorldPoint);
            Vec2 b = node->convertTouchToNodeSpace(touch);
            Vec2 mid = a + (b - a) * 0.5f;
            const engine::Size& size = node->getContentSize();
            // A node with no width or height has no anchor to move along that axis: it keeps its
            // anchor and its position there instead of dividing by zero.
            Vec2 anchor = node->getAnchorPoint();
            Vec2 pivot = node->getAnchorPointInPoints();
            if (size.width != 0.f) {
                anchor.x = mid.x / size.width;
                pivot.x = mid.x;
            }
            if (size.height != 0.f) {
                anchor.y = mid.y / size.height;
                pivot.y = mid.y;
            }
            // The pivot's world place is worked out while the old position and anchor still hold.
            // Moving the position there together with the anchor keeps the node from jumping.
            Vec2 world = node->convertToWorldSpace(pivot);
            Node* parent = node->getParent();
            node->setPosition(parent ? parent->convertToNodeSpace(world) : world);
            node->setAnchorPoint(anchor);
        }
        break;
    }
}

void RZBase::touchesMoved(const std::vector<Touch*>& touches, engine::Event*) {
    if (!_touching || !_twoFingerActive || _touchEndedByCode) return;
    Node* node = nodeInstance();
    if (!node) return;
    for (Touch* touch : touches) {
        if (!touch || touch->getID() != _secondTouchId) continue;
        // Only a move of the second finger changes the node; the first finger's place is the one
        // touchMoved stored last.
        Vec2 v = touch->getLocation() - _lastWorldPoint;
        double d = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y);
        // Zero means there is no earlier distance, so the first move only records one.
        if (_lastPinchDistance == 0.0) {
            _lastPinchDistance = d;
            return;
        }
        if (_zoomAble) {
            double width = engine::Director::getInstance()->getWinSize().width;
            // Spreading the fingers by half the window width doubles the scale. At a width of
            // 1000, going from 200 to 250 apart gives 1 + 2 * 50 / 1000 = 1.1.
            float factor =
                width > 0.0 ? static_cast<float>(1.0 + 2.0 * (d - _lastPinchDistance) / width) : 1.f;
            auto scaled = [this, factor](float current) {
                // The limits apply to the size without its sign, so a mirrored node stays
                // mirrored: within the limits, -1 times 1.1 gives -1.1.
                float magnitude = std::fabs(current * factor);
                if (magnitude < _zoomMinScale) magnitude = _zoomMinScale;
                if (magnitude > _zoomMaxScale) magnitude = _zoomMaxScale;
                return current < 0.f ? -magnitude : magnitude;
            };
            float sx = node->getScaleX(), sy = node->getScaleY();
            if (sx == sy)
                node->setScale(scaled(sx));
            else
                node->setScale(scaled(sx), scaled(sy));
        }
        if (_rotateAble) {
            double a = std::atan2(static_cast<double>(v.y), static_cast<double>(v.x)) * 180.0 / kPi;
            if (a < 0.0) a += 360.0;
            if (a >= 360.0) a -= 360.0;
            // Zero stands for no earlier angle, so the first one is only stored.
            if (_lastPinchAngle != 0.0) {
                // When the angle passes from 359 to 1 the difference is -358: a node at 10 goes to
                // 368 and is brought back to 8, which is the turn of two degrees that the fingers
                // made.
                double rotation = node->getRotation() - (a - _lastPinchAngle);
                if (rotation > 360.0) rotation -= 360.0;
                if (rotation < 0.0) rotation += 360.0;
                node->setRotation(static_cast<float>(rotation));
            }
            _lastPinchAngle = a;
        }
        _lastPinchDistance = d;
        return;
    }
}

void RZBase::touchesEnded(const std::vector<Touch*>&, engine::Event*) {
    // Only the pinch ends here. The press goes on, so the first finger can drag the node again.
    _twoFingerActive = false;
    _lastPinchDistance = 0.0;
    _lastPinchAngle = 0.0;
}

void RZBase::touchesCancelled(const std::vector<Touch*>& touches, engine::Event* event) {
    engine::logPrint(engine::LogPriority::Debug, kLogTag, "%s: %s", "touchesCancelled", "touches cancelled");
    touchesEnded(touches, event);
}

void RZBase::endThisTouch(Touch* touch) {
    Node* node = nodeInstance();
    if (!node || !touch) return;
    _touchEndedByCode = true;
    // The end runs later, so it works on a copy that holds the touch as it is now.
    HeldTouch copy(new Touch(*touch));
    // The counter rises with each call and goes into the key, to tell one scheduled end from
    // another.
    ++s_endTouchKeyCounter;
    std::string key = RZUtils::stringAddInt("EndTouchId", s_endTouchKeyCounter, 1);
    // On the node, so the call dies with it: a node cleaned up or destroyed before the tick is
    // never ended on a freed object.
    node->scheduleOnce(
        [this, copy](float) {
            // touchEnded returns at once while the flag is set, so it is lifted for this one call.
            // Setting it again leaves the finger's own end without effect until touchBegan clears
            // the flag for a new press.
            _touchEndedByCode = false;
            touchEnded(copy.get(), nullptr);
            _touchEndedByCode = true;
        },
        0.f, key);
}

void RZBase::cancelThisTouch(Touch*) {
    // Unlike endThisTouch, this drops the press at once and calls none of the doEvent hooks
    // itself. The flag keeps the finger's later moves and end from reaching them.
    if (pressLookApplies()) setEffect(_selected);
    _touchEndedByCode = true;
    resetVariable();
}

// ---------------------------------------------------------------------------------------------------
// Follow

void RZBase::releaseFollowWatch() {
    if (!_followWatch) return;
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(_followWatch);
    engine::releaseAndNull(_followWatch);
}

void RZBase::followNode(Node* node, const Vec2& offset, bool followScale, bool followRotation) {
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    // The update is scheduled only when following starts and stopped only when it ends; a change
    // from one node to another keeps it running and swaps just the watch.
    if (node && !_followingNode) {
        if (!_followTarget) _followTarget = new FollowTarget();
        scheduler->scheduleUpdateFunction([this](float dt) { updateFollow(dt); }, _followTarget, 0, false);
    } else if (!node && _followingNode) {
        if (_followTarget) scheduler->unscheduleUpdate(_followTarget);
    }
    if (node != _followingNode) {
        // The followed node is not retained. The watch is tied to it instead, and our reference to
        // the watch lets updateFollow find out whether that node still exists.
        releaseFollowWatch();
        if (node) {
            engine::CustomEventListener* watch =
                engine::CustomEventListener::create(kFollowWatchEvent, nullptr);
            watch->retain();
            engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
                watch, node);
            _followWatch = watch;
        }
    }
    _followingNode = node;
    _followOffset = offset;
    _followScale = followScale;
    _followRotation = followRotation;
}

void RZBase::updateFollow(float) {
    if (!_followingNode) return;
    // This check has to come before any use of _followingNode, which points to freed memory once
    // the node is gone; followNode with null only compares the pointer.
    if (_followWatch && !_followWatch->isRegistered()) {
        // The followed node has been destroyed.
        followNode(nullptr, Vec2::ZERO, _followScale, _followRotation);
        return;
    }
    Node* self = nodeInstance();
    // Following pauses, without being cancelled, while either node is not running.
    if (!self || !self->isRunning() || !_followingNode->isRunning()) return;
    Node* followed = _followingNode;
    Node* followedParent = followed->getParent();
    // The place goes through world space because the two nodes may have different parents. The
    // offset is added afterwards, so it counts in our parent's space.
    Vec2 world = followedParent ? followedParent->convertToWorldSpace(followed->getPosition())
                                : followed->getPosition();
    Node* parent = self->getParent();
    Vec2 position = (parent ? parent->convertToNodeSpace(world) : world) + _followOffset;
    if (position != self->getPosition()) self->setPosition(position);
    if (_followScale) {
        Vec2 scale = getScaleFromNode(followed);
        if (scale.x != self->getScaleX() || scale.y != self->getScaleY()) self->setScale(scale.x, scale.y);
    }
    if (_followRotation) {
        Vec2 rotation = getRotationFromNodeXY(followed);
        if (rotation.x != self->getRotationSkewX()) self->setRotationSkewX(rotation.x);
        if (rotation.y != self->getRotationSkewY()) self->setRotationSkewY(rotation.y);
    }
}

// ---------------------------------------------------------------------------------------------------
// Geometry

Vec2 RZBase::getPositionWorld() const {
    Node* node = nodeInstance();
    if (!node) return Vec2::ZERO;
    Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

void RZBase::setPositionWorld(const Vec2& world) {
    Node* node = nodeInstance();
    // Without a parent nothing is set, although getPositionWorld answers for such a node with its
    // plain position.
    if (!node || !node->getParent()) return;
    node->setPosition(node->getParent()->convertToNodeSpace(world));
}

// A null node asks for the world position itself.
Vec2 RZBase::getPositionInNode(Node* node) const {
    Vec2 world = getPositionWorld();
    return node ? node->convertToNodeSpace(world) : world;
}

// Gives the other node's position in our parent's space, so the result can be passed straight to
// setPosition.
Vec2 RZBase::getPositionFromNode(Node* node) const {
    Node* self = nodeInstance();
    if (!node || !self) return Vec2::ZERO;
    Vec2 world =
        node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition();
    return self->getParent() ? self->getParent()->convertToNodeSpace(world) : world;
}

void RZBase::setPositionFromNode(Node* node) {
    // A node without a parent is ignored here, though getPositionFromNode accepts one.
    if (!node || !node->getParent()) return;
    setPositionWorld(node->getParent()->convertToWorldSpace(node->getPosition()));
}

// The scale this node needs under its own parent to look as large as the other: 3 in the world for
// the other and 2 for our parent gives 1.5.
Vec2 RZBase::getScaleFromNode(Node* node) const {
    Node* self = nodeInstance();
    if (!node || !self) return Vec2(1.f, 1.f);
    Vec2 theirs = RZUtils::getNodeToWorldScale(node);
    Vec2 parents = RZUtils::getNodeToWorldScale(self->getParent());
    return Vec2(safeRatio(theirs.x, parents.x), safeRatio(theirs.y, parents.y));
}

// Here our own world scale is set against the other node's, not the other's against our parent's.
Vec2 RZBase::getScaleInNode(Node* node) const {
    Node* self = nodeInstance();
    if (!self) return Vec2(1.f, 1.f);
    Vec2 mine = RZUtils::getNodeToWorldScale(self);
    Vec2 theirs = RZUtils::getNodeToWorldScale(node);
    return Vec2(safeRatio(mine.x, theirs.x), safeRatio(mine.y, theirs.y));
}

float RZBase::getRotationFromNode(Node* node) const {
    // The x part alone, which is the whole rotation as long as x and y are equal.
    return getRotationFromNodeXY(node).x;
}

// Takes our parent's world rotation off the other node's: 50 for the other and 20 for the parent
// gives 30. updateFollow applies the two parts as separate skew rotations.
Vec2 RZBase::getRotationFromNodeXY(Node* node) const {
    Node* self = nodeInstance();
    if (!node || !self) return Vec2::ZERO;
    return RZUtils::getNodeToWorldRotationXY(node) - RZUtils::getNodeToWorldRotationXY(self->getParent());
}

float RZBase::getRotationInNode(Node* node) const {
    return getRotationInNodeXY(node).x;
}

// Our own world rotation less the other node's, so 50 here and 20 there gives 30.
Vec2 RZBase::getRotationInNodeXY(Node* node) const {
    Node* self = nodeInstance();
    if (!self) return Vec2::ZERO;
    return RZUtils::getNodeToWorldRotationXY(self) - RZUtils::getNodeToWorldRotationXY(node);
}
