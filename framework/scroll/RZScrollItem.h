#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {
class Node;
}
class RZBase;

// One entry of a scroll list: a framework node and the room it takes along the list (before the
// list's own scale). The item does not hold its node; the list's children do.
class RZScrollItem : public engine::Ref {
public:
    // Autoreleased.
    static RZScrollItem* create(RZBase* content, float width, float height);
    // One sprite per image file, tagged with its index, placed at (x, y) and scaled; each item is
    // as large as its sprite drawn. Files that cannot be loaded are left out, with a log line.
    // Items and sprites are autoreleased: add the sprites to a list before the frame ends.
    static std::vector<RZScrollItem*> create(const std::vector<std::string>& files, float x, float y,
                                             float scale);

    RZBase* getContentBase() const { return _content; }
    engine::Node* getContentNode() const;
    float getWidth() const { return _width; }
    float getHeight() const { return _height; }
    void setWidth(float width) { _width = width; }
    void setHeight(float height) { _height = height; }

private:
    RZScrollItem(RZBase* content, float width, float height)
        : _content(content), _width(width), _height(height) {}

    RZBase* _content = nullptr;
    float _width = 0.f;
    float _height = 0.f;
};
