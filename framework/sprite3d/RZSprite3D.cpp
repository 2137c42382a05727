/*
 * Gives a 3D node its creation, touch test, debug outline, bounds and cloning. Touches are tested
 * by turning the touch point into a world-space ray and intersecting it with the touch box carried
 * into world space. That box is the custom one when set, else the model's, and the debug outline
 * draws the same box each update. Loading a model or playing an animation logs a line and gives no
 * result, so callers must handle null.
 */
#include "framework/sprite3d/RZSprite3D.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/Touch.h"
#include "engine/math/OBB.h"
#include "engine/math/Ray.h"
#include "engine/node/Camera.h"
#include "engine/node/Scene.h"
#include "framework/sprite3d/DrawNode3D.h"

using engine::AABB;
using engine::Rect;
using engine::Size;
using engine::Vec3;

namespace {

constexpr const char* kTag = "RZSprite3D";

// Drops the depth axis: a box from (-1, 0, -2) to (3, 5, 2) gives origin (-1, 0) and size 4 by 5.
Rect rectOf(const AABB& box) {
    if (box.isEmpty()) return Rect::ZERO;
    return Rect(box.min.x, box.min.y, box.max.x - box.min.x, box.max.y - box.min.y);
}

// The point of the view (design units, y down) at a depth from 0 (near) to 1 (far), in world space.
bool unproject(const engine::Vec2& inView, float depth, Vec3& out) {
    engine::Director* director = engine::Director::getInstance();
    const Size size = director->getWinSize();
    if (size.width <= 0 || size.height <= 0) return false;
    // Uses the matrices on the Director's stacks at the moment of the call, so the result follows
    // whatever view is loaded there.
    engine::Mat4 inverse = director->getMatrix(engine::MatrixStackType::PROJECTION) *
                           director->getMatrix(engine::MatrixStackType::MODELVIEW);
    if (!inverse.inverse()) return false;
    // Maps the view to the -1..1 clip cube and flips y. In a 960 by 640 view, (480, 160) at depth
    // 0 becomes (0, 0.5, -1).
    const engine::Vec4 ndc(2.f * inView.x / size.width - 1.f, 1.f - 2.f * inView.y / size.height,
                           2.f * depth - 1.f, 1.f);
    const engine::Vec4 p = inverse.transformVector(ndc);
    // The division by w undoes the perspective; a zero w has no finite point, so the call fails.
    if (p.w == 0.f) return false;
    out = Vec3(p.x / p.w, p.y / p.w, p.z / p.w);
    return true;
}

}  // namespace

RZSprite3D* RZSprite3D::create(const std::string& modelFile, engine::Camera* camera) {
    auto* sprite = new RZSprite3D();
    // A failed init deletes the node directly, since it has not been autoreleased yet; the
    // destructor releases the camera that initWithFile already set.
    if (!sprite->initWithFile(modelFile, camera)) {
        delete sprite;
        return nullptr;
    }
    sprite->_createdContentSize = rectOf(sprite->getModelAABB()).size;
    sprite->setContentSize(sprite->_createdContentSize);
    sprite->autorelease();
    return sprite;
}

RZSprite3D* RZSprite3D::create(const std::string& modelFile, const std::string& textureFile,
                               engine::Camera* camera) {
    RZSprite3D* sprite = create(modelFile, camera);
    // With a model the texture would be set here; there is none to set it on.
    if (sprite) sprite->_textureFileName = textureFile;
    return sprite;
}

RZSprite3D* RZSprite3D::createWithoutModel(engine::Camera* camera) {
    auto* sprite = new RZSprite3D();
    if (!sprite->init()) {
        delete sprite;
        return nullptr;
    }
    // A null camera is allowed: touch tests then fall back to the running scene's default camera.
    sprite->setCamera3d(camera);
    sprite->autorelease();
    return sprite;
}

RZSprite3D::~RZSprite3D() {
    engine::releaseAndNull(_camera);
}

bool RZSprite3D::initWithFile(const std::string& modelFile, engine::Camera* camera) {
    setCamera3d(camera);
    if (!init()) return false;
    logPrint(engine::LogPriority::Debug, kTag, "no reader for 3D models: %s not loaded", modelFile.c_str());
    return false;
}

void RZSprite3D::setCamera3d(engine::Camera* camera) {
    engine::setRetained(_camera, camera);
}

engine::Action* RZSprite3D::playAnimation(float from, float duration, int loops, bool stopOthers) {
    return playAnimation("", "", from, duration, loops, stopOthers);
}

