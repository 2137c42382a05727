/*
 * Builds a list of textured quads that fill the node's content size with a picture taken from a
 * Sprite. initWithSprite takes over the sprite's texture, rectangle, trim and blend; from then on
 * a change of size, insets or slicing runs updateQuads, which rebuilds the whole list and colours
 * it. draw only submits the finished list, so an empty list is how a node with no picture or no
 * area shows nothing. Later changes to the source sprite's rectangle are not followed until
 * initWithSprite runs again.
 */
#include "engine/sprites/NineSliceSprite.h"

#include <algorithm>

#include "engine/base/Ref.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/ProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/textures/Texture2D.h"

namespace engine {
namespace {

template <typename Init>
NineSliceSprite* made(NineSliceSprite* sprite, Init init) {
    if (init(sprite)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

}  // namespace

NineSliceSprite::NineSliceSprite() {
    _anchorPoint = Vec2::ANCHOR_MIDDLE;
}

NineSliceSprite::~NineSliceSprite() {
    releaseAndNull(_sprite);
    releaseAndNull(_texture);
}

NineSliceSprite* NineSliceSprite::create() {
    return made(new NineSliceSprite(), [](NineSliceSprite* s) { return s->init(); });
}

NineSliceSprite* NineSliceSprite::create(const std::string& file) {
    // initWithFile does not call init itself, so init has to come first, and a failure there skips
    // the file.
    return made(new NineSliceSprite(),
                [&](NineSliceSprite* s) { return s->init() && s->initWithFile(file); });
}

NineSliceSprite* NineSliceSprite::create(const std::string& file, const Rect& rect) {
    return made(new NineSliceSprite(),
                [&](NineSliceSprite* s) { return s->init() && s->initWithFile(file, rect); });
}

NineSliceSprite* NineSliceSprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    return made(new NineSliceSprite(),
                [&](NineSliceSprite* s) { return s->init() && s->initWithFile(file, rect, capInsets); });
}

NineSliceSprite* NineSliceSprite::createWithSprite(Sprite* sprite, const Rect& capInsets) {
    return made(new NineSliceSprite(),
                [&](NineSliceSprite* s) { return s->init() && s->initWithSprite(sprite, capInsets); });
}

bool NineSliceSprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

bool NineSliceSprite::initWithFile(const std::string& file) {
    // The sprite layer logs why a file gives no picture.
    Sprite* sprite = Sprite::create(file);
    // Passes on the insets already set, so loading another file keeps the slicing.
    return sprite && initWithSprite(sprite, _capInsets);
}

bool NineSliceSprite::initWithFile(const std::string& file, const Rect& rect) {
    return initWithFile(file, rect, _capInsets);
}

bool NineSliceSprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
    Sprite* sprite = Sprite::create(file, rect);
    return sprite && initWithSprite(sprite, capInsets);
}

bool NineSliceSprite::initWithSprite(Sprite* sprite, const Rect& capInsets) {
    if (!sprite) return false;
    setRetained(_sprite, sprite);
    // The texture has a reference of its own because the rectangle below is measured on it,
    // whatever texture the sprite shows later.
    setRetained(_texture, sprite->getTexture());
    _rect = sprite->getTextureRect();
    _rotated = sprite->isTextureRectRotated();
    SpriteFrame* frame = sprite->getSpriteFrame();
    _originalSize = frame ? frame->getOriginalSize() : _rect.size;
    // The unsliced path divides by the original size, so a side of zero or less falls back to the
    // rectangle's size.
    if (_originalSize.width <= 0.f || _originalSize.height <= 0.f) _originalSize = _rect.size;
    _offset = sprite->getOffsetPosition();
    _blendFunc = sprite->getBlendFunc();
    _capInsets = capInsets;
    // The Node versions bypass this class's overrides, which would rebuild quads and colours on
    // their own; updateQuads below does both once every field is in place.
    Node::setOpacityModifyRGB(!_texture || _texture->hasPremultipliedAlpha());
    Node::setContentSize(_originalSize);
    updateQuads();
    return true;
}

void NineSliceSprite::setScale9Enabled(bool enabled) {
    if (_scale9Enabled == enabled) return;
    _scale9Enabled = enabled;
    updateQuads();
}

void NineSliceSprite::setCapInsets(const Rect& capInsets) {
    _capInsets = capInsets;
    updateQuads();
}

void NineSliceSprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    updateQuads();
}

void NineSliceSprite::setOpacityModifyRGB(bool value) {
    Node::setOpacityModifyRGB(value);
    updateColor();
}

void NineSliceSprite::updateColor() {
    // An empty list makes this a no-op, so updateQuads has to call it again after filling the
    // list.
    const Color4B c = displayedVertexColor(_opacityModifyRGB);
    for (V3F_C4B_T2F_Quad& q : _quads) q.tl.colors = q.bl.colors = q.tr.colors = q.br.colors = c;
}

