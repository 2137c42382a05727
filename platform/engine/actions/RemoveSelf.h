#pragma once

#include "engine/actions/ActionInstant.h"

namespace engine {

// Removes the target from its parent, with cleanup unless asked otherwise. Cleanup stops the
// target's actions, this one and any that would follow it in a sequence included.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);

    RemoveSelf* clone() const override;

    void update(float t) override;

protected:
    RemoveSelf() = default;

    bool _cleanup = true;
};

}  // namespace engine
