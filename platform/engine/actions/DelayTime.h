#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Waits its duration and changes nothing.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);

    // A plain delay copies itself. A subclass that brings no clone or reverse of its own gets the
    // assertion line and null: a copy made here would lose whatever the subclass adds.
    DelayTime* clone() const override;
    DelayTime* reverse() const override;

    void update(float t) override;

protected:
    DelayTime() = default;
};

}  // namespace engine
