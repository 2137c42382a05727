/*
 * Keeps a tree of nodes and walks it for entering, leaving, cleanup and drawing. Adding a child
 * retains it, links it to its parent, hands down opacity and colour where these cascade and, under
 * a running parent, enters it; removal exits, unlinks and releases it. Geometry setters mark the
 * cached transform stale, the next read rebuilds it, and visit multiplies it down the tree while
 * drawing in z order. Actions, callbacks and event listeners live with the director's managers
 * under the node's address, and those added before the node enters wait for onEnter to resume
 * them.
 */
#include "engine/node/Node.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "engine/renderer/ProgramState.h"

namespace engine {

namespace {

// Stamped onto a child whenever it is added or reordered, so siblings of equal z draw in order of
// arrival. One counter can serve every parent because only the relative order of siblings matters.
uint64_t s_orderOfArrival = 0;

constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.f;

// Siblings never share an arrival number, so no two compare equal and std::sort, which is not
// stable, still gives one fixed order. Children with (z, arrival) of (0, 7), (0, 3) and (-1, 9)
// end up as 9, 3, 7.
bool drawsBefore(const Node* a, const Node* b) {
    if (a->getLocalZOrder() != b->getLocalZOrder()) return a->getLocalZOrder() < b->getLocalZOrder();
    return a->getOrderOfArrival() < b->getOrderOfArrival();
}

// Lifecycle calls may add or remove siblings; the list is read by index and each child is held while
// its call runs, so neither a shrinking list nor a child that removes itself can pull memory away.
// The walk carries on after the child wherever it now stands: when it or an earlier sibling left, the
// next sibling has moved down into the slot just visited and must not be passed over.
template <typename F>
void forEachChild(const std::vector<Node*>& list, F call) {
    for (size_t i = 0; i < list.size();) {
        Node* child = list[i];
        child->retain();
        call(child);
        // Take A, B, C with i at 1. If B removes itself, slot 1 now holds C, the search fails and
        // i stays 1. If B's call removes A instead, B is found at 0 and i becomes 1, which is C
        // again.
        if (i < list.size() && list[i] == child) {
            ++i;
        } else {
            auto it = std::find(list.begin(), list.end(), child);
            if (it != list.end()) i = static_cast<size_t>(it - list.begin()) + 1;
        }
        child->release();
    }
}

// out = parent * local. Node transforms are 2D (z row and column untouched), which saves more than half
// of a general multiply on the hottest line of the tree walk; anything else takes the general path.
inline void multiplyByLocal(const Mat4& parent, const Mat4& local, Mat4& out) {
    const float* l = local.m;
    if (l[2] != 0.f || l[3] != 0.f || l[6] != 0.f || l[7] != 0.f || l[8] != 0.f || l[9] != 0.f ||
        l[10] != 1.f || l[11] != 0.f || l[14] != 0.f || l[15] != 1.f) {
        out = parent * local;
        return;
    }
    const float* p = parent.m;
    // Matrices are column-major: (a, b) is where the local x axis goes, (c, d) where the y axis
    // goes, and (x, y) is the translation.
    const float a = l[0], b = l[1], c = l[4], d = l[5], x = l[12], y = l[13];
    // Built in a separate array and copied last, so out may be the same matrix as parent or local
    // without an input being overwritten halfway.
    float o[16];
    for (int r = 0; r < 4; ++r) o[r] = p[r] * a + p[4 + r] * b;
    for (int r = 0; r < 4; ++r) o[4 + r] = p[r] * c + p[4 + r] * d;
    // The local z column is (0, 0, 1, 0), so the parent's passes through unchanged.
    for (int r = 0; r < 4; ++r) o[8 + r] = p[8 + r];
    for (int r = 0; r < 4; ++r) o[12 + r] = p[r] * x + p[4 + r] * y + p[12 + r];
    std::memcpy(out.m, o, sizeof o);
}

}  // namespace

Node* Node::create() {
    Node* node = new Node();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

Node::Node() {
    // The managers are fetched once and used without null checks, in the destructor too, so the
    // director must have them ready before a node is made.
    Director* director = Director::getInstance();
    _scheduler = director->getScheduler();
    _actionManager = director->getActionManager();
    _eventDispatcher = director->getEventDispatcher();
}

Node::~Node() {
    for (std::vector<Node*>* list : {&_children, &_protectedChildren}) {
        for (Node* child : *list) {
            // A child held by someone else outlives this node, so its parent pointer is cleared
            // before the release. No exit or cleanup calls are made from here.
            child->_parent = nullptr;
            child->release();
        }
        list->clear();
    }
    releaseAndNull(_userObject);
    releaseAndNull(_programState);
    // Whatever is still registered under this address has to go before the address becomes
    // invalid.
    _eventDispatcher->removeEventListenersForTarget(this);
    _scheduler->unscheduleAllForTarget(this);
    _actionManager->removeAllActionsFromTarget(this);
}

bool Node::init() {
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Children

void Node::addChild(Node* child) {
    // Tested before forwarding, because the call below reads the child's own z order.
    if (!child) {
        log("Node::addChild: null child");
        return;
    }
    addChild(child, child->_localZOrder);
}

void Node::addChild(Node* child, int localZOrder) {
    if (!child) {
        log("Node::addChild: null child");
        return;
    }
    insertChild(_children, child, localZOrder, _reorderChildDirty);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) {
        log("Node::addChild: null child");
        return;
    }
    child->setTag(tag);
    insertChild(_children, child, localZOrder, _reorderChildDirty);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) {
        log("Node::addChild: null child");
        return;
    }
    child->setName(name);
    insertChild(_children, child, localZOrder, _reorderChildDirty);
}

// Shared by both child lists; dirty must be the reorder flag that belongs to list. A refused child
// is neither retained nor given the new z order.
void Node::insertChild(std::vector<Node*>& list, Node* child, int localZOrder, bool& dirty) {
    if (child->_parent) {
        log("Node::addChild: child already has a parent");
        return;
    }
    // The climb starts at this node itself, so adding a node to itself is refused along with
    // adding one of its ancestors.
    for (const Node* n = this; n; n = n->_parent) {
        if (n == child) {
            // Would make the tree a loop.
            log("Node::addChild: a node cannot be added under itself");
            return;
        }
    }
    child->retain();
    list.push_back(child);
    child->_localZOrder = localZOrder;
    child->_orderOfArrival = ++s_orderOfArrival;
    dirty = true;
    // Linked before the colours are handed down and before onEnter, so the child's enter code
    // already finds its parent, its world transform and its displayed colour in place.
    child->setParent(this);

    if (_cascadeOpacityEnabled) child->updateDisplayedOpacity(_displayedOpacity);
    if (_cascadeColorEnabled) child->updateDisplayedColor(_displayedColor);

    // _running is still false during this node's own onEnter walk, so a child appended to the list
    // being walked is entered by that walk and not a second time here.
    if (_running) {
        child->onEnter();
        // A child that joins after the transition has finished would otherwise miss this call.
        if (_transitionFinished) child->onEnterTransitionDidFinish();
    }
}

// Looks at direct, unprotected children only and returns the first match in list order. With
// duplicate tags the winner can change once a visit has sorted the list.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : _children)
        if (child->_tag == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : _children)
        if (child->_name == name) return child;
    return nullptr;
}

