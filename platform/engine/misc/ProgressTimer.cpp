/*
 * Cuts a rectangle out of the sprite's quad in proportion to the percentage and draws it with the
 * sprite's texture and blend. The setters store clamped values and call updateBar, which turns
 * percentage, midpoint and change rate into two ranges across the picture and interpolates the
 * four corners from the sprite's own. updateColor then fills in the corner colours from this node,
 * not from the sprite. Drawing runs updateBar once more before it queues the quad, so the setters'
 * results are never older than the sprite.
 */
#include "engine/misc/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Ref.h"
#include "engine/renderer/Renderer.h"
#include "engine/sprites/Sprite.h"
#include "engine/textures/Texture2D.h"

namespace engine {
namespace {

float clamp01(float v) {
    return std::min(1.f, std::max(0.f, v));
}

// Bilinear point of the sprite's quad: s from its left edge, t from its bottom edge.
V3F_C4B_T2F pointOf(const V3F_C4B_T2F_Quad& q, float s, float t) {
    // Positions and texture coordinates are both blended from all four corners, so u and v need
    // not run along x and y for the cut to match the picture. Colours are left unset here;
    // updateColor fills them.
    auto mix = [](float a, float b, float f) { return a + (b - a) * f; };
    auto along = [&](float bl, float br, float tl, float tr) {
        return mix(mix(bl, br, s), mix(tl, tr, s), t);
    };
    V3F_C4B_T2F v;
    v.vertices = Vec3(along(q.bl.vertices.x, q.br.vertices.x, q.tl.vertices.x, q.tr.vertices.x),
                      along(q.bl.vertices.y, q.br.vertices.y, q.tl.vertices.y, q.tr.vertices.y), 0.f);
    v.texCoords = {along(q.bl.texCoords.u, q.br.texCoords.u, q.tl.texCoords.u, q.tr.texCoords.u),
                   along(q.bl.texCoords.v, q.br.texCoords.v, q.tl.texCoords.v, q.tr.texCoords.v)};
    return v;
}

}  // namespace

ProgressTimer::ProgressTimer() {
    _anchorPoint = Vec2::ANCHOR_MIDDLE;
}

ProgressTimer::~ProgressTimer() {
    releaseAndNull(_sprite);
}

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* timer = new ProgressTimer();
    if (timer->init() && timer->initWithSprite(sprite)) {
        timer->autorelease();
        return timer;
    }
    delete timer;
    return nullptr;
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    // Refused before anything is stored, so create can simply delete the timer.
    if (!sprite) return false;
    setRetained(_sprite, sprite);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(sprite->getContentSize());
    _percentage = 0.f;
    updateBar();
    return true;
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    _midpoint = Vec2(clamp01(midpoint.x), clamp01(midpoint.y));
    updateBar();
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    _barChangeRate = Vec2(clamp01(rate.x), clamp01(rate.y));
    updateBar();
}

void ProgressTimer::setPercentage(float percentage) {
    if (std::isnan(percentage)) percentage = 0.f;
    percentage = std::min(100.f, std::max(0.f, percentage));
    // An unchanged value returns early, which is why initWithSprite calls updateBar itself after
    // setting 0.
    if (percentage == _percentage) return;
    _percentage = percentage;
    updateBar();
}

void ProgressTimer::updateBar() {
    _empty = true;
    if (!_sprite) return;
    const float alpha = _percentage / 100.f;
    // The visible share of each axis, placed so that it grows out of the midpoint.
    const float fx = 1.f - _barChangeRate.x * (1.f - alpha);
    const float fy = 1.f - _barChangeRate.y * (1.f - alpha);
    // At 25 percent with rate 1, fx is 0.25: midpoint 0 shows 0 to 0.25, midpoint 1 shows 0.75 to
    // 1, and midpoint 0.5 shows 0.375 to 0.625. With rate 0, fx is 1 and the whole axis shows.
    const float s0 = _midpoint.x * (1.f - fx), s1 = s0 + fx;
    const float t0 = _midpoint.y * (1.f - fy), t1 = t0 + fy;
    _empty = fx <= 0.f || fy <= 0.f;
    const V3F_C4B_T2F_Quad& q = _sprite->getQuad();
    _quad.tl = pointOf(q, s0, t1);
    _quad.bl = pointOf(q, s0, t0);
    _quad.tr = pointOf(q, s1, t1);
    _quad.br = pointOf(q, s1, t0);
    updateColor();
}

void ProgressTimer::updateColor() {
    Texture2D* texture = _sprite ? _sprite->getTexture() : nullptr;
    // Without a texture the colour counts as premultiplied.
    const Color4B c = displayedVertexColor(!texture || texture->hasPremultipliedAlpha());
    _quad.tl.colors = _quad.bl.colors = _quad.tr.colors = _quad.br.colors = c;
}

void ProgressTimer::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (!renderer || !_sprite || !_sprite->getTexture()) return;
    // The sprite may have changed its picture since the last change here.
    updateBar();
    if (_empty) return;
    _command.init(_globalZOrder, _sprite->getTexture()->getName(), getProgramState(), _sprite->getBlendFunc(),
                  &_quad, 1, transform);
    renderer->addCommand(&_command);
}

}  // namespace engine
