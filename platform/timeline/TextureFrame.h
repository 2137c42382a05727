#pragma once

#include <string>

#include "timeline/Frame.h"

namespace engine {
class Sprite;
}

namespace timeline {

// Changes a sprite's picture when entered. The name is looked up as a sprite frame first (sheet
// pictures), then loaded as an image file by its full path; the sprite then shows the whole image.
// Nodes that are not sprites are left alone.
class TextureFrame : public Frame {
public:
    ENGINE_CREATE_FUNC(TextureFrame)

    void setTextureName(const std::string& name) { _textureName = name; }
    const std::string& getTextureName() const { return _textureName; }

    void setNode(engine::Node* node) override;
    void onEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

protected:
    TextureFrame() = default;

    std::string _textureName;
    engine::Sprite* _sprite = nullptr;  // the bound node, when it is a sprite
};

}  // namespace timeline
