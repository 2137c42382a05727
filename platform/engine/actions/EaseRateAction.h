#pragma once

#include "engine/actions/ActionEase.h"
#include "engine/actions/TweenFunction.h"

namespace engine {

enum class RateCurve { In, Out, InOut };

// A power ease: in t^rate, out t^(1/rate), in-out t^rate on each half.
template <RateCurve Curve>
class EaseRateAction : public ActionEase {
public:
    static EaseRateAction* create(ActionInterval* action, float rate) {
        auto* ease = new EaseRateAction();
        if (!ease->initWithAction(action)) {
            delete ease;
            return nullptr;
        }
        ease->_rate = rate;
        ease->autorelease();
        return ease;
    }

    float getRate() const { return _rate; }
    void setRate(float rate) { _rate = rate; }

    EaseRateAction* clone() const override {
        ActionInterval* copy = _inner->clone();
        return copy ? create(copy, _rate) : nullptr;
    }

    // In and out swap, keeping the rate. The power curves are not exact time mirrors of each
    // other, so the reverse retraces the path with a slightly different timing; in-out is exact.
    ActionEase* reverse() const override {
        constexpr RateCurve back = Curve == RateCurve::In    ? RateCurve::Out
                                   : Curve == RateCurve::Out ? RateCurve::In
                                                             : RateCurve::InOut;
        ActionInterval* inner = _inner->reverse();
        return inner ? EaseRateAction<back>::create(inner, _rate) : nullptr;
    }

    void update(float t) override {
        switch (Curve) {
            case RateCurve::In:
                _inner->update(tweenfunc::easeIn(t, _rate));
                break;
            case RateCurve::Out:
                _inner->update(tweenfunc::easeOut(t, _rate));
                break;
            case RateCurve::InOut:
                _inner->update(tweenfunc::easeInOut(t, _rate));
                break;
        }
    }

protected:
    EaseRateAction() = default;

    float _rate = 1.f;
};

using EaseIn = EaseRateAction<RateCurve::In>;
using EaseOut = EaseRateAction<RateCurve::Out>;
using EaseInOut = EaseRateAction<RateCurve::InOut>;

}  // namespace engine
