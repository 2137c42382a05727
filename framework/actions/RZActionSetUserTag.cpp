/*
 * Writes a stored number to the action's target when update runs; reverse carries the same number,
 * so playing backwards sets it again and does not restore an earlier one.
 */
#include "framework/actions/RZActionSetUserTag.h"

#include "engine/node/Node.h"
#include "framework/base/RZBase.h"

RZActionSetUserTag* RZActionSetUserTag::create(float tag) {
    auto* action = new RZActionSetUserTag(tag);
    action->autorelease();
    return action;
}

RZActionSetUserTag* RZActionSetUserTag::clone() const {
    return create(_userTag);
}

RZActionSetUserTag* RZActionSetUserTag::reverse() const {
    return create(_userTag);
}

void RZActionSetUserTag::update(float) {
    if (RZBase* base = RZBase::convertToRZBase(_target)) base->setUserTag(_userTag);
}