// The local matrix does not depend on the parent, but marking it makes the next visit report a
// changed transform to draw.
void Node::setParent(Node* parent) {
    _parent = parent;
    markTransformDirty();
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

// The node does not record which of the parent's lists holds it, so the protected list is searched
// first. The parent may drop the last reference here, so a caller without its own must not touch
// the node afterwards.
void Node::removeFromParentAndCleanup(bool cleanup) {
    if (!_parent) return;
    Node* parent = _parent;
    auto& protectedList = parent->_protectedChildren;
    if (std::find(protectedList.begin(), protectedList.end(), this) != protectedList.end())
        parent->removeProtectedChild(this, cleanup);
    else
        parent->removeChild(this, cleanup);
}

// The exit calls and cleanup run while the child is still linked, so they can reach the parent;
// only then is the child taken out and given back its own colours.
void Node::detachChild(std::vector<Node*>& list, size_t index, bool cleanup) {
    Node* child = list[index];
    // A temporary hold that keeps the child alive through its own exit code. The release inside
    // the block below gives up the list's reference, the last one gives up this hold.
    child->retain();
    // The child's own state, not this node's: during this node's own enter or exit walk the two
    // differ, and a child that has entered must exit when it leaves.
    if (child->_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // The exit calls may have moved the child already.
    auto it = std::find(list.begin(), list.end(), child);
    if (it != list.end() && child->_parent == this) {
        list.erase(it);
        child->setParent(nullptr);
        // 255 and white are the neutral parent values. A child of opacity 200 under a parent at
        // 128 showed 200 * 128 / 255 = 100 and now shows 200 again.
        if (_cascadeOpacityEnabled) child->updateDisplayedOpacity(255);
        if (_cascadeColorEnabled) child->updateDisplayedColor(Color3B::WHITE);
        child->release();
    }
    child->release();
}

// A node that is not in the ordinary list, such as a protected child or another node's child, is
// left alone without a log line.
void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it != _children.end()) detachChild(_children, static_cast<size_t>(it - _children.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag))
        removeChild(child, cleanup);
    else
        log("Node::removeChildByTag: no child with tag %d", tag);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name))
        removeChild(child, cleanup);
    else
        log("Node::removeChildByName: no child named \"%s\"", name.c_str());
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    removeAllFrom(_children, cleanup);
}

