#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/node/Node.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/QuadPieces.h"
#include "engine/renderer/VertexTypes.h"

namespace engine {

class SpriteFrame;
class Texture2D;

// A textured quad. Texture rectangles are in texture pixels with (0, 0) at the image's top-left.
// The blend function follows the texture: (ONE, ONE_MINUS_SRC_ALPHA) with colours scaled by
// opacity for premultiplied textures, (SRC_ALPHA, ONE_MINUS_SRC_ALPHA) otherwise. setContentSize
// stretches the quad over the new size. Drawing queues one quad command; the quad (node space,
// strip order) is readable for code that draws it with its own GL calls.
class Sprite : public Node {
public:
    static Sprite* create();
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);

    ~Sprite() override;

    bool init() override;
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);

    // Keeps the texture rectangle; a null texture draws nothing (or white with a rectangle set).
    virtual void setTexture(Texture2D* texture);
    virtual void setTexture(const std::string& filename);
    virtual Texture2D* getTexture() const { return _texture; }

    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }
    const Vec2& getOffsetPosition() const { return _offsetPosition; }

    virtual void setSpriteFrame(SpriteFrame* frame);
    virtual void setSpriteFrame(const std::string& name);
    // A new frame describing what is shown now.
    virtual SpriteFrame* getSpriteFrame() const;

    virtual void setFlippedX(bool flipped);
    virtual void setFlippedY(bool flipped);
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }

    virtual void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    virtual const BlendFunc& getBlendFunc() const { return _blendFunc; }

    const V3F_C4B_T2F_Quad& getQuad() const { return _quad; }

    void setContentSize(const Size& size) override;
    void setOpacityModifyRGB(bool value) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    Sprite();
    void updateColor() override;
    void updateBlendFunc();
    void setTextureCoords(const Rect& rect);
    void setVertexRect(const Rect& rect);
    void updateVertices();

    Texture2D* _texture = nullptr;  // retained
    Rect _rect;
    bool _rectRotated = false;
    Vec2 _unflippedOffsetPositionFromCenter;
    Vec2 _offsetPosition;
    Size _untrimmedSize;  // the size the quad stretches from
    // The sprite shows a frame whose own texels (and the margin filtering reads) are all opaque,
    // on a texture that as a whole is not.
    bool _frameOpaque = false;
    // The frame came from a packed picture looked up by its file name (setTexture by name then
    // resets the rectangle when the next picture is loose).
    bool _showsPackedPicture = false;
    bool _flippedX = false;
    bool _flippedY = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    // The blend keeps what is below where a texel is empty and the program draws colour times
    // texel: parts of the quad over empty texels may be left out.
    bool leavesEmptyTexelsOut() const;
    const V3F_C4B_T2F_Quad* quadToDraw(const Texture2D* texture);
    // Queues the quad as QuadPieces (opaque pieces first in the queue, then the partial ones) when
    // that is sound and worth it; false leaves the drawing to the whole quad.
    bool drawInPieces(Renderer* renderer, const Texture2D* texture, const Mat4& transform);

    V3F_C4B_T2F_Quad _quad;
    V3F_C4B_T2F_Quad _cutQuad;  // _quad cut to the texture's content box, what draw queues
    QuadCommand _quadCommand;
    // Made for the first large translucent picture the sprite draws, then kept with its storage.
    struct Pieces {
        QuadPieces pieces;
        std::vector<V3F_C4B_T2F_Quad> opaque, partial;
    };
    std::unique_ptr<Pieces> _pieces;
};

}  // namespace engine
