/*
 * Hides one given node when update runs; clone and reverse build new actions on that same node,
 * each with its own hold on it.
 */
#include "framework/actions/RZActionHide.h"

#include "engine/node/Node.h"

RZActionHide::RZActionHide(engine::Node* node) : _node(node) {
    if (_node) _node->retain();
}

RZActionHide::~RZActionHide() {
    if (_node) _node->release();
}

RZActionHide* RZActionHide::create(engine::Node* node) {
    auto* action = new RZActionHide(node);
    action->autorelease();
    return action;
}

RZActionHide* RZActionHide::clone() const {
    return create(_node);
}

// Hiding is not undone by playing backwards.
RZActionHide* RZActionHide::reverse() const {
    return create(_node);
}

void RZActionHide::update(float) {
    // Without a node the action does nothing.
    if (_node) _node->setVisible(false);
}
