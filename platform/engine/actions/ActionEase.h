#pragma once

#include "engine/actions/ActionInterval.h"

namespace engine {

// Runs an inner action over the same duration with its progress bent by a curve. The ease
// classes are EaseCurveAction, EaseRateAction and EaseElasticAction.
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;

    ActionEase* clone() const override;
    ActionEase* reverse() const override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    ActionInterval* getInnerAction() const { return _inner; }

protected:
    ActionEase() = default;
    bool initWithAction(ActionInterval* action);

    ActionInterval* _inner = nullptr;
};

}  // namespace engine
