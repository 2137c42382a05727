#pragma once

#include "engine/math/Color.h"
#include "engine/node/Layer.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/VertexTypes.h"

namespace engine {

// A rectangle of one colour over its content size, drawn with the position-colour program. Like
// every layer it is positioned by its lower-left corner until the anchor is no longer ignored.
//
// The colour and opacity are the node's own (setColor, setOpacity) and cascade like any node's. With
// a blend whose source factor is GL_ONE (the default, premultiplied) the vertex colours are
// premultiplied by their alpha, so the picture is the same under either kind of blend.
class LayerColor : public Layer {
public:
    // Transparent black over the design area.
    ENGINE_CREATE_FUNC(LayerColor)
    // Over the design area.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    virtual bool initWithColor(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color);

    void setContentSize(const Size& size) override;

    virtual void setBlendFunc(const BlendFunc& blendFunc);
    virtual const BlendFunc& getBlendFunc() const { return _blendFunc; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // The four corners as they will be drawn (node space), for tests and subclasses.
    const V3F_C4B_T2F_Quad& getQuad() const { return _quad; }

protected:
    LayerColor();

    void updateColor() override;
    // Corner colours before premultiplying; a gradient gives each its own.
    virtual void cornerColors(Color4B& tl, Color4B& bl, Color4B& tr, Color4B& br) const;
    Color4B finish(const Color4B& straight) const;
    void updatePositions();

    V3F_C4B_T2F_Quad _quad;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    QuadCommand _command;
};

}  // namespace engine
