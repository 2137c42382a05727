/*
 * Supplies the four corner colours of a gradient while the base colour layer handles geometry,
 * premultiplying and drawing. Initialisation and each setter store a value and lead to
 * updateColor, which calls back into cornerColors here. The end colours stay untouched by tinting:
 * the node's displayed colour and opacity are multiplied in afresh at each rebuild.
 */
#include "engine/layers/LayerGradient.h"

#include <algorithm>
#include <cmath>

#include "engine/director/Director.h"

namespace engine {

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end) {
    return create(start, end, Vec2(0.f, -1.f));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& vector) {
    auto* layer = new LayerGradient();
    if (layer->initWithColor(start, end, vector)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerGradient::LayerGradient() = default;

bool LayerGradient::init() {
    return initWithColor(Color4B(0, 0, 0, 0), Color4B(0, 0, 0, 0));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end) {
    return initWithColor(start, end, Vec2(0.f, -1.f));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector) {
    // The gradient's fields must be set before the base initialiser runs, since that one already
    // computes the corner colours through the override.
    _startColor = Color3B(start.r, start.g, start.b);
    _endColor = Color3B(end.r, end.g, end.b);
    _startOpacity = start.a;
    _endOpacity = end.a;
    _vector = vector;
    Size win = Director::getInstance()->getWinSize();
    // The node's own colour is the tint over both ends.
    return LayerColor::initWithColor(Color4B::WHITE, win.width, win.height);
}

void LayerGradient::setStartColor(const Color3B& color) {
    _startColor = color;
    updateColor();
}

void LayerGradient::setEndColor(const Color3B& color) {
    _endColor = color;
    updateColor();
}

void LayerGradient::setStartOpacity(uint8_t opacity) {
    _startOpacity = opacity;
    updateColor();
}

void LayerGradient::setEndOpacity(uint8_t opacity) {
    _endOpacity = opacity;
    updateColor();
}

void LayerGradient::setVector(const Vec2& vector) {
    // Stored as given, without normalising, so getVector returns the caller's value.
    _vector = vector;
    updateColor();
}

void LayerGradient::cornerColors(Color4B& tl, Color4B& bl, Color4B& tr, Color4B& br) const {
    Vec2 dir = _vector;
    // A zero vector has no direction to normalise, so the default is used for drawing while the
    // stored vector stays zero.
    if (dir.lengthSquared() <= 0.f) dir = Vec2(0.f, -1.f);
    dir.normalize();
    const float w = _contentSize.width, h = _contentSize.height;
    // Half the extent of the rectangle along the vector: the corners project onto [-reach, reach].
    const float reach = (std::fabs(dir.x) * w + std::fabs(dir.y) * h) / 2.f;
    auto at = [&](float x, float y) {
        float t = 0.5f;
        // The corner's offset from the centre is projected on the direction and scaled to 0..1.
        // For a 100 by 50 layer and (0, -1), reach is 25: the top gives 0.5 - 25 / 50 = 0, the
        // bottom 1. A layer without extent along the vector keeps 0.5, which avoids dividing by
        // zero.
        if (reach > 0.f) t = 0.5f + Vec2(x - w / 2.f, y - h / 2.f).dot(dir) / (2.f * reach);
        // Rounding can push an extreme corner slightly outside the range; clamping keeps the mixed
        // values within a byte.
        t = std::min(1.f, std::max(0.f, t));
        auto mix = [t](uint8_t a, uint8_t b) {
            return static_cast<float>(a) + (static_cast<float>(b) - a) * t;
        };
        // Mixing stays in float and is rounded once, here. A mix of 127.5 tinted by 128 gives 64,
        // and a tint of 255 leaves the colour as it was.
        auto tint = [](float v, uint8_t by) { return static_cast<uint8_t>(std::lround(v * by / 255.f)); };
        return Color4B(tint(mix(_startColor.r, _endColor.r), _displayedColor.r),
                       tint(mix(_startColor.g, _endColor.g), _displayedColor.g),
                       tint(mix(_startColor.b, _endColor.b), _displayedColor.b),
                       tint(mix(_startOpacity, _endOpacity), _displayedOpacity));
    };
    tl = at(0.f, h);
    bl = at(0.f, 0.f);
    tr = at(w, h);
    br = at(w, 0.f);
}

}  // namespace engine
