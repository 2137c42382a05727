#include "framework/base/RZBase.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/actions/Actions.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/events/CustomEventListener.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/MultiTouchListener.h"
#include "engine/events/SingleTouchListener.h"
#include "engine/events/Touch.h"
#include "engine/layers/LayerColor.h"
#include "engine/layers/LayerGradient.h"
#include "engine/node/Node.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/ProgramCache.h"
#include "engine/sprites/NineSliceSprite.h"
#include "engine/sprites/Sprite.h"
#include "framework/base/RZActionSetEnabled.h"
#include "framework/sprites/RZSpriteShaderGray.h"
#include "framework/utils/RZUtils.h"

using engine::Node;
using engine::Touch;
using engine::Vec2;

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

// Division that leaves the value alone when the divisor is zero (a collapsed parent scale).
float safeRatio(float a, float b) {
    return b == 0.f ? a : a / b;
}

// Keeps a touch copy alive for as long as a scheduled callback holds it.
class HeldTouch {
public:
    explicit HeldTouch(Touch* touch) : _touch(touch) {}
    HeldTouch(const HeldTouch& other) : _touch(other._touch) { _touch->retain(); }
    HeldTouch& operator=(const HeldTouch&) = delete;
    ~HeldTouch() { _touch->release(); }
    Touch* get() const { return _touch; }

private:
    Touch* _touch;
};

template <typename Fn>
void forFrameworkChildren(Node* node, Fn fn) {
    if (!node) return;
    // A copy: a callee may reparent children.
    std::vector<Node*> children = node->getChildren();
    for (Node* child : children)
        if (RZBase* base = RZBase::convertToRZBase(child)) fn(base);
}

void applyGrayProgram(Node* node, bool on) {
    engine::GLProgram* program = on ? RZSpriteShaderGray::getShader()
                                    : engine::ProgramCache::getInstance()->get(
                                          engine::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    // Without a GL context there is no program to give; the flag still records the state.
    if (program) node->setProgram(program);
}

}  // namespace

class RZBase::FollowTarget : public engine::Ref {};

// ---------------------------------------------------------------------------------------------------
// Construction and identity

RZBase::RZBase() = default;

RZBase::~RZBase() {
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
    if (on) setClickAble(true);
}

void RZBase::setRotateAble(bool on, bool anchorAtFingers) {
    _rotateAble = on;
    _anchorAtFingers = anchorAtFingers;
    if (on) setClickAble(true);
}

void RZBase::setTouchSwallowsTouches(bool swallow) {
    if (swallow == _swallowTouches) return;
    _swallowTouches = swallow;
    if (_singleTouchListener) _singleTouchListener->setSwallowTouches(swallow);
}

void RZBase::setTouchPriority(int priority) {
    // A node registered with scene-graph priority keeps it.
    if (_touchPriority == 0 && (_singleTouchListener || _multiTouchListener)) return;
    _touchPriority = priority;
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    if (priority == 0) return;
    if (_singleTouchListener) dispatcher->setPriority(_singleTouchListener, priority);
    if (_multiTouchListener) dispatcher->setPriority(_multiTouchListener, priority);
}

void RZBase::setAutoRegisterTouchEventListener(bool on, bool recursive) {
    _autoRegisterTouchListener = on;
    if (recursive)
        forFrameworkChildren(nodeInstance(),
                             [on](RZBase* child) { child->setAutoRegisterTouchEventListener(on, true); });
}

void RZBase::setCustomizeTouchRect(const engine::Rect& rect, bool inNodeSpace) {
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
        dispatcher->removeEventListener(_singleTouchListener);
        engine::releaseAndNull(_singleTouchListener);
    }
    if (_multiTouchListener) {
        dispatcher->removeEventListener(_multiTouchListener);
        engine::releaseAndNull(_multiTouchListener);
    }
}

