/*
 * Pairs a framework node with the room it takes in a scroll list, for one given node or for a
 * batch of sprites made from image files.
 */
#include "framework/scroll/RZScrollItem.h"

#include "engine/base/Log.h"
#include "engine/node/Node.h"
#include "framework/base/RZBase.h"
#include "framework/sprites/RZSprite.h"

RZScrollItem* RZScrollItem::create(RZBase* content, float width, float height) {
    auto* item = new RZScrollItem(content, width, height);
    item->autorelease();
    return item;
}

std::vector<RZScrollItem*> RZScrollItem::create(const std::vector<std::string>& files, float x, float y,
                                                float scale) {
    std::vector<RZScrollItem*> items;
    for (size_t i = 0; i < files.size(); ++i) {
        RZSprite* sprite = RZSprite::create(files[i], false);
        if (!sprite) {
            engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "RZScrollItem::create",
                             files[i].c_str());
            continue;
        }
        // The tag is the index in the file list, not in the result: if file 1 of three fails, two
        // items come back, tagged 0 and 2.
        sprite->setTag(static_cast<int>(i));
        sprite->setPosition(x, y);
        sprite->setScale(scale);
        const engine::Size size = sprite->getContentSize();
        // The content size leaves out the sprite's own scale: 100 points at scale 0.5 make an item
        // 50 wide.
        items.push_back(create(sprite, size.width * scale, size.height * scale));
    }
    return items;
}

engine::Node* RZScrollItem::getContentNode() const {
    return _content ? _content->nodeInstance() : nullptr;
}
