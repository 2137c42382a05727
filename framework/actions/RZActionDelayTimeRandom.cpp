/*
 * Waits for a length of time drawn at random from a fixed range. Both create and startWithTarget
 * call drawDuration and pass the result to setDuration, so a repeated action waits anew.
 */
#include "framework/actions/RZActionDelayTimeRandom.h"

#include "framework/utils/RZUtils.h"

RZActionDelayTimeRandom* RZActionDelayTimeRandom::create(float minSeconds, float maxSeconds) {
    auto* action = new RZActionDelayTimeRandom(minSeconds, maxSeconds);
    action->setDuration(action->drawDuration());
    action->autorelease();
    return action;
}

float RZActionDelayTimeRandom::drawDuration() const {
    // A reversed range would ask the generator for a negative count.
    const int steps = static_cast<int>((_maxSeconds - _minSeconds) * 10000.f);
    // From 1 to 3 seconds there are 20000 steps, and a draw of 5000 gives 1.5 seconds.
    const int drawn = steps > 0 ? RZUtils::randomInt(steps) : 0;
    return _minSeconds + static_cast<float>(drawn) / 10000.f;
}

RZActionDelayTimeRandom* RZActionDelayTimeRandom::clone() const {
    return create(_minSeconds, _maxSeconds);
}

// Waiting backwards is waiting.
RZActionDelayTimeRandom* RZActionDelayTimeRandom::reverse() const {
    return create(_minSeconds, _maxSeconds);
}

void RZActionDelayTimeRandom::startWithTarget(engine::Node* target) {
    // Set before the base call, so that the base starts with the new length.
    setDuration(drawDuration());
    engine::DelayTime::startWithTarget(target);
}
