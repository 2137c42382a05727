#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/director/Scheduler.h"
#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/math/Mat4.h"

namespace engine {

class Action;
class ActionManager;
class GLProgram;
class ProgramState;
class EventDispatcher;
class Renderer;
class Touch;

// The base of everything drawn: a tree of retained children with a 2D transform, opacity and colour
// that may cascade, lifecycle calls as the node goes on and off stage, and per-node timers and
// actions.
//
// Transform (node space to parent space): translate to the position, turn (rotation skews, clockwise
// degrees), scale, shear (skew), all about the anchor point. Rotation skew X turns the node's y axis,
// skew Y its x axis; setRotation sets both. With the anchor ignored for position, the position names
// the node's lower-left corner and the anchor stays the pivot.
//
// Drawing order: children sorted by local z, ties in order of arrival (a child whose z changes counts
// as arriving then). visit draws protected children with z < 0, children with z < 0, the node itself,
// then the remaining protected children and children.
//
// Opacity and colour: displayed = real x parent's displayed / 255 (per channel for colour) when the
// parent cascades, else real. Plain nodes do not cascade.
class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    // visit flags: FLAGS_TRANSFORM_DIRTY tells a subtree that its model-view transform changed since
    // its last visit, FLAGS_CONTENT_SIZE_DIRTY that the content size did.
    static constexpr uint32_t FLAGS_TRANSFORM_DIRTY = 1u << 0;
    static constexpr uint32_t FLAGS_CONTENT_SIZE_DIRTY = 1u << 1;
    static constexpr uint32_t FLAGS_DIRTY_MASK = FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY;

    static Node* create();

    ~Node() override;
    virtual bool init();

