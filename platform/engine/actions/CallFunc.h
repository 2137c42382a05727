#pragma once

#include <functional>

#include "engine/actions/ActionInstant.h"

namespace engine {

// Calls a function once when it runs. An empty function is allowed and does nothing.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& function);

    CallFunc* clone() const override;
    // A call has no direction: the reverse calls the same function.
    CallFunc* reverse() const override;

    void update(float t) override;

protected:
    CallFunc() = default;

    std::function<void()> _function;
};

}  // namespace engine
