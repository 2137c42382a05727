#include "framework/base/RZActionSetEnabled.h"

#include "engine/node/Node.h"
#include "framework/base/RZBase.h"

RZActionSetEnabled* RZActionSetEnabled::create(bool enabled, bool recursive) {
    auto* action = new RZActionSetEnabled(enabled, recursive);
    action->autorelease();
    return action;
}

RZActionSetEnabled* RZActionSetEnabled::clone() const {
    return create(_enabled, _recursive);
}

// Switching is not undone by playing backwards: the reverse sets the same state.
RZActionSetEnabled* RZActionSetEnabled::reverse() const {
    return create(_enabled, _recursive);
}

void RZActionSetEnabled::update(float) {
    if (RZBase* base = RZBase::convertToRZBase(_target)) base->setEnabled(_enabled, _recursive);
}
