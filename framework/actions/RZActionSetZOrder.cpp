/*
 * Gives the action's target a stored z-order when update runs; reverse carries the same value, so
 * the earlier order does not come back.
 */
#include "framework/actions/RZActionSetZOrder.h"

#include "engine/node/Node.h"

RZActionSetZOrder* RZActionSetZOrder::create(int zOrder) {
    auto* action = new RZActionSetZOrder(zOrder);
    action->autorelease();
    return action;
}

RZActionSetZOrder* RZActionSetZOrder::clone() const {
    return create(_zOrder);
}

RZActionSetZOrder* RZActionSetZOrder::reverse() const {
    return create(_zOrder);
}

void RZActionSetZOrder::update(float) {
    if (_target) _target->setLocalZOrder(_zOrder);
}
