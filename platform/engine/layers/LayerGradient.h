#pragma once

#include "engine/layers/LayerColor.h"

namespace engine {

// A colour layer shading from a start colour to an end colour along a vector. The start colour sits
// at the tail of the vector, the end colour at its head: with the default vector (0, -1) the top edge
// has the start colour and the bottom edge the end colour. Each corner takes the colour of its
// position along the vector, the two extreme corners exactly the start and end colours.
//
// Start and end each have their own opacity; the node's colour and opacity (white and 255 unless set,
// and whatever cascades from the parent) tint both. The layer is drawn as two triangles of
// premultiplied corner colours: with a slanted vector and two different opacities the shading
// follows the triangles rather than the vector exactly.
class LayerGradient : public LayerColor {
public:
    // Transparent black to transparent black over the design area.
    ENGINE_CREATE_FUNC(LayerGradient)
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& vector);

    bool init() override;
    // The plain colour layer's forms stay callable beside the gradient's own.
    using LayerColor::initWithColor;
    virtual bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector);
    bool initWithColor(const Color4B& start, const Color4B& end);

    void setStartColor(const Color3B& color);
    const Color3B& getStartColor() const { return _startColor; }
    void setEndColor(const Color3B& color);
    const Color3B& getEndColor() const { return _endColor; }
    void setStartOpacity(uint8_t opacity);
    uint8_t getStartOpacity() const { return _startOpacity; }
    void setEndOpacity(uint8_t opacity);
    uint8_t getEndOpacity() const { return _endOpacity; }
    // A zero vector draws as the default (0, -1).
    void setVector(const Vec2& vector);
    const Vec2& getVector() const { return _vector; }

protected:
    LayerGradient();

    void cornerColors(Color4B& tl, Color4B& bl, Color4B& tr, Color4B& br) const override;

    Color3B _startColor = Color3B::BLACK;
    Color3B _endColor = Color3B::BLACK;
    uint8_t _startOpacity = 0;
    uint8_t _endOpacity = 0;
    Vec2 _vector{0.f, -1.f};
};

}  // namespace engine
