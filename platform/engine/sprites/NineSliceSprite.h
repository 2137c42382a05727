#pragma once

#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/node/Node.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/VertexTypes.h"

namespace engine {

class Sprite;
class Texture2D;

// A picture that grows without stretching its edges. The cap insets name the centre of the picture
// (origin from its top-left corner, in picture pixels); what lies outside it are the corners and
// edges. Sliced, the corners keep their size, the top and bottom edges stretch across, the left and
// right edges stretch up and down and the centre stretches both ways to fill the content size; when
// the content is smaller than two corners the corners shrink in proportion. Zero insets take the
// middle third of each side as the centre. Not sliced, the whole picture stretches over the content
// size.
//
// Drawn as up to nine quads in one command. Colour and opacity apply as to a sprite; the grey state
// draws through the grey program instead of the node's own.
class NineSliceSprite : public Node {
public:
    enum class State { NORMAL, GRAY };

    static NineSliceSprite* create();
    static NineSliceSprite* create(const std::string& file);
    static NineSliceSprite* create(const std::string& file, const Rect& rect);
    static NineSliceSprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    // Shows the sprite's picture (its texture and texture rectangle); the sprite is retained.
    static NineSliceSprite* createWithSprite(Sprite* sprite, const Rect& capInsets = Rect::ZERO);

    bool init() override;
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithFile(const std::string& file, const Rect& rect);
    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    // Replaces the picture; the content size becomes the new picture's size. False (the old
    // picture kept) for a null sprite.
    virtual bool initWithSprite(Sprite* sprite, const Rect& capInsets = Rect::ZERO);

    virtual void setScale9Enabled(bool enabled);
    virtual bool isScale9Enabled() const { return _scale9Enabled; }
    virtual void setCapInsets(const Rect& capInsets);
    virtual const Rect& getCapInsets() const { return _capInsets; }
    void setContentSize(const Size& size) override;
    // The picture's own size (untrimmed).
    virtual const Size& getOriginalSize() const { return _originalSize; }
    Sprite* getSprite() const { return _sprite; }

    virtual void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    virtual const BlendFunc& getBlendFunc() const { return _blendFunc; }

    virtual void setState(State state) { _state = state; }
    virtual State getState() const { return _state; }

    void setOpacityModifyRGB(bool value) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // The quads as they will be drawn (node space, strip order), for tests and subclasses.
    const std::vector<V3F_C4B_T2F_Quad>& getQuads() const { return _quads; }

    ~NineSliceSprite() override;

protected:
    NineSliceSprite();

    void updateColor() override;
    void updateQuads();

    Sprite* _sprite = nullptr;      // retained, never a child
    Texture2D* _texture = nullptr;  // the sprite's, retained with it
    Rect _rect;                     // the picture in the texture, texture pixels
    bool _rotated = false;
    Size _originalSize;
    Vec2 _offset;  // the trimmed picture's lower-left corner inside the original size

    bool _scale9Enabled = true;
    Rect _capInsets;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    State _state = State::NORMAL;

    std::vector<V3F_C4B_T2F_Quad> _quads;
    QuadCommand _command;
};

}  // namespace engine
