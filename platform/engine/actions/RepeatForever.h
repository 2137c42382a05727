#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Runs an action again and again; never done. A cycle that ends during a step is followed at once
// by the start of the next one, with the time left over from the step, so cycles do not drift.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);

    ~RepeatForever() override;

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;

    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override;

    ActionInterval* getInnerAction() const { return _inner; }

protected:
    RepeatForever() = default;

    ActionInterval* _inner = nullptr;
};

}  // namespace engine
