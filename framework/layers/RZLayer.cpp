/*
 * Implements the layer's scissor clip, its protected node, and the walks that load pictures,
 * measure content and clone. Clipping is split in time: visit only queues two commands around the
 * subtree, and the scissor work happens when the renderer runs them, passing state from the start
 * to the end through members. The walks go over the children, skip those that are not RZBase
 * objects, and reach deeper levels through the virtual calls they make on the rest.
 */
#include "framework/layers/RZLayer.h"

#include <algorithm>

#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/math/Mat4.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "framework/utils/RZUtils.h"

using engine::Director;
using engine::Node;
using engine::Rect;
using engine::RenderState;
using engine::Size;
using engine::Vec2;

RZLayer::RZLayer() {
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

RZLayer::~RZLayer() {
    // The release balances the retain in getProtectedNode. Detaching comes first, while the
    // pointer is still sure to be valid.
    if (_protectedNode) {
        removeProtectedChild(_protectedNode, true);
        _protectedNode->release();
    }
}

bool RZLayer::init() {
    return engine::Layer::init();
}

void RZLayer::setClipArea(const Rect& area, bool inParent) {
    // Setting an area also turns the clip on; setClipEnabled can later switch it off without
    // losing the area.
    _clipEnabled = true;
    _clipArea = area;
    _clipAreaInParent = inParent;
}

Node* RZLayer::getProtectedNode() {
    if (!_protectedNode) {
        _protectedNode = Node::create();
        // The layer's own reference keeps the pointer valid even if the node is taken out of the
        // protected children.
        _protectedNode->retain();
        _protectedNode->setCascadeOpacityEnabled(true);
        _protectedNode->setCascadeColorEnabled(true);
        // z 0 among the protected children: the engine draws it after the layer itself and the
        // children of negative z, before the others.
        addProtectedChild(_protectedNode, 0);
    }
    return _protectedNode;
}

// ---------------------------------------------------------------------------------------------------
// Stage

void RZLayer::onEnter() {
    doOnEnter();
    engine::Layer::onEnter();
}

void RZLayer::onExit() {
    doOnExit();
    engine::Layer::onExit();
}

void RZLayer::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The engine call goes first because it refreshes _displayedOpacity, the value handed to the
    // protected node below.
    engine::Layer::updateDisplayedOpacity(parentOpacity);
    // The background follows the layer even where the layer does not cascade to its children.
    if (_protectedNode && !_cascadeOpacityEnabled) _protectedNode->updateDisplayedOpacity(_displayedOpacity);
}

void RZLayer::updateDisplayedColor(const engine::Color3B& parentColor) {
    engine::Layer::updateDisplayedColor(parentColor);
    // Needed just for the non-cascading case; with cascading on, the engine call above passes the
    // colour down.
    if (_protectedNode && !_cascadeColorEnabled) _protectedNode->updateDisplayedColor(_displayedColor);
}

void RZLayer::disableCascadeOpacity() {
    engine::Layer::disableCascadeOpacity();
    // 255 is the neutral parent opacity, so the node shows its own opacity until the next
    // updateDisplayedOpacity hands it the layer's.
    if (_protectedNode) _protectedNode->updateDisplayedOpacity(255);
}

void RZLayer::disableCascadeColor() {
    engine::Layer::disableCascadeColor();
    if (_protectedNode) _protectedNode->updateDisplayedColor(engine::Color3B::WHITE);
}

// ---------------------------------------------------------------------------------------------------
// Drawing and clipping

