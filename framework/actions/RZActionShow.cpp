/*
 * Shows one given node when update runs; clone and reverse build new actions on that same node,
 * each with its own hold on it.
 */
#include "framework/actions/RZActionShow.h"

#include "engine/node/Node.h"

RZActionShow::RZActionShow(engine::Node* node) : _node(node) {
    if (_node) _node->retain();
}

RZActionShow::~RZActionShow() {
    if (_node) _node->release();
}

RZActionShow* RZActionShow::create(engine::Node* node) {
    auto* action = new RZActionShow(node);
    action->autorelease();
    return action;
}

RZActionShow* RZActionShow::clone() const {
    return create(_node);
}

// Showing is not undone by playing backwards.
RZActionShow* RZActionShow::reverse() const {
    return create(_node);
}

void RZActionShow::update(float) {
    // Without a node the action does nothing.
    if (_node) _node->setVisible(true);
}
