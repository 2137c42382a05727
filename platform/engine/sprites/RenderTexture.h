#pragma once

#include "engine/math/Mat4.h"
#include "engine/node/Node.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/textures/Texture2D.h"

namespace engine {

class Image;
class Sprite;

// A texture to draw into, shown by a sprite of its own.
//
// Between begin and end, whatever is drawn lands in the texture: the projection maps points (0..w,
// 0..h) onto it and the model-view starts from identity (unless setKeepMatrix), so visit() of a node
// draws it at its own coordinates. In queue mode (the default) the framebuffer switch, clears and
// the switch back are commands in the renderer's queue, so they happen when the renderer runs;
// with queue mode off they happen at once and nothing is queued: what is drawn in between must
// reach GL directly.
//
// Orientation: the texture holds the picture bottom row first, as GL does. The render texture's own
// sprite is flipped so that it shows upright; a plain sprite on the same texture shows it upside
// down (scale y -1 puts it upright). Images from readImage go back unchanged through
// replaceWithImage.
//
// The node has content size (w, h) and anchor (0.5, 0.5); it draws its sprite, not its children.
class RenderTexture : public Node {
public:
    static constexpr unsigned DEPTH24_STENCIL8 = 0x88F0;  // GL_DEPTH24_STENCIL8_OES
    enum ClearFlags : unsigned { CLEAR_COLOR = 0x4000, CLEAR_DEPTH = 0x0100, CLEAR_STENCIL = 0x0400 };

    static RenderTexture* create(int width, int height,
                                 Texture2D::PixelFormat format = Texture2D::PixelFormat::RGBA8888,
                                 unsigned depthStencilFormat = 0);
    virtual bool initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format,
                                        unsigned depthStencilFormat);
    ~RenderTexture() override;

    virtual void begin();
    virtual void beginWithClear(float r, float g, float b, float a);
    virtual void beginWithClear(float r, float g, float b, float a, float depth);
    virtual void beginWithClear(float r, float g, float b, float a, float depth, int stencil);
    virtual void beginWithClear(float r, float g, float b, float a, float depth, int stencil, unsigned flags);
    virtual void end();
    // Begin, clear to the colour, end.
    void clear(float r, float g, float b, float a);
    void clearDepth(float depth);
    void clearStencil(int stencil);

    void setKeepMatrix(bool keepMatrix) { _keepMatrix = keepMatrix; }
    void setQueueRenderMode(bool queue) { _queueRenderMode = queue; }
    bool isQueueRenderMode() const { return _queueRenderMode; }

    // Reads the framebuffer now into a new RGBA image owned by the caller (one reference, not
    // autoreleased): top row first when `flipImage`, else bottom row first. It does not run the
    // renderer's queue: render first.
    Image* newImage(bool flipImage = true);
    // Reads the lower-left (image width x image height) pixels, bottom row first, into the image's
    // own buffer, which must hold them as RGBA8888. Nothing is allocated.
    void readImage(Image* image);

    // Makes the framebuffer again around the texture's current GL name (after its name changed).
    void rz_renderTextureChanged();
    // New pixels for the texture from an image of its size, then a framebuffer around them.
    void replaceWithImage(Image* image);

    Sprite* getSprite() const { return _sprite; }
    void setSprite(Sprite* sprite);
    Texture2D* getTexture() const { return _texture; }
    unsigned getFramebuffer() const { return _fbo; }

    using Node::visit;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    // The texture draws its sprite itself, outside the node tree: the sprite enters and leaves the
    // stage with the texture, so actions run on it (a fade of the drawn picture) play.
    void onEnter() override;
    void onExit() override;

protected:
    RenderTexture();

    struct BeginState {
        Mat4 projection;
        Mat4 modelView;
    };
    void onBegin(const BeginState& state);
    void onEnd();
    void onClear(float r, float g, float b, float a, float depth, int stencil, unsigned flags);
    void bindOwnFramebuffer();
    void qcomClear();

    Texture2D* _texture = nullptr;      // retained
    Texture2D* _textureCopy = nullptr;  // only where the GL extensions name GL_QCOM
    Sprite* _sprite = nullptr;          // retained
    unsigned _fbo = 0;
    unsigned _depthStencil = 0;
    int _oldFbo = 0;
    bool _keepMatrix = false;
    bool _queueRenderMode = true;
    int _beginDepth = 0;
    int _width = 0;
    int _height = 0;
    GroupCommand _groupCommand;
    CustomCommand _command;
};

}  // namespace engine
