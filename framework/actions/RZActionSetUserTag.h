#pragma once

#include "engine/actions/ActionInstant.h"

// Sets the user tag of a framework target from inside an action sequence; other targets are left
// alone.
class RZActionSetUserTag : public engine::ActionInstant {
public:
    static RZActionSetUserTag* create(float tag);

    RZActionSetUserTag* clone() const override;
    RZActionSetUserTag* reverse() const override;
    void update(float t) override;

protected:
    explicit RZActionSetUserTag(float tag) : _userTag(tag) {}

private:
    float _userTag;
};
