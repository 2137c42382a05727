/*
 * Eases an inner action along an elastic curve whose direction is fixed by the template and whose
 * period is stored per object. update reads that period each time, while clone and reverse hand it
 * to the new ease along with the copied or reversed inner action. If the inner action yields null,
 * so do they.
 */
#pragma once

#include "engine/actions/ActionEase.h"
#include "engine/actions/TweenFunction.h"

namespace engine {

enum class ElasticCurve { In, Out, InOut };

// A spring ease with a period (in units of the duration) of 0.3 unless given.
template <ElasticCurve Curve>
class EaseElasticAction : public ActionEase {
public:
    static EaseElasticAction* create(ActionInterval* action, float period = tweenfunc::kElasticPeriod) {
        auto* ease = new EaseElasticAction();
        // A refused action means the ease is deleted here, before the autorelease pool holds it.
        if (!ease->initWithAction(action)) {
            delete ease;
            return nullptr;
        }
        ease->_period = period;
        ease->autorelease();
        return ease;
    }

    float getPeriod() const { return _period; }
    // Takes effect from the next update, even in the middle of a run; copies made earlier keep
    // their own period.
    void setPeriod(float period) { _period = period; }

    EaseElasticAction* clone() const override {
        ActionInterval* copy = _inner->clone();
        return copy ? create(copy, _period) : nullptr;
    }

    // In and out are exact time mirrors of each other; in-out mirrors itself.
    ActionEase* reverse() const override {
        // Must be a compile-time constant, since it names the class to create below.
        constexpr ElasticCurve back = Curve == ElasticCurve::In    ? ElasticCurve::Out
                                      : Curve == ElasticCurve::Out ? ElasticCurve::In
                                                                   : ElasticCurve::InOut;
        ActionInterval* inner = _inner->reverse();
        return inner ? EaseElasticAction<back>::create(inner, _period) : nullptr;
    }

    void update(float t) override {
        // Curve is fixed for each class, so a given instantiation takes the same branch on each
        // call.
        switch (Curve) {
            case ElasticCurve::In:
                _inner->update(tweenfunc::elasticEaseIn(t, _period));
                break;
            case ElasticCurve::Out:
                _inner->update(tweenfunc::elasticEaseOut(t, _period));
                break;
            case ElasticCurve::InOut:
                _inner->update(tweenfunc::elasticEaseInOut(t, _period));
                break;
        }
    }

protected:
    EaseElasticAction() = default;

    float _period = tweenfunc::kElasticPeriod;
};

using EaseElasticIn = EaseElasticAction<ElasticCurve::In>;
using EaseElasticOut = EaseElasticAction<ElasticCurve::Out>;
using EaseElasticInOut = EaseElasticAction<ElasticCurve::InOut>;

}  // namespace engine
