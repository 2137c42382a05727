#pragma once

#include "engine/actions/ActionInstant.h"

// Sets the target's local z-order from inside an action sequence.
class RZActionSetZOrder : public engine::ActionInstant {
public:
    static RZActionSetZOrder* create(int zOrder);

    RZActionSetZOrder* clone() const override;
    RZActionSetZOrder* reverse() const override;
    void update(float t) override;

protected:
    explicit RZActionSetZOrder(int zOrder) : _zOrder(zOrder) {}

private:
    int _zOrder;
};
