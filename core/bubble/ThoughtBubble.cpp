#include "core/bubble/ThoughtBubble.h"

#include <new>

ThoughtBubble* ThoughtBubble::create() {
    ThoughtBubble* bubble = new (std::nothrow) ThoughtBubble();
    if (bubble && bubble->init()) {
        bubble->autorelease();
        return bubble;
    }
    delete bubble;
    return nullptr;
}

ThoughtBubble::~ThoughtBubble() {
    _onClick = nullptr;
}

bool ThoughtBubble::init() {
    if (!RZLayer::init()) return false;
    setAnchorPoint(engine::Vec2(0.f, 0.f));
    setContentSize(engine::Size(0.f, 0.f));
    setVisible(false);
    return true;
}