void RZBase::resetVariable() {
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
    if (_touching) return false;
    if (_twoFingerUsed) return false;
    if (!containsTouchLocation(touch)) return false;

    _touchId = _firstTouchId = touch->getID();
    globalMovingTouchId = touch->getID();
    _secondTouchId = -1;
    _touchEndedByCode = false;
    _touching = true;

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
    RZTouchEvent event = newTouchEvent(touch);
    bool accepted = doEventTouchAble(node, &event);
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
    Vec2 world = touch->getLocation();
    if (!_twoFingerActive && !_touchEndedByCode) {
        if (_click) {
            _click = !_twoFingerUsed && std::fabs(world.x - _touchStartWorldPoint.x) < kClickSlop &&
                     std::fabs(world.y - _touchStartWorldPoint.y) < kClickSlop;
        }
        bool dropped = false;
        if (_moveAble) {
            RZTouchEvent event = newTouchEvent(touch);
            Vec2 step = world - _lastWorldPoint;
            bool right = _movingRight, up = _movingUp;
            if (step.x > kDirectionStep) right = true;
            if (step.x < -kDirectionStep) right = false;
            if (step.y > kDirectionStep) up = true;
            if (step.y < -kDirectionStep) up = false;
            if (!_firstMove && (right != _movingRight || up != _movingUp))
                _directionChangePoint = _lastWorldPoint;
            _movingRight = right;
            _movingUp = up;
            _firstMove = false;

            if (_horizontalMove || _verticalMove) {
                Vec2 point = touchInParentSpace(touch);
                Vec2 proposed = _relativeMove ? node->getPosition() : _nodeStartPosition;
                Vec2 delta = _relativeMove ? point - _lastPoint : point - _touchStartPoint;
                if (_horizontalMove) proposed.x += delta.x;
                if (_verticalMove) proposed.y += delta.y;
                const engine::Rect& r = _moveAbleRect;
                if (r.size.width != 0.f || r.size.height != 0.f) {
                    if (proposed.x < r.origin.x)
                        proposed.x = r.origin.x;
                    else if (proposed.x > r.origin.x + r.size.width)
                        proposed.x = r.origin.x + r.size.width;
                    if (proposed.y < r.origin.y)
                        proposed.y = r.origin.y;
                    else if (proposed.y > r.origin.y + r.size.height)
                        proposed.y = r.origin.y + r.size.height;
                }
                event.point = proposed;
                bool go = doEventWillMoveTo(node, &event);
                if (!go || !_moveAble || _touchEndedByCode) {
                    dropped = true;
                } else {
                    node->setPosition(event.point);
                }
            }
            if (!dropped) doEventMoving(node, &event);
        }
        if (!dropped && _clickAble && !_moveAble && !_click && (_clickEffect || _selectedSuffixSet))
            setEffect(_selected);
    }
    _lastPoint = touchInParentSpace(touch);
    _lastWorldPoint = world;
    node->release();
}

