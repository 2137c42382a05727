/*
 * Keeps a coloured quad in step with the layer's size, colour and blend, and hands it to the
 * renderer when drawn. Size changes rewrite the corner positions; size, colour and blend changes
 * rewrite the vertex colours through cornerColors, which a subclass can replace, and then finish.
 * Drawing itself computes no colours, so a change to anything the quad depends on must be followed
 * by the matching update.
 */
#include "engine/layers/LayerColor.h"

#include "engine/director/Director.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/ProgramState.h"
#include "engine/renderer/Renderer.h"

namespace engine {

LayerColor* LayerColor::create(const Color4B& color) {
    auto* layer = new LayerColor();
    if (layer->initWithColor(color)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor();
    if (layer->initWithColor(color, width, height)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor::LayerColor() = default;

bool LayerColor::init() {
    return initWithColor(Color4B(0, 0, 0, 0));
}

bool LayerColor::initWithColor(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    // Real and displayed values are both set before setContentSize, because that call already
    // builds vertex colours from the displayed ones.
    _realColor = _displayedColor = Color3B(color.r, color.g, color.b);
    _realOpacity = _displayedOpacity = color.a;
    setContentSize(Size(width, height));
    updatePositions();  // also when the size was already this one
    updateColor();
    return true;
}

void LayerColor::setContentSize(const Size& size) {
    // The base class goes first: the updates below read the stored content size.
    Layer::setContentSize(size);
    updatePositions();
    updateColor();  // a gradient's corners depend on the size
}

void LayerColor::setBlendFunc(const BlendFunc& blendFunc) {
    _blendFunc = blendFunc;
    // The source factor decides whether the vertex colours are premultiplied, so they are rebuilt.
    // They start from the straight colours each time, so switching back and forth loses no
    // precision.
    updateColor();
}

void LayerColor::updatePositions() {
    const float w = _contentSize.width, h = _contentSize.height;
    _quad.tl.vertices = Vec3(0.f, h, 0.f);
    _quad.bl.vertices = Vec3(0.f, 0.f, 0.f);
    _quad.tr.vertices = Vec3(w, h, 0.f);
    _quad.br.vertices = Vec3(w, 0.f, 0.f);
}

void LayerColor::cornerColors(Color4B& tl, Color4B& bl, Color4B& tr, Color4B& br) const {
    tl = bl = tr = br = Color4B(_displayedColor, _displayedOpacity);
}

Color4B LayerColor::finish(const Color4B& c) const {
    // Other source factors get straight colours. With ONE, (200, 100, 50, 128) becomes (100, 50,
    // 25, 128); the products are computed as int, so they cannot overflow a byte before the
    // division, which truncates.
    if (_blendFunc.src != blend::ONE) return c;
    return Color4B(static_cast<uint8_t>(c.r * c.a / 255), static_cast<uint8_t>(c.g * c.a / 255),
                   static_cast<uint8_t>(c.b * c.a / 255), c.a);
}

void LayerColor::updateColor() {
    Color4B tl, bl, tr, br;
    cornerColors(tl, bl, tr, br);
    _quad.tl.colors = finish(tl);
    _quad.bl.colors = finish(bl);
    _quad.tr.colors = finish(tr);
    _quad.br.colors = finish(br);
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (!renderer || _contentSize.width <= 0.f || _contentSize.height <= 0.f) return;
    ProgramState* state = getProgramState();
    // A program state set on the node takes precedence over the position-colour one.
    if (!state) state = ProgramState::getOrCreate(GLProgram::SHADER_NAME_POSITION_COLOR);
    if (!state) return;
    // Quad and command are passed by address and live in the layer, so the pointers outlast this
    // call, though not the layer.
    _command.init(_globalZOrder, 0, state, _blendFunc, &_quad, 1, transform);
    renderer->addCommand(&_command);
}

}  // namespace engine
