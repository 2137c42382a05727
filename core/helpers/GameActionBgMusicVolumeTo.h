#pragma once

#include "engine/actions/ActionInterval.h"

// Moves the background music's volume from where it is when the action starts to a target.
class GameActionBgMusicVolumeTo : public engine::ActionInterval {
public:
    static GameActionBgMusicVolumeTo* create(float duration, float target);

    GameActionBgMusicVolumeTo* clone() const override;
    void startWithTarget(engine::Node* target) override;
    void update(float t) override;

protected:
    GameActionBgMusicVolumeTo() = default;

    float _target = 0.f;
    float _start = 0.f;
};