void RZBase::touchEnded(Touch* touch, engine::Event*) {
    if (_touchEndedByCode || !_touching) return;
    Node* node = nodeInstance();
    if (!node || !touch) return;
    node->retain();
    if (pressLookApplies()) setEffect(_selected);
    RZTouchEvent event = newTouchEvent(touch);
    if (_clickAble && _click && !_twoFingerUsed && _enabled) {
        int64_t now = RZUtils::millisecond();
        if (now - _lastClickTime <= _doubleClickSpeed && _onDoubleClick)
            doEventDblClick(node, &event);
        else
            doEventClick(node, &event);
        _lastClickTime = now;
    }
    if (_moveAble && (!_click || !_clickAble)) doEventMoveEnded(node, &event);
    if (globalMovingTouchId == _touchId) globalMovingTouchId = -1;
    _touchId = -1;
    _touching = false;
    _twoFingerUsed = false;
    doEventTouchEnded(node, &event);
    node->release();
}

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
    if (!_touching || !(_zoomAble || _rotateAble) || _secondTouchId != -1) return;
    Node* node = nodeInstance();
    if (!node) return;
    for (Touch* touch : touches) {
        if (!touch || touch->getID() == _firstTouchId) continue;
        _twoFingerActive = true;
        _twoFingerUsed = true;
        _secondTouchId = touch->getID();
        _click = false;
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
        Vec2 v = touch->getLocation() - _lastWorldPoint;
        double d = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y);
        if (_lastPinchDistance == 0.0) {
            _lastPinchDistance = d;
            return;
        }
        if (_zoomAble) {
            double width = engine::Director::getInstance()->getWinSize().width;
            float factor =
                width > 0.0 ? static_cast<float>(1.0 + 2.0 * (d - _lastPinchDistance) / width) : 1.f;
            auto scaled = [this, factor](float current) {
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
            if (_lastPinchAngle != 0.0) {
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
    HeldTouch copy(new Touch(*touch));
    ++s_endTouchKeyCounter;
    std::string key = RZUtils::stringAddInt("EndTouchId", s_endTouchKeyCounter, 1);
    // On the node, so the call dies with it: a node cleaned up or destroyed before the tick is
    // never ended on a freed object.
    node->scheduleOnce(
        [this, copy](float) {
            _touchEndedByCode = false;
            touchEnded(copy.get(), nullptr);
            _touchEndedByCode = true;
        },
        0.f, key);
}

void RZBase::cancelThisTouch(Touch*) {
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
    if (node && !_followingNode) {
        if (!_followTarget) _followTarget = new FollowTarget();
        scheduler->scheduleUpdateFunction([this](float dt) { updateFollow(dt); }, _followTarget, 0, false);
    } else if (!node && _followingNode) {
        if (_followTarget) scheduler->unscheduleUpdate(_followTarget);
    }
    if (node != _followingNode) {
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
    if (_followWatch && !_followWatch->isRegistered()) {
        // The followed node has been destroyed.
        followNode(nullptr, Vec2::ZERO, _followScale, _followRotation);
        return;
    }
    Node* self = nodeInstance();
    if (!self || !self->isRunning() || !_followingNode->isRunning()) return;
    Node* followed = _followingNode;
    Node* followedParent = followed->getParent();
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
// Saved properties

void RZBase::saveCurrentProperties() {
    saveCurrentPosition();
    saveCurrentRotation();
    saveCurrentScale();
    saveCurrentZOrder();
    saveCurrentGlobalZOrder();
    saveCurrentVisible();
    saveCurrentEnabled(false);
    saveCurrentOpacity();
}

void RZBase::saveCurrentPosition() {
    if (Node* node = nodeInstance()) _savedPosition = node->getPosition();
}

void RZBase::restoreSavedPosition(float duration) {
    Node* node = nodeInstance();
    if (!node) return;
    if (duration > 0.f)
        node->runAction(engine::MoveTo::create(duration, _savedPosition));
    else
        node->setPosition(_savedPosition);
}

void RZBase::restoreSavedPosition(float duration, bool enabledBefore, bool enabledAfter, bool recursive,
                                  float delay, const ActionCallback& callback) {
    Node* node = nodeInstance();
    if (!node) return;
    node->runAction(engine::Sequence::create(
        RZActionSetEnabled::create(enabledBefore, recursive), engine::DelayTime::create(delay),
        engine::MoveTo::create(duration, _savedPosition), RZActionSetEnabled::create(enabledAfter, recursive),
        engine::CallFunc::create(callback)));
}

void RZBase::saveCurrentScale() {
    if (Node* node = nodeInstance()) {
        _savedScaleX = node->getScaleX();
        _savedScaleY = node->getScaleY();
    }
}

void RZBase::restoreSavedScale(float duration) {
    Node* node = nodeInstance();
    if (!node) return;
    if (duration > 0.f) {
        node->runAction(engine::ScaleTo::create(duration, _savedScaleX, _savedScaleY));
    } else {
        node->setScaleX(_savedScaleX);
        node->setScaleY(_savedScaleY);
    }
}

void RZBase::saveCurrentZOrder() {
    if (Node* node = nodeInstance()) _savedZOrder = node->getLocalZOrder();
}

void RZBase::restoreSavedZOrder() {
    if (Node* node = nodeInstance()) node->setLocalZOrder(_savedZOrder);
}

void RZBase::saveCurrentGlobalZOrder() {
    if (Node* node = nodeInstance()) _savedGlobalZOrder = static_cast<int>(node->getGlobalZOrder());
}

void RZBase::restoreSavedGlobalZOrder() {
    if (Node* node = nodeInstance()) node->setGlobalZOrder(static_cast<float>(_savedGlobalZOrder));
}

void RZBase::saveCurrentRotation() {
    if (Node* node = nodeInstance()) _savedRotation = node->getRotation();
}

void RZBase::restoreSavedRotation(float duration) {
    Node* node = nodeInstance();
    if (!node) return;
    if (duration > 0.f)
        node->runAction(engine::RotateTo::create(duration, _savedRotation));
    else
        node->setRotation(_savedRotation);
}

void RZBase::saveCurrentVisible() {
    if (Node* node = nodeInstance()) _savedVisible = node->isVisible();
}

void RZBase::restoreSavedVisible() {
    if (Node* node = nodeInstance()) node->setVisible(_savedVisible);
}

void RZBase::saveCurrentEnabled(bool recursive) {
    _savedEnabled = _enabled;
    if (recursive)
        forFrameworkChildren(nodeInstance(), [](RZBase* child) { child->saveCurrentEnabled(true); });
}

void RZBase::restoreSavedEnabled(bool recursive) {
    setEnabled(_savedEnabled, false);
    if (recursive)
        forFrameworkChildren(nodeInstance(), [](RZBase* child) { child->restoreSavedEnabled(true); });
}

void RZBase::setSavedEnabled(bool enabled, bool recursive) {
    _savedEnabled = enabled;
    if (recursive)
        forFrameworkChildren(nodeInstance(), [enabled](RZBase* child) { child->_savedEnabled = enabled; });
}

void RZBase::saveCurrentOpacity() {
    if (Node* node = nodeInstance()) _savedOpacity = node->getOpacity();
}

void RZBase::restoreSavedOpacity(float duration) {
    Node* node = nodeInstance();
    if (!node) return;
    if (duration > 0.f)
        node->runAction(engine::FadeTo::create(duration, _savedOpacity));
    else
        node->setOpacity(_savedOpacity);
}

// ---------------------------------------------------------------------------------------------------
// Press look, enable, grey

void RZBase::setEffect(bool on) {
    if (_selectedSuffixSet) {
        if (on)
            loadSpriteTextureAddSuffix(_selectedSuffix.c_str(), _selectedFileName.c_str(),
                                       _selectedAsynchronous);
        else
            loadSpriteTextureRemoveSuffix(_selectedSuffix.c_str(), _selectedAsynchronous);
    }
    if (_effectColorEnabled) setColorAndChildren(on ? _effectColor : engine::Color3B::WHITE);
    if (_effectOpacityEnabled) setOpacityAndChildren(on ? _effectOpacity : 255);
}

void RZBase::noClickMoveEffect() {
    _clickEffect = false;
    _moveEffect = false;
    _effectColor = engine::Color3B::WHITE;
    _effectOpacity = 255;
    _effectColorEnabled = false;
    _effectOpacityEnabled = false;
}

void RZBase::defaultClickMoveEffect() {
    _clickEffect = true;
    _moveEffect = true;
    _effectColor = engine::Color3B(166, 166, 166);
    _effectOpacity = 180;
    _effectColorEnabled = true;
    _effectOpacityEnabled = true;
}

void RZBase::setSelectedSpriteSuffix(const char* suffix, const char* fileName, bool asynchronous) {
    // Copied, not borrowed: callers pass temporaries, and clones carry the text on.
    _selectedSuffixSet = suffix != nullptr;
    _selectedSuffix = suffix ? suffix : "";
    if (fileName) _selectedFileName = fileName;
    _selectedAsynchronous = asynchronous;
}

void RZBase::setDisabledSpriteSuffix(const char* suffix, const char* fileName) {
    _disabledSuffixSet = suffix != nullptr;
    _disabledSuffix = suffix ? suffix : "";
    if (fileName) _disabledFileName = fileName;
}

void RZBase::setSelectedFileName(const std::string& name) {
    setSelectedSpriteSuffix("|", name.c_str(), false);
}
void RZBase::setDisabledFileName(const std::string& name) {
    setDisabledSpriteSuffix("|", name.c_str());
}

const char* RZBase::getSelectedSpriteSuffix() const {
    return _selectedSuffixSet ? _selectedSuffix.c_str() : nullptr;
}
const char* RZBase::getDisabledSpriteSuffix() const {
    return _disabledSuffixSet ? _disabledSuffix.c_str() : nullptr;
}

void RZBase::setEnabled(bool enabled, bool recursive) {
    _enabled = enabled;
    if (recursive)
        forFrameworkChildren(nodeInstance(), [enabled](RZBase* child) { child->setEnabled(enabled, true); });
}

void RZBase::setGrayEnabled(bool on, bool recursive) {
    Node* node = nodeInstance();
    if (!node) return;
    if (on != _grayEnabled) {
        _grayEnabled = on;
        applyGrayProgram(node, on);
    }
    if (!recursive) return;
    std::vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        if (RZBase* base = convertToRZBase(child))
            base->setGrayEnabled(on, true);
        else if (dynamic_cast<engine::Sprite*>(child))
            applyGrayProgram(child, on);
    }
}

// ---------------------------------------------------------------------------------------------------
// Opacity and colour

void RZBase::setOpacityAndChildren(uint8_t opacity) {
    Node* node = nodeInstance();
    if (!node) return;
    node->setOpacity(opacity);
    if (node->isCascadeOpacityEnabled()) return;
    std::vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        if (RZBase* base = convertToRZBase(child))
            base->setOpacityAndChildren(opacity);
        else
            child->setOpacity(opacity);
    }
}

void RZBase::setColorAndChildren(const engine::Color3B& color) {
    Node* node = nodeInstance();
    if (!node) return;
    node->setColor(color);
    if (node->isCascadeColorEnabled()) return;
    std::vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        if (RZBase* base = convertToRZBase(child))
            base->setColorAndChildren(color);
        else
            child->setColor(color);
    }
}

// ---------------------------------------------------------------------------------------------------
// Fades and moves

namespace {

engine::FiniteTimeAction* showOrWait(bool show) {
    return show ? static_cast<engine::FiniteTimeAction*>(engine::Show::create())
                : static_cast<engine::FiniteTimeAction*>(engine::DelayTime::create(0.f));
}

}  // namespace

void RZBase::runActionFadeTo(float duration, int opacity, float delay, bool show, int depth,
                             bool stopActions) {
    Node* node = nodeInstance();
    if (!node) return;
    bool cascades = node->isCascadeOpacityEnabled();
    if (getRZInstanceType() != kTypeLayer || cascades) {
        if (stopActions) node->stopAllActions();
        uint8_t target;
        if (opacity == -1) {
            target = node->getOpacity();
            node->setOpacity(0);
        } else if (opacity == -2) {
            target = _savedOpacity;
            node->setOpacity(0);
        } else if (opacity < 0) {
            node->setOpacity(0);
            target = static_cast<uint8_t>(opacity & 0xFF);
        } else {
            target = static_cast<uint8_t>(opacity > 255 ? 255 : opacity);
        }
        node->runAction(engine::Sequence::create(engine::DelayTime::create(delay), showOrWait(show),
                                                 engine::FadeTo::create(duration, target)));
    } else if (show && !node->isVisible()) {
        node->runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::Show::create()));
    }
    if (cascades) return;
    bool childShow = depth > 0 ? show : false;
    std::vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        if (RZBase* base = convertToRZBase(child)) {
            base->runActionFadeTo(duration, opacity, delay, childShow, depth - 1, stopActions);
            continue;
        }
        if (stopActions) child->stopAllActions();
        uint8_t target;
        if (opacity == -1) {
            target = child->getOpacity();
            child->setOpacity(0);
        } else if (opacity == -2) {
            target = 255;
            child->setOpacity(0);
        } else if (opacity < 0) {
            child->setOpacity(0);
            target = static_cast<uint8_t>(opacity & 0xFF);
        } else {
            target = static_cast<uint8_t>(opacity > 255 ? 255 : opacity);
        }
        child->runAction(engine::Sequence::create(engine::DelayTime::create(delay), showOrWait(childShow),
                                                  engine::FadeTo::create(duration, target)));
    }
}