void Node::removeAllFrom(std::vector<Node*>& list, bool cleanup) {
    // Taken out first: exit calls that add or remove children then work on a consistent list.
    std::vector<Node*> leaving;
    leaving.swap(list);
    for (Node* child : leaving) {
        // The child still names this node as its parent during these calls, so insertChild refuses
        // to add it anywhere until the link is cleared below. A removeFromParent from its exit
        // code finds it in neither list and does nothing.
        if (child->_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        if (child->_parent == this) child->setParent(nullptr);
        if (_cascadeOpacityEnabled) child->updateDisplayedOpacity(255);
        if (_cascadeColorEnabled) child->updateDisplayedColor(Color3B::WHITE);
        // Gives up the reference the list held; the child may be destroyed here.
        child->release();
    }
}

// A new arrival number is given even when z stays the same, so passing the current z moves the
// child in front of its siblings of that z. setLocalZOrder returns early in that case. The list
// itself is sorted later.
void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->_parent != this) return;
    child->_localZOrder = localZOrder;
    child->_orderOfArrival = ++s_orderOfArrival;
    _reorderChildDirty = true;
}

void Node::sortAllChildren() {
    // Adding and z changes raise the flag. Removal keeps the remaining order, so it needs no sort.
    if (!_reorderChildDirty) return;
    std::sort(_children.begin(), _children.end(), drawsBefore);
    _reorderChildDirty = false;
}

// ---------------------------------------------------------------------------------------------------
// Protected children

void Node::addProtectedChild(Node* child) {
    if (!child) {
        log("Node::addProtectedChild: null child");
        return;
    }
    addProtectedChild(child, child->_localZOrder);
}

// The child goes through the same insertion as an ordinary one but into the separate list, so
// getChildByTag and removeAllChildren do not reach it. Drawing, lifecycle walks and the colour
// cascade cover both lists.
void Node::addProtectedChild(Node* child, int localZOrder) {
    if (!child) {
        log("Node::addProtectedChild: null child");
        return;
    }
    insertChild(_protectedChildren, child, localZOrder, _reorderProtectedChildDirty);
}

void Node::addProtectedChild(Node* child, int localZOrder, int tag) {
    if (!child) {
        log("Node::addProtectedChild: null child");
        return;
    }
    child->setTag(tag);
    insertChild(_protectedChildren, child, localZOrder, _reorderProtectedChildDirty);
}

Node* Node::getProtectedChildByTag(int tag) const {
    for (Node* child : _protectedChildren)
        if (child->_tag == tag) return child;
    return nullptr;
}

void Node::removeProtectedChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(_protectedChildren.begin(), _protectedChildren.end(), child);
    if (it != _protectedChildren.end())
        detachChild(_protectedChildren, static_cast<size_t>(it - _protectedChildren.begin()), cleanup);
}

// An unknown tag passes silently here, while removeChildByTag logs it.
void Node::removeProtectedChildByTag(int tag, bool cleanup) {
    if (Node* child = getProtectedChildByTag(tag)) removeProtectedChild(child, cleanup);
}

void Node::removeAllProtectedChildren() {
    removeAllProtectedChildrenWithCleanup(true);
}

void Node::removeAllProtectedChildrenWithCleanup(bool cleanup) {
    removeAllFrom(_protectedChildren, cleanup);
}

void Node::reorderProtectedChild(Node* child, int localZOrder) {
    if (!child || child->_parent != this) return;
    child->_localZOrder = localZOrder;
    child->_orderOfArrival = ++s_orderOfArrival;
    _reorderProtectedChildDirty = true;
}

