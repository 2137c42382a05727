/*
 * Gives the framework mix-in a real engine node to work on: lifecycle calls are passed to both
 * bases, rectangles are derived from the content size, and image-variant calls are written down as
 * text instead of loading anything.
 */
#include "TestRZNode.h"

#include "engine/math/Mat4.h"

// The node is autoreleased, so a caller must add it to a parent or retain it to keep it.
TestRZNode* TestRZNode::create(const engine::Size& size, int type) {
    auto* node = new TestRZNode();
    node->init();
    node->setContentSize(size);
    node->_type = type;
    node->autorelease();
    return node;
}

void TestRZNode::onEnter() {
    doOnEnter();
    engine::Node::onEnter();
}

void TestRZNode::onExit() {
    doOnExit();
    engine::Node::onExit();
}

engine::Size TestRZNode::getContentScaleSize() {
    return engine::Size(getContentSize().width * getScaleX(), getContentSize().height * getScaleY());
}

engine::Rect TestRZNode::getContentRectInNode() {
    return engine::Rect(0.f, 0.f, getContentSize().width, getContentSize().height);
}

// Converts two opposite corners, which describes the node exactly only while it isn't rotated. A
// at world 200, 150 gives 200, 150, 100, 100.
engine::Rect TestRZNode::getContentRectInWorld() {
    engine::Vec2 a = convertToWorldSpace(engine::Vec2::ZERO);
    engine::Vec2 b = convertToWorldSpace(engine::Vec2(getContentSize().width, getContentSize().height));
    return engine::Rect(a.x, a.y, b.x - a.x, b.y - a.y);
}

RZBase* TestRZNode::clone(bool withEvents, bool withPlainNodes) {
    TestRZNode* copy = create(getContentSize(), _type);
    copyProperties(this, copy, withEvents);
    cloneSubNodes(this, copy, withEvents, withPlainNodes);
    return copy;
}

// Starting from a std::string is what lets the raw pointers be joined with +.
void TestRZNode::loadSpriteTextureAddSuffix(const char* suffix, const char* fileName, bool) {
    variantCalls.push_back(std::string("add ") + suffix + " " + fileName);
}

void TestRZNode::loadSpriteTextureRemoveSuffix(const char* suffix, bool) {
    variantCalls.push_back(std::string("remove ") + suffix);
}
