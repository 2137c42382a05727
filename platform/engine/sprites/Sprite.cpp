#include "engine/sprites/Sprite.h"

#include <algorithm>
#include <utility>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/ProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"

namespace engine {
namespace {

// Stands in for a missing texture when a rectangle is set, so an untextured sprite draws its colour.
Texture2D* whiteTexture() {
    static Texture2D* white = nullptr;
    if (!white) {
        const unsigned char px[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                      255, 255, 255, 255, 255, 255, 255, 255};
        white = new Texture2D();
        if (!white->initWithData(px, Texture2D::PixelFormat::RGBA8888, 2, 2, Size(2, 2))) {
            white->release();
            white = nullptr;
            return nullptr;
        }
        white->setPremultipliedAlpha(true);
    }
    return white;
}

template <typename Init>
Sprite* made(Sprite* sprite, Init init) {
    if (init(sprite)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

}  // namespace

Sprite::Sprite() {
    _anchorPoint = Vec2::ANCHOR_MIDDLE;
}

Sprite::~Sprite() {
    // Stopped here, not by the node's destructor: an animation's stop puts a picture back, which
    // needs the sprite still whole (and would otherwise retain a texture nobody releases).
    stopAllActions();
    releaseAndNull(_texture);
}

Sprite* Sprite::create() {
    return made(new Sprite(), [](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& filename) {
    return made(new Sprite(), [&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    return made(new Sprite(), [&](Sprite* s) { return s->initWithFile(filename, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return made(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return made(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return made(new Sprite(), [&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        log("Sprite: no sprite frame named %s", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

bool Sprite::init() {
    return initWithTexture(nullptr, Rect::ZERO, false);
}

bool Sprite::initWithFile(const std::string& filename) {
    if (filename.empty()) {
        log("Sprite: empty file name");
        return false;
    }
    // A picture the pack put into a sheet shows as its frame: same size, anchor and place.
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getPictureFrame(filename)) {
        if (!Sprite::initWithSpriteFrame(frame)) return false;
        _showsPackedPicture = true;
        return true;
    }
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    if (!texture) return false;
    Rect rect(0, 0, texture->getContentSize().width, texture->getContentSize().height);
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    if (filename.empty()) {
        log("Sprite: empty file name");
        return false;
    }
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    return texture && initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) return false;
    return initWithTexture(texture,
                           Rect(0, 0, texture->getContentSize().width, texture->getContentSize().height));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!Node::init()) return false;
    _flippedX = _flippedY = false;
    _anchorPoint = Vec2::ANCHOR_MIDDLE;
    _unflippedOffsetPositionFromCenter = Vec2::ZERO;
    if (!getProgramState())
        setProgramState(ProgramState::getOrCreate(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    _quad = V3F_C4B_T2F_Quad();
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    if (!initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated())) return false;
    setSpriteFrame(frame);
    return true;
}

void Sprite::setTexture(const std::string& filename) {
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getPictureFrame(filename)) {
        setSpriteFrame(frame);
        _showsPackedPicture = true;
        return;
    }
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    if (!_showsPackedPicture || !texture) {
        setTexture(texture);
        return;
    }
    // From a packed picture's frame to a loose picture: the frame's place on its sheet and its
    // trim mean nothing on the new texture, which shows whole.
    _unflippedOffsetPositionFromCenter = Vec2::ZERO;
    setTexture(texture);
    setTextureRect(Rect(0, 0, texture->getContentSize().width, texture->getContentSize().height));
}

void Sprite::setTexture(Texture2D* texture) {
    if (texture != _texture) _frameOpaque = false;
    setRetained(_texture, texture);
    updateBlendFunc();
}

void Sprite::updateBlendFunc() {
    Texture2D* t = _texture;
    if (!t || t->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    } else {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    }
}

void Sprite::setTextureRect(const Rect& rect) {
    // A rectangle shown at its own size: no trimmed frame's offset carries over.
    _unflippedOffsetPositionFromCenter = Vec2::ZERO;
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    _rectRotated = rotated;
    _rect = rect;
    _untrimmedSize = untrimmedSize;
    _frameOpaque = false;
    _showsPackedPicture = false;
    setTextureCoords(rect);
    // The content size is the untrimmed size: the quad shows at its natural size again.
    Node::setContentSize(untrimmedSize);
    updateVertices();
    updateColor();
}

void Sprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    updateVertices();
}

void Sprite::updateVertices() {
    // Where the (possibly trimmed) rectangle sits inside the untrimmed area, then stretched over
    // the content size.
    Vec2 offset = _unflippedOffsetPositionFromCenter;
    if (_flippedX) offset.x = -offset.x;
    if (_flippedY) offset.y = -offset.y;
    _offsetPosition.x = offset.x + (_untrimmedSize.width - _rect.size.width) / 2;
    _offsetPosition.y = offset.y + (_untrimmedSize.height - _rect.size.height) / 2;
    float sx = _untrimmedSize.width > 0 ? _contentSize.width / _untrimmedSize.width : 1.f;
    float sy = _untrimmedSize.height > 0 ? _contentSize.height / _untrimmedSize.height : 1.f;
    setVertexRect(
        Rect(_offsetPosition.x * sx, _offsetPosition.y * sy, _rect.size.width * sx, _rect.size.height * sy));
}

void Sprite::setVertexRect(const Rect& r) {
    float x1 = r.origin.x, y1 = r.origin.y, x2 = x1 + r.size.width, y2 = y1 + r.size.height;
    _quad.bl.vertices = Vec3(x1, y1, 0);
    _quad.br.vertices = Vec3(x2, y1, 0);
    _quad.tl.vertices = Vec3(x1, y2, 0);
    _quad.tr.vertices = Vec3(x2, y2, 0);
}

void Sprite::setTextureCoords(const Rect& rect) {
    Texture2D* t = _texture;
    float w = t ? static_cast<float>(t->getPixelsWide()) : 1.f;
    float h = t ? static_cast<float>(t->getPixelsHigh()) : 1.f;
    if (!t) {
        // The white stand-in: the whole of it.
        _quad.tl.texCoords = {0, 0};
        _quad.bl.texCoords = {0, 1};
        _quad.tr.texCoords = {1, 0};
        _quad.br.texCoords = {1, 1};
        return;
    }
    if (_rectRotated) {
        // Stored turned 90 degrees clockwise: the sprite's left edge is the stored top edge.
        float left = rect.origin.x / w, right = (rect.origin.x + rect.size.height) / w;
        float top = rect.origin.y / h, bottom = (rect.origin.y + rect.size.width) / h;
        if (_flippedX) std::swap(top, bottom);
        if (_flippedY) std::swap(left, right);
        _quad.bl.texCoords = {left, top};
        _quad.br.texCoords = {left, bottom};
        _quad.tl.texCoords = {right, top};
        _quad.tr.texCoords = {right, bottom};
    } else {
        float left = rect.origin.x / w, right = (rect.origin.x + rect.size.width) / w;
        float top = rect.origin.y / h, bottom = (rect.origin.y + rect.size.height) / h;
        if (_flippedX) std::swap(left, right);
        if (_flippedY) std::swap(top, bottom);
        _quad.bl.texCoords = {left, bottom};
        _quad.br.texCoords = {right, bottom};
        _quad.tl.texCoords = {left, top};
        _quad.tr.texCoords = {right, top};
    }
}

void Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        log("Sprite: no sprite frame named %s", name.c_str());
        return;
    }
    setSpriteFrame(frame);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    _unflippedOffsetPositionFromCenter = frame->getOffset();
    Texture2D* texture = frame->getTexture();
    if (texture != _texture) setTexture(texture);
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
    // Judged with a texel of margin on each side, which bilinear filtering reads at the frame's
    // edges: a frame beside empty padding (a trimmed side) blends there, and so is not opaque.
    if (texture && !texture->isOpaque()) {
        const Rect& r = frame->getRect();
        const float w = frame->isRotated() ? r.size.height : r.size.width;
        const float h = frame->isRotated() ? r.size.width : r.size.height;
        // At the texture's own edge clamping repeats the frame's texels: no margin there.
        const float x0 = std::max(0.f, r.origin.x - 1), y0 = std::max(0.f, r.origin.y - 1);
        const float x1 = std::min(static_cast<float>(texture->getPixelsWide()), r.origin.x + w + 1);
        const float y1 = std::min(static_cast<float>(texture->getPixelsHigh()), r.origin.y + h + 1);
        _frameOpaque = texture->isOpaqueIn(Rect(x0, y0, x1 - x0, y1 - y0));
    }
}

SpriteFrame* Sprite::getSpriteFrame() const {
    return SpriteFrame::createWithTexture(_texture, _rect, _rectRotated, _unflippedOffsetPositionFromCenter,
                                          _untrimmedSize);
}

void Sprite::setFlippedX(bool flipped) {
    if (_flippedX == flipped) return;
    _flippedX = flipped;
    setTextureCoords(_rect);
    updateVertices();
}

void Sprite::setFlippedY(bool flipped) {
    if (_flippedY == flipped) return;
    _flippedY = flipped;
    setTextureCoords(_rect);
    updateVertices();
}

void Sprite::setOpacityModifyRGB(bool value) {
    Node::setOpacityModifyRGB(value);
    updateColor();
}

void Sprite::updateColor() {
    const Color4B c = displayedVertexColor(_opacityModifyRGB);
    _quad.tl.colors = _quad.bl.colors = _quad.tr.colors = _quad.br.colors = c;
}

namespace {

// The part [lo, hi] of the quad's parameter (0 to 1) along which a texture coordinate running from
// `from` to `to` stays inside [low, high]; false when none of it does.
bool span(float from, float to, float low, float high, float* lo, float* hi) {
    const float d = to - from;
    float a = (low - from) / d, b = (high - from) / d;
    if (a > b) std::swap(a, b);
    *lo = std::max(0.f, a);
    *hi = std::min(1.f, b);
    return *lo < *hi;
}

}  // namespace

bool Sprite::leavesEmptyTexelsOut() const {
    const bool keepsBelow = (_blendFunc.src == blend::ONE || _blendFunc.src == blend::SRC_ALPHA) &&
                            (_blendFunc.dst == blend::ONE_MINUS_SRC_ALPHA || _blendFunc.dst == blend::ONE);
    const ProgramState* state = getProgramState();
    return keepsBelow && (!state || (state->getProgram() && state->getProgram()->getOutput() ==
                                                                GLProgram::Output::ColorTimesTexture));
}

// Fragments outside the texture's content box sample only empty texels, which change no pixel under
// a blend that keeps what is below: the quad is cut to the box, so the rasteriser never shades them
// (pictures with wide transparent borders, such as the map's layers). Null when nothing is left.
const V3F_C4B_T2F_Quad* Sprite::quadToDraw(const Texture2D* texture) {
    const Rect& box = texture->getContentBox();
    const float w = static_cast<float>(texture->getPixelsWide()),
                h = static_cast<float>(texture->getPixelsHigh());
    if (!leavesEmptyTexelsOut() || w <= 0 || h <= 0) return &_quad;
    if (box.origin.x <= 0 && box.origin.y <= 0 && box.size.width >= w && box.size.height >= h) return &_quad;
    if (box.size.width <= 0 || box.size.height <= 0) return nullptr;
    const float u0 = box.origin.x / w, u1 = (box.origin.x + box.size.width) / w;
    const float v0 = box.origin.y / h, v1 = (box.origin.y + box.size.height) / h;
    const V3F_C4B_T2F_Quad& q = _quad;
    const float duA = q.tr.texCoords.u - q.tl.texCoords.u, duB = q.bl.texCoords.u - q.tl.texCoords.u;
    const float dvA = q.tr.texCoords.v - q.tl.texCoords.v, dvB = q.bl.texCoords.v - q.tl.texCoords.v;
    float aLo = 0, aHi = 1, bLo = 0, bHi = 1;
    if (duB == 0.f && dvA == 0.f && duA != 0.f && dvB != 0.f) {
        if (!span(q.tl.texCoords.u, q.tr.texCoords.u, u0, u1, &aLo, &aHi) ||
            !span(q.tl.texCoords.v, q.bl.texCoords.v, v0, v1, &bLo, &bHi))
            return nullptr;
    } else if (duA == 0.f && dvB == 0.f && duB != 0.f && dvA != 0.f) {  // a frame turned in its sheet
        if (!span(q.tl.texCoords.v, q.tr.texCoords.v, v0, v1, &aLo, &aHi) ||
            !span(q.tl.texCoords.u, q.bl.texCoords.u, u0, u1, &bLo, &bHi))
            return nullptr;
    } else {
        return &_quad;
    }
    if (aLo == 0.f && aHi == 1.f && bLo == 0.f && bHi == 1.f) return &_quad;
    _cutQuad.tl = QuadPieces::at(q, aLo, bLo);
    _cutQuad.tr = QuadPieces::at(q, aHi, bLo);
    _cutQuad.bl = QuadPieces::at(q, aLo, bHi);
    _cutQuad.br = QuadPieces::at(q, aHi, bHi);
    return &_cutQuad;
}

bool Sprite::drawInPieces(Renderer* renderer, const Texture2D* texture, const Mat4& transform) {
    if (texture->isOpaque() ||
        _rect.size.width * _rect.size.height < static_cast<float>(QuadPieces::kMinTexels))
        return false;
    if (!leavesEmptyTexelsOut() || !QuadPieces::oneColor(_quad)) return false;
    // Into a group (a render texture's pictures) the opaque pieces hide nothing: its quads draw in
    // order, and the pieces would only add quads to what the content box already cut.
    if (!renderer->isQueueingToMainQueue()) return false;
    // Along the window's axes, or the pieces' T-junctions could open hairline cracks.
    const Mat4 projection = Renderer::currentProjection();
    for (const Mat4* m : {&transform, &projection})
        if (m->m[1] != 0.f || m->m[4] != 0.f || m->m[3] != 0.f || m->m[7] != 0.f || m->m[11] != 0.f ||
            m->m[15] != 1.f)
            return false;
    if (!_pieces) _pieces.reset(new Pieces());
    if (!_pieces->pieces.update(*texture, _quad)) return false;
    _pieces->opaque.clear();
    _pieces->partial.clear();
    _pieces->pieces.cut(_quad, _pieces->opaque, _pieces->partial);
    // Submitted one after the other, at the sprite's place in the drawing order; the two parts never
    // overlap, so their order between them does not matter.
    for (const bool opaque : {true, false}) {
        const std::vector<V3F_C4B_T2F_Quad>& quads = opaque ? _pieces->opaque : _pieces->partial;
        if (quads.empty()) continue;
        _quadCommand.init(_globalZOrder, texture->getName(), getProgramState(), _blendFunc, quads.data(),
                          quads.size(), transform);
        _quadCommand.setOpaqueTexture(opaque);
        renderer->addCommand(&_quadCommand);
    }
    return true;
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/) {
    if (!renderer) return;
    Texture2D* texture = _texture;
    if (!texture) {
        if (_rect.size.width <= 0 || _rect.size.height <= 0) return;
        texture = whiteTexture();
        if (!texture) return;
    }
    if (drawInPieces(renderer, texture, transform)) return;
    const V3F_C4B_T2F_Quad* quad = quadToDraw(texture);
    if (!quad) return;
    _quadCommand.init(_globalZOrder, texture->getName(), getProgramState(), _blendFunc, quad, 1, transform);
    _quadCommand.setOpaqueTexture(texture->isOpaque() || (_frameOpaque && texture == _texture));
    renderer->addCommand(&_quadCommand);
}

}  // namespace engine