void RZBase::runActionFadeIn(float duration, float delay, bool show, int depth, bool stopActions) {
    setOpacityAndChildren(0);
    runActionFadeTo(duration, 255, delay, show, depth, stopActions);
}

void RZBase::runActionFadeInCurrentOpacity(float duration, float delay, bool show, int depth,
                                           bool stopActions) {
    runActionFadeTo(duration, -1, delay, show, depth, stopActions);
}

void RZBase::runActionFadeInSavedOpacity(float duration, float delay, bool show, int depth,
                                         bool stopActions) {
    runActionFadeTo(duration, -2, delay, show, depth, stopActions);
}

void RZBase::runActionFadeOut(float duration, float delay, bool hide, int depth, bool stopActions) {
    Node* node = nodeInstance();
    if (!node) return;
    bool cascades = node->isCascadeOpacityEnabled();
    if (getRZInstanceType() != kTypeLayer || cascades) {
        if (stopActions) node->stopAllActions();
        node->runAction(
            engine::Sequence::create(engine::DelayTime::create(delay), engine::FadeOut::create(duration),
                                     hide ? static_cast<engine::FiniteTimeAction*>(engine::Hide::create())
                                          : engine::DelayTime::create(0.f)));
    } else if (hide) {
        node->runAction(
            engine::Sequence::create(engine::DelayTime::create(delay + duration), engine::Hide::create()));
    }
    if (cascades) return;
    bool childHide = depth > 0 ? hide : false;
    std::vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        if (RZBase* base = convertToRZBase(child)) {
            base->runActionFadeOut(duration, delay, childHide, depth - 1, stopActions);
            continue;
        }
        if (!child->isVisible()) continue;
        if (stopActions) child->stopAllActions();
        child->runAction(
            engine::Sequence::create(engine::DelayTime::create(delay), engine::FadeOut::create(duration),
                                     hide ? static_cast<engine::FiniteTimeAction*>(engine::Hide::create())
                                          : engine::DelayTime::create(0.f)));
    }
}