void RZLayer::visit(engine::Renderer* renderer, const engine::Mat4& parentTransform, uint32_t parentFlags) {
    // A hidden layer draws nothing, so it queues no scissor commands either.
    if (!_clipEnabled || !_visible) {
        engine::Layer::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // The two commands bracket the subtree's draws in the queue; both run at the layer's global z.
    _beforeVisitCommand.init(_globalZOrder, [this] { onScissorStart(); });
    // The queue refers to a command that is a member of this layer and captures this, so the layer
    // must stay alive until the renderer has run it.
    renderer->addCommand(&_beforeVisitCommand);
    engine::Layer::visit(renderer, parentTransform, parentFlags);
    _afterVisitCommand.init(_globalZOrder, [this] { onScissorEnd(); });
    renderer->addCommand(&_afterVisitCommand);
}

void RZLayer::onScissorStart() {
    // The state is saved per layer, so nested clipping layers each restore what they found
    // themselves.
    _previousViewport = RenderState::getViewport();
    _previousScissorOn = RenderState::isScissorEnabled();
    if (_previousScissorOn) {
        // The box is kept in two forms: whole pixels for an exact restore in onScissorEnd, and a
        // float Rect for the intersection below.
        _previousScissorPixels = RenderState::getScissorBox();
        const RenderState::PixelBox& box = _previousScissorPixels;
        _previousScissorBox = Rect(static_cast<float>(box.x), static_cast<float>(box.y),
                                   static_cast<float>(box.width), static_cast<float>(box.height));
    }
    RenderState::enableScissor();

    engine::GLView* view = Director::getInstance()->getOpenGLView();
    const Rect& viewport = view->getViewPortRect();
    const float scaleX = view->getScaleX(), scaleY = view->getScaleY();

    if (RZUtils::s_isCaptureScreen) {
        // A capture draws into a picture of its own: the last on-screen box is moved into the
        // picture's space. Nothing is intersected or stored here.
        Rect box = _scissorBox;
        // Undoes the viewport offset and view scale applied in a normal draw. With a viewport x of
        // 100 and a scale of 2, a stored x of 300 becomes 200, then 100, before the capture offset
        // is added. A frame-size capture keeps the scaled size and skips the division.
        box.origin.x -= viewport.origin.x;
        box.origin.y -= viewport.origin.y;
        if (!RZUtils::s_isCaptureScreenFrameSize) {
            box.origin.x /= scaleX;
            box.origin.y /= scaleY;
            box.size.width /= scaleX;
            box.size.height /= scaleY;
        }
        box.origin.x += RZUtils::s_isCaptureScreenOffset.x;
        box.origin.y += RZUtils::s_isCaptureScreenOffset.y;
        RenderState::setScissorBox(box);
        return;
    }

    engine::Mat4 toWorld;
    if (_clipAreaInParent)
        toWorld = _parent ? _parent->getNodeToWorldTransform() : engine::Mat4::IDENTITY;
    else
        toWorld = getNodeToWorldTransform();
    Rect box = engine::RectApplyTransform(_clipArea, toWorld);
    // World units become frame-buffer pixels: a world x of 50 with scale 2 and viewport x 100
    // gives 200, and a width of 30 gives 60. The viewport origin shifts the position only, never
    // the size.
    box.origin.x = box.origin.x * scaleX + viewport.origin.x;
    box.origin.y = box.origin.y * scaleY + viewport.origin.y;
    box.size.width *= scaleX;
    box.size.height *= scaleY;
    _scissorBox = box;

    if (_previousScissorOn) {
        // The box found here was already cut by any clipping layers further out, so one
        // intersection covers the whole chain. An own span of 0 to 100 against an outer span of 60
        // to 200 leaves 60 to 100, a width of 40.
        if (_scissorBox.intersectsRect(_previousScissorBox)) {
            const float minX = std::max(_scissorBox.getMinX(), _previousScissorBox.getMinX());
            const float minY = std::max(_scissorBox.getMinY(), _previousScissorBox.getMinY());
            const float maxX = std::min(_scissorBox.getMaxX(), _previousScissorBox.getMaxX());
            const float maxY = std::min(_scissorBox.getMaxY(), _previousScissorBox.getMaxY());
            _scissorBox = Rect(minX, minY, maxX - minX, maxY - minY);
        } else {
            // An empty box, with the scissor test still on, lets no pixel of the subtree through.
            _scissorBox = Rect::ZERO;
        }
    }
    RenderState::setScissorBox(_scissorBox);
}

void RZLayer::onScissorEnd() {
    // The viewport found at the start, not the screen's: a clipping layer drawn into a render
    // texture must leave that texture's viewport in place for what follows.
    RenderState::setViewport(_previousViewport);
    // Put back as it was read, not cut again: the viewport may be a render texture's by now.
    if (_previousScissorOn)
        RenderState::setScissorBox(_previousScissorPixels);
    else
        RenderState::disableScissor();
}

// ---------------------------------------------------------------------------------------------------
// Pictures and rectangles

void RZLayer::initContentRectInWorldEdge(float*, float*, float*, float*) {}

void RZLayer::loadSpriteTexture(bool asynchronous) {
    setVisible(true);
    for (Node* child : _children)
        if (RZBase* base = RZBase::convertToRZBase(child)) base->loadSpriteTexture(asynchronous);
}

void RZLayer::unloadSpriteTexture() {
    setVisible(false);
    for (Node* child : _children)
        if (RZBase* base = RZBase::convertToRZBase(child)) base->unloadSpriteTexture();
}

// Unlike loadSpriteTexture and unloadSpriteTexture, the two suffix walks leave the layer's
// visibility alone.
void RZLayer::loadSpriteTextureAddSuffix(const char* suffix, const char* fileName, bool asynchronous) {
    for (Node* child : _children)
        if (RZBase* base = RZBase::convertToRZBase(child))
            base->loadSpriteTextureAddSuffix(suffix, fileName, asynchronous);
}

void RZLayer::loadSpriteTextureRemoveSuffix(const char* suffix, bool asynchronous) {
    for (Node* child : _children)
        if (RZBase* base = RZBase::convertToRZBase(child))
            base->loadSpriteTextureRemoveSuffix(suffix, asynchronous);
}

Rect RZLayer::getSelfRectInNode() {
    return Rect(0.f, 0.f, _contentSize.width, _contentSize.height);
}

Rect RZLayer::getSelfRectInWorld() {
    return engine::RectApplyTransform(getSelfRectInNode(), getNodeToWorldTransform());
}

Rect RZLayer::getContentRectInWorld() {
    // The seed is asked for only when there are children; a childless layer goes straight to its
    // own rectangle.
    if (!_children.empty()) {
        // The edges start inside out so that the first rectangle replaces them all. Children
        // spanning x 10 to 50 and 30 to 90 give minX 10 and maxX 90, a width of 80.
        float minX = 99999.f, minY = 99999.f, maxX = -99999.f, maxY = -99999.f;
        initContentRectInWorldEdge(&minX, &minY, &maxX, &maxY);
        for (Node* child : _children) {
            RZBase* base = RZBase::convertToRZBase(child);
            if (!base) continue;
            const Rect r = base->getContentRectInWorld();
            minX = std::min(minX, r.getMinX());
            minY = std::min(minY, r.getMinY());
            maxX = std::max(maxX, r.getMaxX());
            maxY = std::max(maxY, r.getMaxY());
        }
        // minX still at its start value means that neither the seed nor a framework child supplied
        // a rectangle, as when all children are plain nodes.
        if (minX != 99999.f) return Rect(minX, minY, maxX - minX, maxY - minY);
    }
    return getSelfRectInWorld();
}

Rect RZLayer::getContentRectInNode() {
    return engine::RectApplyTransform(getContentRectInWorld(), getWorldToNodeTransform());
}

Size RZLayer::getContentScaleSize() {
    return getContentRectInWorld().size;
}

// ---------------------------------------------------------------------------------------------------
// Clone

RZBase* RZLayer::clone(bool withEvents, bool withPlainNodes) {
    RZLayer* copy = RZLayer::create();
    if (!copy) return nullptr;
    copy->setContentSize(_contentSize);
    copy->setIgnoreAnchorPointForPosition(_ignoreAnchorPointForPosition);
    RZBase::copyProperties(this, copy, withEvents);
    // Tested on the source first, because getProtectedNode on the copy would create a node that
    // the source never had.
    if (_protectedNode)
        RZBase::cloneSubNodes(_protectedNode, copy->getProtectedNode(), withEvents, withPlainNodes);
    RZBase::cloneSubNodes(this, copy, withEvents, withPlainNodes);
    return copy;
}