void Node::sortAllProtectedChildren() {
    if (!_reorderProtectedChildDirty) return;
    std::sort(_protectedChildren.begin(), _protectedChildren.end(), drawsBefore);
    _reorderProtectedChildDirty = false;
}

// ---------------------------------------------------------------------------------------------------
// Identity and geometry

void Node::setUserObject(Ref* userObject) {
    setRetained(_userObject, userObject);
}

// Two flags with different readers. _transformDirty means the cached matrix is stale and is
// cleared by the getter that rebuilds it; _transformUpdated stays up until processParentFlags has
// reported the change. With one flag, reading the transform between two frames would hide the move
// from draw.
void Node::markTransformDirty() {
    _transformDirty = true;
    _transformUpdated = true;
}

// The position setters here all end in the version taking two floats, so a subclass that overrides
// that one sees every change made through them.
void Node::setPosition(const Vec2& position) {
    setPosition(position.x, position.y);
}

void Node::setPosition(float x, float y) {
    if (_position.x == x && _position.y == y) return;
    _position.set(x, y);
    markTransformDirty();
}

void Node::getPosition(float* x, float* y) const {
    if (x) *x = _position.x;
    if (y) *y = _position.y;
}

void Node::setPositionX(float x) {
    setPosition(x, _position.y);
}
void Node::setPositionY(float y) {
    setPosition(_position.x, y);
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchor == _anchorPoint) return;
    _anchorPoint = anchor;
    // The anchor in points depends on size and anchor alike, so setContentSize repeats this
    // product. A size of 200 x 100 with anchor (0.5, 0) gives (100, 0).
    _anchorPointInPoints.set(_contentSize.width * anchor.x, _contentSize.height * anchor.y);
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == _ignoreAnchorPointForPosition) return;
    _ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    if (size == _contentSize) return;
    _contentSize = size;
    _anchorPointInPoints.set(size.width * _anchorPoint.x, size.height * _anchorPoint.y);
    // The anchor offset is part of the matrix, so a new size makes the transform stale too.
    markTransformDirty();
    _contentSizeDirty = true;
}

void Node::setScale(float scale) {
    setScale(scale, scale);
}

