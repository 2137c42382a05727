#pragma once

#include "engine/actions/ActionInstant.h"

// Stops a playing sound effect from inside an action sequence.
class RZActionStopEffect : public engine::ActionInstant {
public:
    static RZActionStopEffect* create(unsigned soundId);

    RZActionStopEffect* clone() const override;
    RZActionStopEffect* reverse() const override;
    void update(float t) override;

protected:
    explicit RZActionStopEffect(unsigned soundId) : _soundId(soundId) {}

private:
    unsigned _soundId;
};
