#pragma once

#include "engine/actions/ActionInstant.h"

// Switches a framework node's touch handling from inside an action sequence. A target that is not
// a framework node is left alone.
class RZActionSetEnabled : public engine::ActionInstant {
public:
    static RZActionSetEnabled* create(bool enabled, bool recursive);

    // Copies, so sequences holding one can be cloned and reversed like any other.
    RZActionSetEnabled* clone() const override;
    RZActionSetEnabled* reverse() const override;

    void update(float t) override;

protected:
    RZActionSetEnabled(bool enabled, bool recursive) : _enabled(enabled), _recursive(recursive) {}

private:
    bool _enabled;
    bool _recursive;
};