void Node::setScale(float scaleX, float scaleY) {
    if (_scaleX == scaleX && _scaleY == scaleY) return;
    _scaleX = scaleX;
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setScaleX(float scaleX) {
    setScale(scaleX, _scaleY);
}
void Node::setScaleY(float scaleY) {
    setScale(_scaleX, scaleY);
}

// Equal angles on both axes give a plain turn. The two skew variants below set one axis each,
// which tilts the axes against each other.
void Node::setRotation(float degrees) {
    if (_rotationX == degrees && _rotationY == degrees) return;
    _rotationX = _rotationY = degrees;
    markTransformDirty();
}

void Node::setRotationSkewX(float degrees) {
    if (_rotationX == degrees) return;
    _rotationX = degrees;
    markTransformDirty();
}

void Node::setRotationSkewY(float degrees) {
    if (_rotationY == degrees) return;
    _rotationY = degrees;
    markTransformDirty();
}

void Node::setSkewX(float degrees) {
    if (_skewX == degrees) return;
    _skewX = degrees;
    markTransformDirty();
}

void Node::setSkewY(float degrees) {
    if (_skewY == degrees) return;
    _skewY = degrees;
    markTransformDirty();
}

// Nothing is paused: a hidden node keeps its actions and callbacks running, while visit skips it
// together with its whole subtree.
void Node::setVisible(bool visible) {
    _visible = visible;
}

void Node::setLocalZOrder(int localZOrder) {
    if (localZOrder == _localZOrder) return;
    _localZOrder = localZOrder;
    if (_parent) {
        // Counts as arriving now among the siblings of its new z.
        _orderOfArrival = ++s_orderOfArrival;
        // The node cannot tell which of the parent's lists it is in, so both are flagged. Sorting
        // the other one again leaves its order as it was.
        _parent->_reorderChildDirty = true;
        _parent->_reorderProtectedChildDirty = true;
    }
}

// Measured in the parent's space from this node's content size alone; children that stick out are
// not counted.
Rect Node::getBoundingBox() const {
    return RectApplyTransform(Rect(0.f, 0.f, _contentSize.width, _contentSize.height),
                              getNodeToParentTransform());
}

// ---------------------------------------------------------------------------------------------------
// Transforms

const Mat4& Node::getNodeToParentTransform() const {
    // Built on demand, so several setter calls between two reads cost one rebuild.
    if (!_transformDirty) return _transform;

    float x = _position.x, y = _position.y;
    // With the flag set, the position names the lower-left corner of the unturned, unscaled node,
    // while turning and scaling still pivot on the anchor.
    if (_ignoreAnchorPointForPosition) {
        x += _anchorPointInPoints.x;
        y += _anchorPointInPoints.y;
    }

    // Columns of the 2x2 part: where the node's x and y axes go. Clockwise degrees, so negated.
    float a = _scaleX, b = 0.f, c = 0.f, d = _scaleY;
    if (_rotationX != 0.f || _rotationY != 0.f) {
        const float radiansX = -_rotationX * kDegreesToRadians;
        const float cosX = std::cos(radiansX), sinX = std::sin(radiansX);
        float cosY = cosX, sinY = sinX;
        // The second sine and cosine are worked out only when the angles differ.
        if (_rotationY != _rotationX) {
            const float radiansY = -_rotationY * kDegreesToRadians;
            cosY = std::cos(radiansY);
            sinY = std::sin(radiansY);
        }
        // The x axis follows _rotationY and the y axis _rotationX. With both at 90 degrees and
        // scale 1, the x axis goes to (0, -1) and the y axis to (1, 0), a clockwise quarter turn
        // with y pointing up.
        a = cosY * _scaleX;
        b = sinY * _scaleX;
        c = -sinX * _scaleY;
        d = cosX * _scaleY;
    }
    if (_skewX != 0.f || _skewY != 0.f) {
        // Shear before the turn and scale: x' = x + tan(skewX) y, y' = tan(skewY) x + y.
        const float tanX = std::tan(_skewX * kDegreesToRadians);
        const float tanY = std::tan(_skewY * kDegreesToRadians);
        // Each new column mixes both old ones, so all four values are computed before any is
        // replaced.
        const float a2 = a + c * tanY, b2 = b + d * tanY;
        const float c2 = a * tanX + c, d2 = b * tanX + d;
        a = a2, b = b2, c = c2, d = d2;
    }
    // The anchor is the pivot: it lands on (x, y).
    const float ax = _anchorPointInPoints.x, ay = _anchorPointInPoints.y;
    // For size 100 x 50, a centred anchor, scale 2 and position (200, 100), the origin lands on
    // (200 - 2 * 50, 100 - 2 * 25) = (100, 50), which puts the anchor back on (200, 100).
    x -= a * ax + c * ay;
    y -= b * ax + d * ay;

    float* m = _transform.m;
    m[0] = a, m[1] = b, m[2] = 0.f, m[3] = 0.f;
    m[4] = c, m[5] = d, m[6] = 0.f, m[7] = 0.f;
    m[8] = 0.f, m[9] = 0.f, m[10] = 1.f, m[11] = 0.f;
    m[12] = x, m[13] = y, m[14] = 0.f, m[15] = 1.f;
    _transformDirty = false;
    return _transform;
}

// Found by inverting the matrix, so a scale of 0 on either axis leaves no meaningful result.
Mat4 Node::getParentToNodeTransform() const {
    return getNodeToParentTransform().getInversed();
}

Mat4 Node::getNodeToWorldTransform() const {
    Mat4 t = getNodeToParentTransform();
    // Each ancestor is multiplied on from the left, so a point passes through this node first and
    // the root last. The matrices come from the getters, not from the last visit, so a position
    // set a moment ago already counts.
    for (const Node* p = _parent; p; p = p->_parent) t = p->getNodeToParentTransform() * t;
    return t;
}

Mat4 Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().getInversed();
}

// Every call climbs to the root and inverts the product. For many points, fetch
// getWorldToNodeTransform once and apply it to each.
Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().transformPoint(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().transformPoint(nodePoint);
}

// Measured from the anchor instead of the lower-left corner: in a 100 x 50 node with a centred
// anchor, the node point (50, 25) becomes (0, 0).
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - _anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + _anchorPointInPoints);
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    // A null touch gives (0, 0), which a caller cannot tell from a touch at the node's origin.
    if (!touch) return Vec2::ZERO;
    return convertToNodeSpace(touch->getLocation());
}

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    if (!touch) return Vec2::ZERO;
    return convertToNodeSpaceAR(touch->getLocation());
}

// ---------------------------------------------------------------------------------------------------
// Opacity and colour