void RZBase::runActionMoveTo(float duration, const Vec2& position, float delay) {
    Node* node = nodeInstance();
    if (!node) return;
    if (delay > 0.f)
        node->runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                                 engine::MoveTo::create(duration, position)));
    else
        node->runAction(engine::MoveTo::create(duration, position));
}

void RZBase::runActionMoveIn(float duration, const Vec2& offset, float delay) {
    Node* node = nodeInstance();
    if (!node) return;
    Vec2 home = node->getPosition();
    node->setPosition(home + offset);
    node->setVisible(false);
    node->runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::Show::create(),
                                             engine::MoveTo::create(duration, home)));
}

void RZBase::runActionMoveOut(float duration, const Vec2& offset, float delay) {
    Node* node = nodeInstance();
    if (!node) return;
    Vec2 home = node->getPosition();
    node->runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                             engine::MoveTo::create(duration, home + offset),
                                             engine::Hide::create(), engine::MoveTo::create(0.f, home)));
}

void RZBase::runActionDelayRemoveSelf(float delay) {
    Node* node = nodeInstance();
    if (!node) return;
    node->runAction(
        engine::Sequence::create(engine::DelayTime::create(delay), engine::RemoveSelf::create(true)));
}

void RZBase::runActionDelay(float delay, const ActionCallback& callback) {
    Node* node = nodeInstance();
    if (!node) return;
    node->runAction(
        engine::Sequence::create(engine::DelayTime::create(delay), engine::CallFunc::create(callback)));
}

