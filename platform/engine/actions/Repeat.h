#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Runs an action `times` times in a row, restarting it on the target each time. An action of no
// length runs all its times in one step.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);

    ~Repeat() override;

    Repeat* clone() const override;
    Repeat* reverse() const override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    FiniteTimeAction* getInnerAction() const { return _inner; }
    unsigned int getTimes() const { return _times; }

protected:
    Repeat() = default;

    FiniteTimeAction* _inner = nullptr;
    unsigned int _times = 0;
    unsigned int _cycle = 0;
    bool _innerRunning = false;
};

}  // namespace engine