void NineSliceSprite::updateQuads() {
    // Cleared before the checks, so an early return leaves nothing to draw instead of the old
    // quads.
    _quads.clear();
    const float W = _contentSize.width, H = _contentSize.height;
    const float w = _rect.size.width, h = _rect.size.height;
    if (!_texture || W <= 0.f || H <= 0.f || w <= 0.f || h <= 0.f) return;

    const float texW = static_cast<float>(_texture->getPixelsWide());
    const float texH = static_cast<float>(_texture->getPixelsHigh());
    // (u, v): picture pixels from its top-left corner. A rotated picture is stored turned 90 degrees
    // clockwise, so its left edge is the stored top edge.
    auto texAt = [&](float u, float v) {
        // For a 30 x 40 picture at (10, 20), stored 40 wide and 30 high, the top-left (0, 0) reads
        // from x = 10 + 40 - 0 = 50, y = 20, and the bottom-left (0, 40) from x = 10, y = 20.
        if (_rotated) return Tex2F{(_rect.origin.x + h - v) / texW, (_rect.origin.y + u) / texH};
        return Tex2F{(_rect.origin.x + u) / texW, (_rect.origin.y + v) / texH};
    };
    // A node-space rectangle showing the picture's (u0..u1, v0..v1), v counted from the top.
    auto add = [&](float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
        // Insets that touch a side give a row or column without size; its quads are dropped here.
        if (x1 <= x0 || y1 <= y0) return;
        V3F_C4B_T2F_Quad q;
        q.tl.vertices = Vec3(x0, y1, 0.f);
        q.bl.vertices = Vec3(x0, y0, 0.f);
        q.tr.vertices = Vec3(x1, y1, 0.f);
        q.br.vertices = Vec3(x1, y0, 0.f);
        q.tl.texCoords = texAt(u0, v0);
        q.bl.texCoords = texAt(u0, v1);
        q.tr.texCoords = texAt(u1, v0);
        q.br.texCoords = texAt(u1, v1);
        _quads.push_back(q);
    };

    if (!_scale9Enabled) {
        // The whole picture over the content size; a trimmed picture keeps its place in the
        // untrimmed area.
        const float sx = W / _originalSize.width, sy = H / _originalSize.height;
        // With an original width of 100, a content width of 200, an offset of 10 and a trimmed
        // width of 60, the scale is 2 and the quad runs from x = 20 to 140.
        add(_offset.x * sx, _offset.y * sy, (_offset.x + w) * sx, (_offset.y + h) * sy, 0.f, 0.f, w, h);
        updateColor();
        return;
    }

    Rect centre = _capInsets;
    if (centre.equals(Rect::ZERO)) centre = Rect(w / 3.f, h / 3.f, w / 3.f, h / 3.f);
    // Clamped so that left + right never exceeds w and the source columns stay in order. For w =
    // 90 and a centre from 80 to 120, left is 80, right is 0 and the middle column is 10 wide.
    const float left = std::min(std::max(centre.getMinX(), 0.f), w);
    const float right = std::min(std::max(w - centre.getMaxX(), 0.f), w - left);
    const float top = std::min(std::max(centre.getMinY(), 0.f), h);
    const float bottom = std::min(std::max(h - centre.getMaxY(), 0.f), h - top);
    // Corners that do not fit shrink together, so the edges meet instead of crossing.
    const float fx = left + right > W ? W / (left + right) : 1.f;
    const float fy = top + bottom > H ? H / (top + bottom) : 1.f;
    // Only the node-space borders are scaled; the source borders in us stay whole. With left =
    // right = 20 and W = 20, fx is 0.5 and xs becomes 0, 10, 10, 20: both corners show in full at
    // half size and the middle column vanishes.
    const float xs[4] = {0.f, left * fx, W - right * fx, W};
    const float us[4] = {0.f, left, w - right, w};
    const float ys[4] = {0.f, bottom * fy, H - top * fy, H};  // from the bottom
    // Runs against ys, because v counts downwards. For h = 90 with borders of 30 it is 90, 60, 30,
    // 0, so row 0, the bottom one, shows v from 60 to 90; that is why the loop passes vs[row + 1]
    // as the upper edge.
    const float vs[4] = {h, h - bottom, top, 0.f};            // from the top
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            add(xs[col], ys[row], xs[col + 1], ys[row + 1], us[col], vs[row + 1], us[col + 1], vs[row]);
    updateColor();
}

void NineSliceSprite::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (!renderer || !_texture || _quads.empty()) return;
    ProgramState* state = getProgramState();
    // Replaces the program state for this draw alone; the node's own state is untouched and
    // applies again once the state is NORMAL.
    if (_state == State::GRAY) state = ProgramState::getOrCreate(GLProgram::SHADER_NAME_GRAYSCALE);
    // Blend function and state are read at each draw, so their setters need no rebuild of the
    // quads.
    _command.init(_globalZOrder, _texture->getName(), state, _blendFunc, _quads.data(), _quads.size(),
                  transform);
    _command.setOpaqueTexture(_texture->isOpaque());
    renderer->addCommand(&_command);
}

}  // namespace engine
