#include "framework/layout/RZJsonAnimation.h"

#include "engine/actions/Action.h"

RZJsonAnimation::~RZJsonAnimation() {
    for (engine::Action* action : actions) action->release();
}

void RZJsonAnimation::add(engine::Node* node, engine::Action* action) {
    action->retain();
    nodes.push_back(node);
    actions.push_back(action);
}