void Node::setOpacity(uint8_t opacity) {
    // _realOpacity is the value the node keeps; the displayed one is worked out again from it and
    // the parent just below.
    _displayedOpacity = _realOpacity = opacity;
    updateCascadeOpacity();
}

// Pulls the factor from the parent, for changes that begin at this node. updateDisplayedOpacity is
// the other direction, where the parent pushes its value down. A missing or non-cascading parent
// counts as 255.
void Node::updateCascadeOpacity() {
    uint8_t parentOpacity = 255;
    if (_parent && _parent->isCascadeOpacityEnabled()) parentOpacity = _parent->getDisplayedOpacity();
    updateDisplayedOpacity(parentOpacity);
}

Color4B Node::displayedVertexColor(bool premultiplied) const {
    Color4B c(_displayedColor, _displayedOpacity);
    // Premultiplied blending expects colour already scaled by alpha. A channel of 200 at opacity
    // 128 becomes 25600 / 255 = 100, the fraction dropped; alpha itself stays 128.
    if (premultiplied) {
        c.r = static_cast<uint8_t>(c.r * _displayedOpacity / 255);
        c.g = static_cast<uint8_t>(c.g * _displayedOpacity / 255);
        c.b = static_cast<uint8_t>(c.b * _displayedOpacity / 255);
    }
    return c;
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Starts from the real value, so repeated calls do not fade the node further. A node of 128
    // under a parent at 128 shows 64, and its own child of 255 then shows 64 as well.
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255);
    // Subclasses refresh their vertex colours in this hook, so it runs after the displayed value
    // is final.
    updateColor();
    if (_cascadeOpacityEnabled) {
        for (Node* child : _protectedChildren) child->updateDisplayedOpacity(_displayedOpacity);
        for (Node* child : _children) child->updateDisplayedOpacity(_displayedOpacity);
    }
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (_cascadeOpacityEnabled == enabled) return;
    _cascadeOpacityEnabled = enabled;
    if (enabled)
        updateCascadeOpacity();
    else
        disableCascadeOpacity();
}

void Node::disableCascadeOpacity() {
    // The node's own displayed value still follows its parent; only the children go back to theirs.
    for (Node* child : _protectedChildren) child->updateDisplayedOpacity(255);
    for (Node* child : _children) child->updateDisplayedOpacity(255);
}

void Node::setColor(const Color3B& color) {
    _displayedColor = _realColor = color;
    updateCascadeColor();
}

// The same pull as for opacity, with white as the neutral parent colour.
void Node::updateCascadeColor() {
    Color3B parentColor = Color3B::WHITE;
    if (_parent && _parent->isCascadeColorEnabled()) parentColor = _parent->getDisplayedColor();
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    // Channels multiply separately: 200 under a parent's 128 gives 100, and a parent channel of 0
    // blacks out that channel below it.
    _displayedColor.r = static_cast<uint8_t>(_realColor.r * parentColor.r / 255);
    _displayedColor.g = static_cast<uint8_t>(_realColor.g * parentColor.g / 255);
    _displayedColor.b = static_cast<uint8_t>(_realColor.b * parentColor.b / 255);
    updateColor();
    if (_cascadeColorEnabled) {
        for (Node* child : _protectedChildren) child->updateDisplayedColor(_displayedColor);
        for (Node* child : _children) child->updateDisplayedColor(_displayedColor);
    }
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (_cascadeColorEnabled == enabled) return;
    _cascadeColorEnabled = enabled;
    if (enabled)
        updateCascadeColor();
    else
        disableCascadeColor();
}

void Node::disableCascadeColor() {
    for (Node* child : _protectedChildren) child->updateDisplayedColor(Color3B::WHITE);
    for (Node* child : _children) child->updateDisplayedColor(Color3B::WHITE);
}

void Node::setOpacityModifyRGB(bool value) {
    if (_opacityModifyRGB == value) return;
    _opacityModifyRGB = value;
    // The displayed values do not depend on this setting, so only the vertex colours are
    // refreshed.
    updateColor();
}

// ---------------------------------------------------------------------------------------------------
// Lifecycle

void Node::onEnter() {
    // Cleared first, so a child added before the transition ends waits for
    // onEnterTransitionDidFinish. An override must call this version, or the children are not
    // entered and whatever waits paused is not resumed.
    _transitionFinished = false;
    forEachChild(_protectedChildren, [](Node* child) { child->onEnter(); });
    forEachChild(_children, [](Node* child) { child->onEnter(); });
    resume();
    // Set last; insertChild relies on it to leave children added during the walk above to that
    // walk.
    _running = true;
}