void RZBase::runActionRepeat(float interval, unsigned int times, const ActionCallback& callback) {
    Node* node = nodeInstance();
    if (!node) return;
    node->runAction(engine::Repeat::create(
        engine::Sequence::create(engine::DelayTime::create(interval), engine::CallFunc::create(callback)),
        times));
}

void RZBase::runActionRepeatForever(float interval, const ActionCallback& callback) {
    Node* node = nodeInstance();
    if (!node) return;
    node->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::DelayTime::create(interval), engine::CallFunc::create(callback))));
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
    if (!node || !node->getParent()) return;
    node->setPosition(node->getParent()->convertToNodeSpace(world));
}

Vec2 RZBase::getPositionInNode(Node* node) const {
    Vec2 world = getPositionWorld();
    return node ? node->convertToNodeSpace(world) : world;
}

Vec2 RZBase::getPositionFromNode(Node* node) const {
    Node* self = nodeInstance();
    if (!node || !self) return Vec2::ZERO;
    Vec2 world =
        node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition();
    return self->getParent() ? self->getParent()->convertToNodeSpace(world) : world;
}

void RZBase::setPositionFromNode(Node* node) {
    if (!node || !node->getParent()) return;
    setPositionWorld(node->getParent()->convertToWorldSpace(node->getPosition()));
}

