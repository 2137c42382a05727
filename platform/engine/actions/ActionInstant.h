#pragma once

#include "engine/actions/FiniteTimeAction.h"

namespace engine {

// An action of no length: its one step applies t = 1 and it is done.
class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant* clone() const override;
    ActionInstant* reverse() const override;

    bool isDone() const override;
    void step(float dt) override;

protected:
    ActionInstant() = default;
};

}  // namespace engine