void Node::onEnterTransitionDidFinish() {
    // From here on insertChild makes this call itself for children that arrive later.
    _transitionFinished = true;
    forEachChild(_protectedChildren, [](Node* child) { child->onEnterTransitionDidFinish(); });
    forEachChild(_children, [](Node* child) { child->onEnterTransitionDidFinish(); });
}

void Node::onExitTransitionDidStart() {
    forEachChild(_protectedChildren, [](Node* child) { child->onExitTransitionDidStart(); });
    forEachChild(_children, [](Node* child) { child->onExitTransitionDidStart(); });
}

void Node::onExit() {
    // The node stops before its children do. With _running already false, a child added during the
    // walks below is not entered.
    pause();
    _running = false;
    forEachChild(_protectedChildren, [](Node* child) { child->onExit(); });
    forEachChild(_children, [](Node* child) { child->onExit(); });
}

// Drops the actions and scheduled callbacks of the whole subtree for good, where onExit merely
// pauses them. Removing a child without cleanup therefore lets them go on once it is added again.
// Event listeners are not dropped here but in the destructor.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    forEachChild(_protectedChildren, [](Node* child) { child->cleanup(); });
    forEachChild(_children, [](Node* child) { child->cleanup(); });
}

// ---------------------------------------------------------------------------------------------------
// Drawing

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags) {
    uint32_t flags = parentFlags;
    // Own changes are added to the parent's flags, so one moved node marks everything visited
    // below it. Each change is reported once, as the flags are cleared further down.
    if (_transformUpdated) flags |= FLAGS_TRANSFORM_DIRTY;
    if (_contentSizeDirty) flags |= FLAGS_CONTENT_SIZE_DIRTY;
    // Always recomputed: the same node may be visited under different parents' transforms (a render
    // texture draws it in its own space), and one multiply costs less than tracking that.
    multiplyByLocal(parentTransform, getNodeToParentTransform(), _modelViewTransform);
    _transformUpdated = false;
    _contentSizeDirty = false;
    return flags;
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Returns before the flags are consumed, so the node's own move made while hidden is still
    // reported on its next visible visit.
    if (!_visible) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    // Children get the model-view as an argument; only a draw that reads the director's stack needs
    // it loaded there.
    Director* director = nullptr;
    if (_drawReadsMatrixStack) {
        director = Director::getInstance();
        director->pushMatrix(MatrixStackType::MODELVIEW);
        director->loadMatrix(MatrixStackType::MODELVIEW, _modelViewTransform);
    }

    // A leaf has nothing to sort or split and only draws itself.
    if (_children.empty() && _protectedChildren.empty()) {
        if (isVisitableByVisitingCamera()) draw(renderer, _modelViewTransform, flags);
    } else {
        sortAllProtectedChildren();
        sortAllChildren();
        // The indices carry over the node's own draw, which splits each list at z 0; the lists are
        // not merged by z. Protected children at -1 and 2 with children at -2 and 0 give:
        // protected -1, child -2, this node, protected 2, child 0.
        size_t p = 0, c = 0;
        for (; p < _protectedChildren.size() && _protectedChildren[p]->_localZOrder < 0; ++p)
            _protectedChildren[p]->visit(renderer, _modelViewTransform, flags);
        for (; c < _children.size() && _children[c]->_localZOrder < 0; ++c)
            _children[c]->visit(renderer, _modelViewTransform, flags);
        if (isVisitableByVisitingCamera()) draw(renderer, _modelViewTransform, flags);
        for (; p < _protectedChildren.size(); ++p)
            _protectedChildren[p]->visit(renderer, _modelViewTransform, flags);
        for (; c < _children.size(); ++c) _children[c]->visit(renderer, _modelViewTransform, flags);
    }

    // Tests the pointer rather than the flag, so the pop matches the push even if a draw changed
    // the flag meanwhile.
    if (director) director->popMatrix(MatrixStackType::MODELVIEW);
}

void Node::visit() {
    Director* director = Director::getInstance();
    // A copy: the visit pushes onto the stack the reference would point into.
    const Mat4 parentTransform = director->getMatrix(MatrixStackType::MODELVIEW);
    // Starts a walk outside a parent's visit. The previous parent transform is not known here, so
    // the whole subtree is told its transform changed.
    visit(director->getRenderer(), parentTransform, FLAGS_TRANSFORM_DIRTY);
}

