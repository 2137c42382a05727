#pragma once

#include "engine/actions/DelayTime.h"

// A delay of a random length from minSeconds up to (not including) maxSeconds, in steps of
// 0.0001 s, drawn when made and again every time it starts. With maxSeconds not above minSeconds it
// waits minSeconds.
class RZActionDelayTimeRandom : public engine::DelayTime {
public:
    static RZActionDelayTimeRandom* create(float minSeconds, float maxSeconds);

    RZActionDelayTimeRandom* clone() const override;
    RZActionDelayTimeRandom* reverse() const override;
    void startWithTarget(engine::Node* target) override;

protected:
    RZActionDelayTimeRandom(float minSeconds, float maxSeconds)
        : _minSeconds(minSeconds), _maxSeconds(maxSeconds) {}

private:
    float drawDuration() const;

    float _minSeconds;
    float _maxSeconds;
};