Vec2 RZBase::getScaleFromNode(Node* node) const {
    Node* self = nodeInstance();
    if (!node || !self) return Vec2(1.f, 1.f);
    Vec2 theirs = RZUtils::getNodeToWorldScale(node);
    Vec2 parents = RZUtils::getNodeToWorldScale(self->getParent());
    return Vec2(safeRatio(theirs.x, parents.x), safeRatio(theirs.y, parents.y));
}

Vec2 RZBase::getScaleInNode(Node* node) const {
    Node* self = nodeInstance();
    if (!self) return Vec2(1.f, 1.f);
    Vec2 mine = RZUtils::getNodeToWorldScale(self);
    Vec2 theirs = RZUtils::getNodeToWorldScale(node);
    return Vec2(safeRatio(mine.x, theirs.x), safeRatio(mine.y, theirs.y));
}

float RZBase::getRotationFromNode(Node* node) const {
    return getRotationFromNodeXY(node).x;
}

Vec2 RZBase::getRotationFromNodeXY(Node* node) const {
    Node* self = nodeInstance();
    if (!node || !self) return Vec2::ZERO;
    return RZUtils::getNodeToWorldRotationXY(node) - RZUtils::getNodeToWorldRotationXY(self->getParent());
}

float RZBase::getRotationInNode(Node* node) const {
    return getRotationInNodeXY(node).x;
}

Vec2 RZBase::getRotationInNodeXY(Node* node) const {
    Node* self = nodeInstance();
    if (!self) return Vec2::ZERO;
    return RZUtils::getNodeToWorldRotationXY(self) - RZUtils::getNodeToWorldRotationXY(node);
}

// ---------------------------------------------------------------------------------------------------
// Clone

void RZBase::cloneSubNodes(Node* source, Node* target, bool withEvents, bool withPlainNodes) {
    if (!source || !target) return;
    std::vector<Node*> children = source->getChildren();
    for (Node* child : children) {
        if (RZBase* base = convertToRZBase(child)) {
            RZBase* copy = base->clone(withEvents, withPlainNodes);
            if (Node* copyNode = copy ? copy->nodeInstance() : nullptr)
                target->addChild(copyNode, child->getLocalZOrder(), child->getTag());
            continue;
        }
        if (!withPlainNodes) continue;
        Node* copy = nullptr;
        if (auto* gradient = dynamic_cast<engine::LayerGradient*>(child)) {
            auto* layer = engine::LayerGradient::create();
            layer->setContentSize(gradient->getContentSize());
            layer->setStartColor(gradient->getStartColor());
            layer->setEndColor(gradient->getEndColor());
            layer->setStartOpacity(gradient->getStartOpacity());
            layer->setEndOpacity(gradient->getEndOpacity());
            layer->setVector(gradient->getVector());
            copy = layer;
        } else if (auto* colour = dynamic_cast<engine::LayerColor*>(child)) {
            auto* layer = engine::LayerColor::create();
            layer->setContentSize(colour->getContentSize());
            layer->setColor(colour->getColor());
            layer->setOpacity(colour->getOpacity());
            copy = layer;
        } else if (auto* sprite = dynamic_cast<engine::Sprite*>(child)) {
            engine::Sprite* made = sprite->getTexture() ? engine::Sprite::createWithTexture(
                                                              sprite->getTexture(), sprite->getTextureRect(),
                                                              sprite->isTextureRectRotated())
                                                        : engine::Sprite::create();
            if (made) made->setBlendFunc(sprite->getBlendFunc());
            copy = made;
        } else if (auto* nine = dynamic_cast<engine::NineSliceSprite*>(child)) {
            engine::Sprite* inner = nine->getSprite();
            engine::Sprite* picture =
                inner && inner->getTexture()
                    ? engine::Sprite::createWithTexture(inner->getTexture(), inner->getTextureRect(),
                                                        inner->isTextureRectRotated())
                    : engine::Sprite::create();
            engine::NineSliceSprite* made =
                picture ? engine::NineSliceSprite::createWithSprite(picture, nine->getCapInsets()) : nullptr;
            if (made) {
                made->setContentSize(nine->getContentSize());
                made->setScale9Enabled(nine->isScale9Enabled());
            }
            copy = made;
        }
        if (!copy) continue;
        copy->setPosition(child->getPosition());
        copy->setScale(child->getScaleX());
        copy->setRotationSkewX(child->getRotationSkewX());
        copy->setRotationSkewY(child->getRotationSkewY());
        copy->setVisible(child->isVisible());
        copy->setAnchorPoint(child->getAnchorPoint());
        target->addChild(copy, child->getLocalZOrder(), child->getTag());
    }
}