engine::Action* RZSprite3D::playAnimation(const std::string& modelFile, const std::string& animationName,
                                          float, float, int, bool) {
    // An empty name stands for the node's own model, which is how the short overload arrives here.
    const std::string& file = modelFile.empty() ? _modelFileName : modelFile;
    logPrint(engine::LogPriority::Debug, kTag, "no 3D animation \"%s\" in \"%s\"", animationName.c_str(),
             file.c_str());
    return nullptr;
}

AABB RZSprite3D::getTouchAABB() const {
    // The flag decides, not the box: an empty custom box still replaces the model's and makes the
    // node untouchable. Cancelling clears only the flag.
    return _isCustomizeTouchAABB ? _customizeTouchAABB : getModelAABB();
}

void RZSprite3D::setCustomizeTouchAABB(const AABB& box) {
    _customizeTouchAABB = box;
    _isCustomizeTouchAABB = true;
}

void RZSprite3D::cancelCustomizeTouchAABB() {
    _isCustomizeTouchAABB = false;
}

bool RZSprite3D::containsTouchLocation(engine::Touch* touch) {
    if (!touch) return false;
    engine::Camera* camera = _camera;
    // Without an own camera or a running scene to supply one, no touch hits the node.
    if (!camera) {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        camera = scene ? scene->getDefaultCamera() : nullptr;
    }
    if (!camera) return false;
    _touchAABB = getTouchAABB();
    if (_touchAABB.isEmpty()) return false;
    Vec3 nearPoint, farPoint;
    if (!unproject(touch->getLocationInView(), 0.f, nearPoint) ||
        !unproject(touch->getLocationInView(), 1.f, farPoint))
        return false;
    // The ray runs from the touch point on the near plane towards the same point on the far plane.
    const engine::Ray ray(nearPoint, farPoint - nearPoint);
    // An oriented box can follow the node's rotation; an axis-aligned one would have to grow
    // around the turned shape.
    engine::OBB box(_touchAABB);
    box.transform(getNodeToWorldTransform());
    return ray.intersects(box);
}

void RZSprite3D::setDebugDrawEnabled(bool on) {
    if (on == _debugDraw) return;
    _debugDraw = on;
    if (on) {
        if (!_debugDrawer) {
            _debugDrawer = DrawNode3D::create();
            // As a child the drawer inherits this node's transform, so update can pass it corners
            // in the node's own space.
            if (_debugDrawer) addChild(_debugDrawer);
        }
        scheduleUpdate();
    } else if (_debugDrawer) {
        // Removal may free the drawer, so the pointer is cleared; update tests it and the flag,
        // and turning the outline on again makes a new drawer.
        _debugDrawer->removeFromParent();
        _debugDrawer = nullptr;
    }
}

void RZSprite3D::update(float dt) {
    engine::Node::update(dt);
    if (!_debugDraw || !_debugDrawer) return;
    // Cleared before the empty test, so a box that has become empty leaves no old outline behind.
    _debugDrawer->clear();
    _touchAABB = getTouchAABB();
    if (_touchAABB.isEmpty()) return;
    Vec3 corners[8];
    _touchAABB.getCorners(corners);
    _debugDrawer->drawCube(corners, engine::Color4F(0.f, 1.f, 0.f, 1.f));
}

Size RZSprite3D::getContentScaleSize() {
    return rectOf(getModelAABB()).size;
}

Rect RZSprite3D::getContentRectInWorld() {
    const Rect box = getBoundingBox();
    engine::Node* parent = getParent();
    // The bounding box is taken as lying in the parent's space, so the parent's transform carries
    // it to the world; without a parent it is returned as it is.
    return parent ? engine::RectApplyTransform(box, parent->getNodeToWorldTransform()) : box;
}

Rect RZSprite3D::getContentRectInNode() {
    const AABB model = getModelAABB();
    if (model.isEmpty()) return Rect::ZERO;
    return engine::RectApplyTransform(rectOf(model), getWorldToNodeTransform());
}

RZBase* RZSprite3D::clone(bool withEvents, bool withPlainNodes) {
    // The source's file names pick the factory, and a factory that fails makes the clone null. The
    // camera is not passed on.
    RZSprite3D* copy = _modelFileName.empty()
                           ? createWithoutModel(nullptr)
                           : (_textureFileName.empty() ? create(_modelFileName, nullptr)
                                                       : create(_modelFileName, _textureFileName, nullptr));
    if (!copy) return nullptr;
    RZBase::copyProperties(this, copy, withEvents);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    RZBase::cloneSubNodes(this, copy, withEvents, withPlainNodes);
    return copy;
}

void RZSprite3D::onEnter() {
    // doOnEnter runs ahead of the engine's own handling, and onExit keeps the same order.
    doOnEnter();
    engine::Node::onEnter();
}

void RZSprite3D::onExit() {
    doOnExit();
    engine::Node::onExit();
}