    // Children. A child has at most one parent; adding one that has a parent is refused and logged.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual Node* getChildByTag(int tag) const;
    // Direct children only, first match.
    virtual Node* getChildByName(const std::string& name) const;
    const std::vector<Node*>& getChildren() const { return _children; }
    size_t getChildrenCount() const { return _children.size(); }
    Node* getParent() const { return _parent; }
    virtual void setParent(Node* parent);

    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int localZOrder);
    virtual void sortAllChildren();

    // Protected children: owned and drawn like children, but not in getChildren, so layout walks and
    // child searches do not see them.
    virtual void addProtectedChild(Node* child);
    virtual void addProtectedChild(Node* child, int localZOrder);
    virtual void addProtectedChild(Node* child, int localZOrder, int tag);
    virtual Node* getProtectedChildByTag(int tag) const;
    const std::vector<Node*>& getProtectedChildren() const { return _protectedChildren; }
    virtual void removeProtectedChild(Node* child, bool cleanup = true);
    virtual void removeProtectedChildByTag(int tag, bool cleanup = true);
    virtual void removeAllProtectedChildren();
    virtual void removeAllProtectedChildrenWithCleanup(bool cleanup);
    virtual void reorderProtectedChild(Node* child, int localZOrder);
    virtual void sortAllProtectedChildren();

    // Identity.
    virtual void setTag(int tag) { _tag = tag; }
    virtual int getTag() const { return _tag; }
    virtual void setName(const std::string& name) { _name = name; }
    virtual const std::string& getName() const { return _name; }
    virtual void setUserData(void* userData) { _userData = userData; }
    virtual void* getUserData() const { return _userData; }
    // Retained until replaced or the node dies.
    virtual void setUserObject(Ref* userObject);
    virtual Ref* getUserObject() const { return _userObject; }

    // Geometry.
    virtual void setPosition(const Vec2& position);
    virtual void setPosition(float x, float y);
    virtual const Vec2& getPosition() const { return _position; }
    virtual void getPosition(float* x, float* y) const;
    virtual void setPositionX(float x);
    virtual float getPositionX() const { return _position.x; }
    virtual void setPositionY(float y);
    virtual float getPositionY() const { return _position.y; }
    virtual void setAnchorPoint(const Vec2& anchor);
    virtual const Vec2& getAnchorPoint() const { return _anchorPoint; }
    virtual const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    virtual bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }
    virtual void setContentSize(const Size& size);
    virtual const Size& getContentSize() const { return _contentSize; }
    virtual void setScale(float scale);
    virtual void setScale(float scaleX, float scaleY);
    // The x scale; meaningful when both are equal.
    virtual float getScale() const { return _scaleX; }
    virtual void setScaleX(float scaleX);
    virtual float getScaleX() const { return _scaleX; }
    virtual void setScaleY(float scaleY);
    virtual float getScaleY() const { return _scaleY; }
    virtual void setRotation(float degrees);
    // Rotation skew X.
    virtual float getRotation() const { return _rotationX; }
    virtual void setRotationSkewX(float degrees);
    virtual float getRotationSkewX() const { return _rotationX; }
    virtual void setRotationSkewY(float degrees);
    virtual float getRotationSkewY() const { return _rotationY; }
    virtual void setSkewX(float degrees);
    virtual float getSkewX() const { return _skewX; }
    virtual void setSkewY(float degrees);
    virtual float getSkewY() const { return _skewY; }
    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return _visible; }
    virtual void setLocalZOrder(int localZOrder);
    virtual int getLocalZOrder() const { return _localZOrder; }
    // Orders the renderer's commands across the whole tree; 0 keeps tree order.
    virtual void setGlobalZOrder(float globalZOrder) { _globalZOrder = globalZOrder; }
    virtual float getGlobalZOrder() const { return _globalZOrder; }
    uint64_t getOrderOfArrival() const { return _orderOfArrival; }

    // The content rectangle (0, 0, width, height) through the node-to-parent transform.
    virtual Rect getBoundingBox() const;

    // Transforms and conversions. "World" is the space of the root of the node's tree.
    virtual const Mat4& getNodeToParentTransform() const;
    virtual Mat4 getParentToNodeTransform() const;
    virtual Mat4 getNodeToWorldTransform() const;
    virtual Mat4 getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The same with node-space points measured from the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    // The touch's design-space location in node space.
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;
    // Model-view transform of the last visit.
    const Mat4& getModelViewTransform() const { return _modelViewTransform; }

    // Opacity and colour.
    virtual void setOpacity(uint8_t opacity);
    virtual uint8_t getOpacity() const { return _realOpacity; }
    virtual uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    virtual void setCascadeOpacityEnabled(bool enabled);
    virtual void setColor(const Color3B& color);
    virtual const Color3B& getColor() const { return _realColor; }
    virtual const Color3B& getDisplayedColor() const { return _displayedColor; }
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
    virtual void setCascadeColorEnabled(bool enabled);
    // When on, drawing multiplies RGB by opacity (premultiplied colours).
    virtual void setOpacityModifyRGB(bool value);
    virtual bool isOpacityModifyRGB() const { return _opacityModifyRGB; }

    // Lifecycle.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops the node's actions and timers, and those of its subtree.
    virtual void cleanup();
    virtual bool isRunning() const { return _running; }

    // Drawing. visit computes the node's model-view from the parent's and hands it to draw and the
    // children; the director's model-view stack is left alone unless the node says its draw reads
    // it (setDrawReadsMatrixStack).
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    // Visits with the top of the director's model-view stack as the parent transform.
    virtual void visit();
    // The node's own drawing; nothing for a plain node.
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    // The program the node draws with, and its uniforms. setProgram gives the node a state of its
    // own on that program; the state is retained.
    virtual void setProgram(GLProgram* program);
    virtual GLProgram* getProgram() const;
    virtual void setProgramState(ProgramState* programState);
    virtual ProgramState* getProgramState() const { return _programState; }
    // Stored only: there is one camera.
    virtual void setCameraMask(unsigned short mask, bool applyChildren = true);
    virtual unsigned short getCameraMask() const { return _cameraMask; }
    virtual bool isVisitableByVisitingCamera() const { return true; }

    // Scheduling. Timers of a node off stage wait until it enters.
    virtual void update(float dt);
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    // Every frame.
    void schedule(const SchedulerFunc& callback, const std::string& key);
    void schedule(const SchedulerFunc& callback, float interval, const std::string& key);
    void schedule(const SchedulerFunc& callback, float interval, unsigned int repeat, float delay,
                  const std::string& key);
    void scheduleOnce(const SchedulerFunc& callback, float delay, const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unschedule(const std::string& key);
    void schedule(SEL_SCHEDULE selector);
    void schedule(SEL_SCHEDULE selector, float interval);
    void schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    bool isScheduled(SEL_SCHEDULE selector) const;
    void unschedule(SEL_SCHEDULE selector);
    // Timers and the update function.
    void unscheduleAllCallbacks();
    // Pauses or resumes the node's timers, actions and event listeners.
    virtual void resume();
    virtual void pause();
    Scheduler* getScheduler() const { return _scheduler; }

    // Actions.
    virtual Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    int getNumberOfRunningActions() const;
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }

