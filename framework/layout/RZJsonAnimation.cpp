/*
 * Keeps a node and its action at the same index of two lists, with one reference on each until the
 * record is destroyed.
 */
#include "framework/layout/RZJsonAnimation.h"

#include "engine/actions/Action.h"
#include "engine/node/Node.h"

RZJsonAnimation::~RZJsonAnimation() {
    for (engine::Action* action : actions) action->release();
    for (engine::Node* node : nodes) node->release();
}

void RZJsonAnimation::add(engine::Node* node, engine::Action* action) {
    action->retain();
    node->retain();
    nodes.push_back(node);
    actions.push_back(action);
}