RZBase* RZBase::cloneToNode(Node* node, int zOrder, bool withEvents, bool withPlainNodes) {
    Node* self = nodeInstance();
    if (!node || !self) return nullptr;
    RZBase* copy = clone(withEvents, withPlainNodes);
    Node* copyNode = copy ? copy->nodeInstance() : nullptr;
    if (!copyNode) return nullptr;
    copyNode->setPosition(getPositionInNode(node));
    copyNode->setRotation(getRotationInNode(node));
    Vec2 scale = getScaleInNode(node);
    copyNode->setScaleX(scale.x);
    copyNode->setScaleY(scale.y);
    node->addChild(copyNode, zOrder == -99999 ? self->getLocalZOrder() : zOrder);
    return copy;
}

void RZBase::copyProperties(RZBase* source, RZBase* target, bool withEvents) {
    if (!source || !target) return;
    if (withEvents) {
        target->setOnTouchAble(source->_onTouchAble);
        target->setOnClick(source->_onClick);
        target->setOnDoubleClick(source->_onDoubleClick);
        target->setOnMoveEnded(source->_onMoveEnded);
        target->setOnTouchEnded(source->_onTouchEnded);
        target->setOnMoving(source->_onMoving);
        target->setOnWillMoveTo(source->_onWillMoveTo);
    }
    Node* from = source->nodeInstance();
    Node* to = target->nodeInstance();
    if (from && to) {
        to->setScaleX(from->getScaleX());
        to->setScaleY(from->getScaleY());
        to->setRotationSkewX(from->getRotationSkewX());
        to->setRotationSkewY(from->getRotationSkewY());
        to->setAnchorPoint(from->getAnchorPoint());
        to->setPosition(from->getPosition());
        to->setVisible(from->isVisible());
        to->setName(from->getName());
    }
    if (withEvents) {
        target->_moveAble = source->_moveAble;
        target->_horizontalMove = source->_horizontalMove;
        target->_verticalMove = source->_verticalMove;
        target->_clickAble = source->_clickAble;
        target->_touchPriority = source->_touchPriority;
        target->_swallowTouches = source->_swallowTouches;
        target->_moveEffect = source->_moveEffect;
        target->_clickEffect = source->_clickEffect;
        target->_effectColor = source->_effectColor;
        target->_effectOpacity = source->_effectOpacity;
        target->_effectColorEnabled = source->_effectColorEnabled;
        target->_effectOpacityEnabled = source->_effectOpacityEnabled;
    }
    if (source->_customizeTouchRectSet)
        target->setCustomizeTouchRect(source->_customizeTouchRect, source->_customizeTouchRectInNode);
    target->setSelectedSpriteSuffix(source->getSelectedSpriteSuffix(), source->_selectedFileName.c_str(),
                                    false);
    target->setIsSelected(source->_selected);
    if (withEvents) {
        target->_zoomAble = source->_zoomAble;
        target->_zoomMinScale = source->_zoomMinScale;
        target->_zoomMaxScale = source->_zoomMaxScale;
        target->_rotateAble = source->_rotateAble;
        target->setOnSelected(source->_onSelected);
    }
    target->setEnabled(source->_enabled, false);
    target->_invisibleTouchAble = source->_invisibleTouchAble;
    target->_relativeMove = source->_relativeMove;
    target->_userTag = source->_userTag;
}

// ---------------------------------------------------------------------------------------------------
// User data

void RZBase::setUserRef(engine::Ref* object) {
    engine::setRetained(_userRef, object);
}