protected:
    Node();

    // For a draw that reads the top of the director's model-view stack (or visits other nodes with
    // the argument-less visit, which starts from there): visit then loads the node's model-view there
    // around its draw and its children's visits. Off for every engine node: their draws use the
    // transform they are given.
    void setDrawReadsMatrixStack(bool reads) { _drawReadsMatrixStack = reads; }
    bool drawReadsMatrixStack() const { return _drawReadsMatrixStack; }

    // Recomputes the model-view transform from the parent's and returns the flags for the children.
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);
    // Called when the displayed opacity or colour changed, so drawn nodes can refresh their vertices.
    virtual void updateColor() {}
    // The displayed colour and opacity for the node's vertices; for a premultiplied texture the
    // colour is scaled by the opacity, as the texture's own colours are.
    Color4B displayedVertexColor(bool premultiplied) const;
    // Sets the real value from the parent's displayed one when the parent cascades.
    void updateCascadeOpacity();
    void updateCascadeColor();
    // Switching a cascade off leaves the node and its children at their real values.
    virtual void disableCascadeOpacity();
    virtual void disableCascadeColor();

    void markTransformDirty();
    void insertChild(std::vector<Node*>& list, Node* child, int localZOrder, bool& dirty);
    void detachChild(std::vector<Node*>& list, size_t index, bool cleanup);
    void removeAllFrom(std::vector<Node*>& list, bool cleanup);

    std::vector<Node*> _children;
    std::vector<Node*> _protectedChildren;
    Node* _parent = nullptr;

    int _localZOrder = 0;
    uint64_t _orderOfArrival = 0;
    float _globalZOrder = 0.f;
    int _tag = INVALID_TAG;
    std::string _name;
    void* _userData = nullptr;
    Ref* _userObject = nullptr;

    Vec2 _position;
    Vec2 _anchorPoint;
    Vec2 _anchorPointInPoints;
    bool _ignoreAnchorPointForPosition = false;
    Size _contentSize;
    float _scaleX = 1.f;
    float _scaleY = 1.f;
    float _rotationX = 0.f;
    float _rotationY = 0.f;
    float _skewX = 0.f;
    float _skewY = 0.f;
    bool _visible = true;

    mutable Mat4 _transform;
    mutable bool _transformDirty = true;
    // The transform changed since the last visit.
    bool _transformUpdated = true;
    bool _contentSizeDirty = true;
    Mat4 _modelViewTransform;
    bool _drawReadsMatrixStack = false;

    uint8_t _displayedOpacity = 255;
    uint8_t _realOpacity = 255;
    Color3B _displayedColor = Color3B::WHITE;
    Color3B _realColor = Color3B::WHITE;
    bool _cascadeOpacityEnabled = false;
    bool _cascadeColorEnabled = false;
    bool _opacityModifyRGB = false;

    bool _running = false;
    bool _transitionFinished = false;
    bool _reorderChildDirty = false;
    bool _reorderProtectedChildDirty = false;
    unsigned short _cameraMask = 1;

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    ProgramState* _programState = nullptr;
};

}  // namespace engine