void Node::draw(Renderer*, const Mat4&, uint32_t) {}

void Node::setProgram(GLProgram* program) {
    // Null clears the program state; otherwise a new state is created for the program.
    setProgramState(program ? ProgramState::create(program) : nullptr);
}

GLProgram* Node::getProgram() const {
    return _programState ? _programState->getProgram() : nullptr;
}

void Node::setProgramState(ProgramState* programState) {
    setRetained(_programState, programState);
}

// Reaches the children present now; insertChild does not pass the mask on to later ones.
void Node::setCameraMask(unsigned short mask, bool applyChildren) {
    _cameraMask = mask;
    if (!applyChildren) return;
    for (Node* child : _protectedChildren) child->setCameraMask(mask, true);
    for (Node* child : _children) child->setCameraMask(mask, true);
}

// ---------------------------------------------------------------------------------------------------
// Scheduling

void Node::update(float) {}

void Node::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority) {
    // Registered as paused while the node is not running; the resume in onEnter starts it. The
    // callback, selector and action calls below pass the same !_running.
    _scheduler->scheduleUpdate(this, priority, !_running);
}

void Node::unscheduleUpdate() {
    _scheduler->unscheduleUpdate(this);
}

void Node::schedule(const SchedulerFunc& callback, const std::string& key) {
    _scheduler->schedule(callback, this, 0.f, REPEAT_FOREVER, 0.f, !_running, key);
}

void Node::schedule(const SchedulerFunc& callback, float interval, const std::string& key) {
    _scheduler->schedule(callback, this, interval, REPEAT_FOREVER, 0.f, !_running, key);
}

void Node::schedule(const SchedulerFunc& callback, float interval, unsigned int repeat, float delay,
                    const std::string& key) {
    _scheduler->schedule(callback, this, interval, repeat, delay, !_running, key);
}

void Node::scheduleOnce(const SchedulerFunc& callback, float delay, const std::string& key) {
    // A repeat count of 0 leaves just the first run, made once the delay has passed.
    _scheduler->schedule(callback, this, 0.f, 0, delay, !_running, key);
}

bool Node::isScheduled(const std::string& key) const {
    return _scheduler->isScheduled(key, this);
}

void Node::unschedule(const std::string& key) {
    _scheduler->unschedule(key, this);
}

void Node::schedule(SEL_SCHEDULE selector) {
    // The selector overloads funnel into the one with four arguments, so the paused state is
    // decided in one place.
    schedule(selector, 0.f, REPEAT_FOREVER, 0.f);
}

void Node::schedule(SEL_SCHEDULE selector, float interval) {
    schedule(selector, interval, REPEAT_FOREVER, 0.f);
}

void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay) {
    _scheduler->schedule(selector, this, interval, repeat, delay, !_running);
}

void Node::scheduleOnce(SEL_SCHEDULE selector, float delay) {
    schedule(selector, 0.f, 0, delay);
}

bool Node::isScheduled(SEL_SCHEDULE selector) const {
    return _scheduler->isScheduled(selector, this);
}

void Node::unschedule(SEL_SCHEDULE selector) {
    _scheduler->unschedule(selector, this);
}

void Node::unscheduleAllCallbacks() {
    _scheduler->unscheduleAllForTarget(this);
}

// Switches all three managers together, as pause does. Neither touches _running, so calling them
// by hand does not change how later callbacks and actions are added.
void Node::resume() {
    _scheduler->resumeTarget(this);
    _actionManager->resumeTarget(this);
    _eventDispatcher->resumeEventListenersForTarget(this);
}

void Node::pause() {
    _scheduler->pauseTarget(this);
    _actionManager->pauseTarget(this);
    _eventDispatcher->pauseEventListenersForTarget(this);
}

// ---------------------------------------------------------------------------------------------------
// Actions

Action* Node::runAction(Action* action) {
    if (!action) {
        log("Node::runAction: null action");
        return nullptr;
    }
    _actionManager->addAction(action, this, !_running);
    // Returns the pointer it was given, so a caller can keep it for stopAction.
    return action;
}

void Node::stopAllActions() {
    _actionManager->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    // Passes the action alone, while the calls by tag also name this node as the target.
    if (action) _actionManager->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    _actionManager->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
    _actionManager->removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return _actionManager->getActionByTag(tag, this);
}

int Node::getNumberOfRunningActions() const {
    return _actionManager->getNumberOfRunningActionsInTarget(this);
}

}  // namespace engine
