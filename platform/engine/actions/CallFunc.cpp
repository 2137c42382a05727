#include "engine/actions/CallFunc.h"

namespace engine {

CallFunc* CallFunc::create(const std::function<void()>& function) {
    auto* action = new CallFunc();
    action->_function = function;
    action->autorelease();
    return action;
}

CallFunc* CallFunc::clone() const {
    return create(_function);
}
CallFunc* CallFunc::reverse() const {
    return create(_function);
}

void CallFunc::update(float) {
    if (!_function) return;
    // The function may stop this action and drop the last reference to it; the function object
    // lives inside the action, so keep the action alive until the call returns.
    retain();
    _function();
    release();
}

}  // namespace engine
