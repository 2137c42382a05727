/*
 * Builds the frame objects that tie a texture rectangle to its packing data. A frame starts with
 * either a texture, which it retains, or a file name, which getTexture turns into a retained
 * texture when first asked. The factories and clone return autoreleased frames, so a caller that
 * keeps one must retain it.
 */
#include "engine/sprites/SpriteFrame.h"

#include "engine/director/Director.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"

namespace engine {

// The short form describes an untrimmed picture: no offset, and an original size equal to the
// rectangle's.
SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
    return create(filename, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect, bool rotated,
                                 const Vec2& offset, const Size& originalSize) {
    auto* frame = new SpriteFrame();
    frame->_textureFilename = filename;
    frame->_rect = rect;
    frame->_rotated = rotated;
    frame->_offset = offset;
    frame->_originalSize = originalSize;
    frame->autorelease();
    return frame;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createWithTexture(texture, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                            const Vec2& offset, const Size& originalSize) {
    auto* frame = new SpriteFrame();
    setRetained(frame->_texture, texture);
    frame->_rect = rect;
    frame->_rotated = rotated;
    frame->_offset = offset;
    frame->_originalSize = originalSize;
    frame->autorelease();
    return frame;
}

SpriteFrame::~SpriteFrame() {
    releaseAndNull(_texture);
}

// A failed load leaves _texture null, so the next call tries the file again.
Texture2D* SpriteFrame::getTexture() {
    if (!_texture && !_textureFilename.empty())
        setRetained(_texture, Director::getInstance()->getTextureCache()->addImage(_textureFilename));
    return _texture;
}

// After a null, a frame that has a file name loads it again on the next getTexture.
void SpriteFrame::setTexture(Texture2D* texture) {
    setRetained(_texture, texture);
}

// The copy shares the texture; if none is loaded yet, the copied file name lets it load its own.
SpriteFrame* SpriteFrame::clone() const {
    auto* copy = new SpriteFrame();
    setRetained(copy->_texture, _texture);
    copy->_textureFilename = _textureFilename;
    copy->_rect = _rect;
    copy->_rotated = _rotated;
    copy->_offset = _offset;
    copy->_originalSize = _originalSize;
    copy->autorelease();
    return copy;
}

}  // namespace engine
