/*
 * Geometry and scene-tree helpers for nodes. World values come from walking up the parent chain or
 * from the parent's world transform, while searches go down through the children. The angle
 * functions build on one arctangent that is then moved into the right quadrant. Nothing is cached,
 * so each result reflects the tree at the moment of the call.
 */
#include <cmath>

#include "engine/math/Mat4.h"
#include "engine/node/Node.h"
#include "framework/utils/RZUtils.h"

using engine::Node;
using engine::Rect;
using engine::Vec2;

namespace {
constexpr float kPi = 3.14159265358979323846f;
}

float RZUtils::radianToDegree(float r) {
    return r * 57.29578f;
}

float RZUtils::degreeToRadian(float d) {
    return d * 0.017453292f;
}

// Slope angle of the line through both points, between -pi/2 and pi/2, so swapping a and b changes
// nothing. The zero tests come first to keep a zero d.x out of the division.
float RZUtils::twoPointRadian(const Vec2& a, const Vec2& b) {
    Vec2 d = a - b;
    if (d.y == 0.f) return 0.f;
    if (d.x == 0.f) return kPi / 2.f;
    return std::atan(d.y / d.x);
}

// Direction from b to a as a full-circle angle. A difference of (1, -1) has slope angle -pi/4 and
// becomes 7pi/4; (-1, 1) has the same slope angle but becomes 3pi/4.
float RZUtils::twoPointRadianNormal(const Vec2& a, const Vec2& b) {
    Vec2 d = a - b;
    float r = twoPointRadian(a, b);
    if (d.x > 0.f) return d.y < 0.f ? r + 2.f * kPi : r;
    // With d.x at or below zero, this keeps the pi/2 of a point straight above; the one straight
    // below goes on to pi/2 + pi.
    if (d.y > 0.f && r >= 0.f) return r;
    return r + kPi;
}

float RZUtils::twoPointDegreeNormal(const Vec2& a, const Vec2& b) {
    return twoPointRadianNormal(a, b) * 57.29578f;
}

// Unsigned shortest angle between two headings, from 0 to 180 when both lie within 0 to 360. For
// 10 and 350 the difference is -340, which becomes 20.
float RZUtils::subDegree(float a, float b) {
    float d = a - b;
    if (d < -180.f) return d + 360.f;
    if (d < 0.f) return -d;
    if (d > 180.f) return 360.f - d;
    return d;
}

// Scales about the centre: a 100 by 50 rectangle at (0, 0) with factor 2 becomes 200 by 100 at
// (-50, -25).
Rect RZUtils::zoomRect(const Rect& rect, float factor) {
    float w = rect.size.width * factor;
    float h = rect.size.height * factor;
    return Rect(rect.getMidX() - w / 2.f, rect.getMidY() - h / 2.f, w, h);
}

Rect RZUtils::calculateAABBInWorld(const Node* node) {
    Rect box = node->getBoundingBox();
    if (!node->getParent()) return box;
    // The box is already in the parent's space, so the parent's transform is applied and not the
    // node's own.
    return engine::RectApplyTransform(box, node->getParent()->getNodeToWorldTransform());
}

Rect RZUtils::combineAABBInWorld(const Rect& rect, const Node* node) {
    return rect.unionWithRect(calculateAABBInWorld(node));
}

// The array must end with a null pointer. The union starts from the first node's box, so
// Rect::ZERO is returned for an empty list but never merged into a real one.
Rect RZUtils::combineAABBInWorld(Node* const* nodes) {
    if (!nodes || !nodes[0]) return Rect::ZERO;
    Rect box = calculateAABBInWorld(nodes[0]);
    for (size_t i = 1; nodes[i]; ++i) box = combineAABBInWorld(box, nodes[i]);
    return box;
}

Vec2 RZUtils::getNodeToWorldScale(const Node* node) {
    Vec2 scale(1.f, 1.f);
    for (; node; node = node->getParent()) {
        scale.x *= node->getScaleX();
        scale.y *= node->getScaleY();
    }
    return scale;
}

// Plain sum up to the root, not wrapped: 200 degrees inside a parent at 200 gives 400.
float RZUtils::getNodeToWorldRotation(const Node* node) {
    float rotation = 0.f;
    for (; node; node = node->getParent()) rotation += node->getRotationSkewX();
    return rotation;
}

Vec2 RZUtils::getNodeToWorldRotationXY(const Node* node) {
    Vec2 rotation;
    for (; node; node = node->getParent()) {
        rotation.x += node->getRotationSkewX();
        rotation.y += node->getRotationSkewY();
    }
    return rotation;
}

bool RZUtils::isVisibleInParent(const Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

// Searches below the node, not the node itself. Direct children are tried first, then each child's
// subtree in turn, so a deep match under an early child wins over a shallower one under a later
// child.
Node* RZUtils::findChildByTag(Node* node, int tag) {
    if (!node) return nullptr;
    if (Node* child = node->getChildByTag(tag)) return child;
    for (Node* child : node->getChildren())
        if (Node* found = findChildByTag(child, tag)) return found;
    return nullptr;
}

Node* RZUtils::findChildByNameStartWith(Node* node, const std::string& prefix) {
    if (!node) return nullptr;
    for (Node* child : node->getChildren())
        if (startWith(child->getName(), prefix)) return child;
    for (Node* child : node->getChildren())
        if (Node* found = findChildByNameStartWith(child, prefix)) return found;
    return nullptr;
}

// Shifts the position by the anchor change times the scaled size: at width 100 and scale 2, moving
// the anchor from 0 to 0.5 adds 100 to x. Rotation does not enter this sum; setNodeAnchorPoint2
// goes through the node's transform instead.
void RZUtils::setNodeAnchorPoint(Node* node, const Vec2& anchor) {
    Vec2 old = node->getAnchorPoint();
    node->setAnchorPoint(anchor);
    const engine::Size& size = node->getContentSize();
    node->setPosition(node->getPosition() + Vec2((anchor.x - old.x) * size.width * node->getScaleX(),
                                                 (anchor.y - old.y) * size.height * node->getScaleY()));
}

void RZUtils::setNodeAnchorPoint2(Node* node, const Vec2& anchor) {
    if (node->isIgnoreAnchorPointForPosition()) {
        node->setAnchorPoint(anchor);
        return;
    }
    const engine::Size& size = node->getContentSize();
    // Must be read before the anchor changes, because it records where the new anchor point lies
    // now; the node is then positioned on that spot.
    Vec2 world = node->convertToWorldSpace(Vec2(anchor.x * size.width, anchor.y * size.height));
    node->setAnchorPoint(anchor);
    node->setPosition(node->getParent() ? node->getParent()->convertToNodeSpace(world) : world);
}

// Deep copy: the caller owns the vector and its points and gives both back through
// releasePointArray. Entries must not be null.
std::vector<Vec2*>* RZUtils::clonePointArray(const std::vector<Vec2*>& list) {
    auto* copy = new std::vector<Vec2*>();
    copy->reserve(list.size());
    for (const Vec2* p : list) copy->push_back(new Vec2(*p));
    return copy;
}

// Deletes the points but leaves the vector usable, whereas releasePointArray also deletes the
// vector and so needs one made with new.
void RZUtils::clearPointArray(std::vector<Vec2*>& list) {
    for (Vec2* p : list) delete p;
    list.clear();
}

void RZUtils::releasePointArray(std::vector<Vec2*>* list) {
    if (!list) return;
    clearPointArray(*list);
    delete list;
}
