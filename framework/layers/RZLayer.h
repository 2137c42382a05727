#pragma once

#include "engine/math/Geometry.h"
#include "engine/node/Layer.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/RenderState.h"
#include "framework/base/RZBase.h"

// The framework's layer: an engine layer that takes touches and keeps saved state through RZBase,
// with an optional scissor clip and a protected node.
//
// Clipping: while the clip is on, everything the layer's subtree draws is cut to the clip area.
// Clipping layers nest: an inner one clips to the overlap of both boxes (to nothing when they do
// not overlap), and the outer box is back in force after the inner subtree. The clip keeps working
// while the screen is captured into a picture, using the box of the last normal draw.
//
// The protected node is drawn with the layer between its children of negative z-order and the
// rest, follows the layer's opacity and colour and goes on and off stage with it, but is not one of
// its children, so child walks (layouts, name searches, content rectangles) never see it.
class RZLayer : public engine::Layer, public RZBase {
public:
    ENGINE_CREATE_FUNC(RZLayer)

    ~RZLayer() override;

    int getRZInstanceType() const override { return kTypeLayer; }

    // Clip on, with the area in the parent's space (inParent) or the layer's own.
    void setClipArea(const engine::Rect& area, bool inParent);
    void setClipEnabled(bool enabled) { _clipEnabled = enabled; }
    bool isClipAreaEnabled() const { return _clipEnabled; }
    const engine::Rect& getClipArea() const { return _clipArea; }
    bool isClipAreaInParent() const { return _clipAreaInParent; }
    // The box last given to the scissor test, in frame-buffer pixels.
    const engine::Rect& getScissorBox() const { return _scissorBox; }

    // Made on first use; retained by the layer until it dies.
    engine::Node* getProtectedNode();
    bool hasProtectedNode() const { return _protectedNode != nullptr; }

    // ---- Engine node
    bool init() override;
    void onEnter() override;
    void onExit() override;
    using engine::Layer::visit;
    void visit(engine::Renderer* renderer, const engine::Mat4& parentTransform,
               uint32_t parentFlags) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const engine::Color3B& parentColor) override;

    // ---- Framework node
    // A subclass seeds the content rectangle here (world space); untouched values leave it to the
    // framework children.
    virtual void initContentRectInWorldEdge(float* minX, float* minY, float* maxX, float* maxY);
    // Shows the layer and loads the pictures of its framework children.
    void loadSpriteTexture(bool asynchronous) override;
    // Hides the layer and drops the pictures of its framework children.
    void unloadSpriteTexture() override;
    engine::Size getContentScaleSize() override;
    // The union of the framework children's rectangles (and the seed); the layer's own rectangle
    // when that is empty.
    engine::Rect getContentRectInWorld() override;
    engine::Rect getContentRectInNode() override;
    virtual engine::Rect getSelfRectInWorld();
    virtual engine::Rect getSelfRectInNode();
    // A plain RZLayer with this layer's size, settings and cloned children; the clip settings are
    // not copied.
    RZBase* clone(bool withEvents, bool withPlainNodes) override;
    void loadSpriteTextureAddSuffix(const char* suffix, const char* fileName, bool asynchronous) override;
    void loadSpriteTextureRemoveSuffix(const char* suffix, bool asynchronous) override;

protected:
    RZLayer();

    void disableCascadeOpacity() override;
    void disableCascadeColor() override;

private:
    void onScissorStart();
    void onScissorEnd();

    bool _clipEnabled = false;
    engine::Rect _clipArea;
    bool _clipAreaInParent = false;
    engine::Rect _scissorBox;
    bool _previousScissorOn = false;
    engine::Rect _previousScissorBox;
    engine::RenderState::PixelBox _previousScissorPixels;
    // The viewport in force when the clip began, put back when it ends.
    engine::RenderState::PixelBox _previousViewport;
    engine::CustomCommand _beforeVisitCommand;
    engine::CustomCommand _afterVisitCommand;
    engine::Node* _protectedNode = nullptr;
};
