#include "timeline/TextureFrame.h"

#include "engine/director/Director.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"

namespace timeline {

void TextureFrame::setNode(engine::Node* node) {
    Frame::setNode(node);
    _sprite = dynamic_cast<engine::Sprite*>(node);
}

void TextureFrame::onEnter(Frame*, int) {
    if (!_sprite || _textureName.empty()) return;
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    engine::SpriteFrame* frame = frames->getSpriteFrameByName(_textureName);
    // A picture packed into a sheet whose frames are not read yet.
    if (!frame) frame = frames->getPictureFrame(_textureName);
    if (frame) {
        _sprite->setSpriteFrame(frame);
        return;
    }
    // The cache logs a file it cannot load; the sprite then keeps its picture.
    engine::Texture2D* texture = engine::Director::getInstance()->getTextureCache()->addImage(_textureName);
    if (!texture) return;
    _sprite->setTexture(texture);
    // Pictures of one timeline need not share a size; the old rectangle would crop or stretch.
    _sprite->setTextureRect(engine::Rect(engine::Vec2::ZERO, texture->getContentSize()));
}

Frame* TextureFrame::clone() {
    TextureFrame* copy = TextureFrame::create();
    if (!copy) return nullptr;
    copy->copyFrameProperties(*this);
    copy->_textureName = _textureName;
    return copy;
}

}  // namespace timeline
