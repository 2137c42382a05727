/*
 * Draws nodes into a render texture on demand and counts the pixels that came out not blank. The
 * render overloads share one sequence: open the target, place and visit the nodes, close the
 * target, run the renderer, then put the nodes back. Framework nodes keep their own place and
 * visibility in the slots that visitNode fills and restore reads, so those two belong together in
 * one call. Counting a sprite takes the same path into a temporary texture and then reads its
 * pixels.
 */
#include "core/effects/QvRender.h"

#include "engine/director/Director.h"
#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/node/Node.h"
#include "engine/renderer/Renderer.h"
#include "engine/sprites/RenderTexture.h"
#include "engine/sprites/Sprite.h"
#include "engine/textures/Image.h"
#include "framework/canvas/RZCanvas.h"
#include "framework/layers/RZLayer.h"
#include "framework/sprites/RZSprite.h"

using engine::Node;
using engine::Rect;
using engine::Vec2;

namespace {

// GL blend factors, by value: game code stays off the GL headers.
constexpr unsigned kOne = 1;
constexpr unsigned kZero = 0;
constexpr unsigned kDstAlpha = 0x0304;

// Finds the part of a node that can hold a saved position and visibility. For null or another kind
// of node both casts fail, and nullptr tells visitNode and restore to skip the saving and the
// putting back.
RZBase* savable(Node* node) {
    if (dynamic_cast<RZLayer*>(node) || dynamic_cast<RZSprite*>(node)) return RZBase::convertToRZBase(node);
    return nullptr;
}

void restore(Node* node) {
    if (RZBase* rz = savable(node)) {
        node->setVisible(rz->getSavedVisible());
        node->setPosition(rz->getSavedPosition());
    }
}

// Visiting a node queues its draw commands; running them here fills the target before a caller
// reads it back.
void renderNow() {
    engine::Director::getInstance()->getRenderer()->render();
}

// Where the placement sprite sits inside its own bounding box.
Vec2 placementOffset(RZSprite* placement) {
    if (!placement) return Vec2::ZERO;
    // A sprite at (100, 80) whose box starts at (60, 50) gives (40, 30).
    return placement->getPosition() - placement->getBoundingBox().origin;
}

}  // namespace

void QvRender::visitNode(Node* node, const Rect& rect) {
    if (!node) return;
    // A node at (120, 90) with a rectangle starting at (100, 60) is drawn at (20, 30), so the
    // rectangle's corner lands on the target's origin.
    visitNode(node, Vec2(node->getPositionX() - rect.getMinX(), node->getPositionY() - rect.getMinY()));
}

void QvRender::visitNode(Node* node, const Vec2& position) {
    if (!node) return;
    if (RZBase* rz = savable(node)) {
        // Saved before the setters below; any later, restore() would put back the drawing
        // position.
        rz->saveCurrentVisible();
        rz->saveCurrentPosition();
    }
    node->setVisible(true);
    node->setPosition(position);
    node->visit();
}

void QvRender::render(engine::RenderTexture* target, RZSprite* sprite, const Rect& rect) {
    if (!target || !sprite) return;
    target->begin();
    visitNode(sprite, rect);
    target->end();
    renderNow();
    restore(sprite);
}

void QvRender::render(engine::RenderTexture* target, RZCanvas* canvas, const Rect& rect) {
    if (!target || !canvas) return;
    target->begin();
    visitNode(canvas, rect);
    target->end();
    renderNow();
    restore(canvas);
}

void QvRender::render(engine::RenderTexture* target, RZCanvas* canvas, RZSprite* sprite, const Rect& rect) {
    if (!target || !canvas || !sprite) return;
    target->begin();
    visitNode(sprite, rect);
    visitNode(canvas, rect);
    target->end();
    renderNow();
    restore(sprite);
    restore(canvas);
}

void QvRender::render(engine::RenderTexture* target, RZCanvas* canvas, RZSprite* placement, RZSprite* mask) {
    if (!target || !canvas || !mask) return;
    const Vec2 offset = placementOffset(placement);
    target->begin();
    if (engine::Sprite* picture = canvas->getCanvasSprite()) picture->setBlendFunc({kOne, kZero});
    visitNode(canvas, offset);
    // The canvas must already be drawn, as its alpha is the factor here: a mask value of 200 over
    // a canvas alpha of 128 leaves about 100 (200 * 128 / 255).
    mask->setBlendFunc({kDstAlpha, kZero});
    visitNode(mask, offset);
    target->end();
    renderNow();
    restore(mask);
    restore(canvas);
}

void QvRender::render(engine::RenderTexture* source, engine::RenderTexture* target, RZSprite* placement,
                      bool hideAfter) {
    if (!source || !target) return;
    // A render texture does not go through savable(), so its position is kept in a local.
    const Vec2 previous = source->getPosition();
    target->begin();
    source->setVisible(true);
    source->setPosition(placementOffset(placement));
    source->visit();
    target->end();
    renderNow();
    source->setVisible(!hideAfter);
    source->setPosition(previous);
}

int QvRender::getNotAlphaPixelCount(engine::RenderTexture* rt) {
    if (!rt) return 0;
    engine::Image* image = rt->newImage(false);
    if (!image) return 0;
    int count = 0;
    const unsigned char* data = image->getData();
    const size_t pixels = static_cast<size_t>(image->getWidth()) * static_cast<size_t>(image->getHeight());
    for (size_t i = 0; i < pixels && data; ++i) {
        const unsigned char* p = data + i * 4;
        // One set bit in the four bytes is enough, so a pixel of (0, 0, 0, 1) counts.
        if (p[0] | p[1] | p[2] | p[3]) ++count;
    }
    image->release();
    return count;
}

int QvRender::getNotAlphaPixelCount(RZSprite* sprite) {
    if (!sprite) return 0;
    const Rect box = sprite->getBoundingBox();
    // The casts drop fractions: a box 50.8 wide is drawn 50 wide, and one narrower than 1 counts
    // as 0.
    const int w = static_cast<int>(box.size.width), h = static_cast<int>(box.size.height);
    if (w <= 0 || h <= 0) return 0;
    engine::RenderTexture* rt = engine::RenderTexture::create(w, h);
    if (!rt) return 0;
    render(rt, sprite, box);
    return getNotAlphaPixelCount(rt);
}
