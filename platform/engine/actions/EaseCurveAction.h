/*
 * Wraps an interval action so that its progress follows a curve chosen at compile time. Each
 * enumerator yields its own class through the template, and update bends the progress with
 * easeCurveValue before passing it to the inner action. clone and reverse first ask the inner
 * action for its copy or reverse and then wrap that, with reversedEaseCurve picking the class for
 * the way back. A null from the inner action makes the whole result null.
 */
#pragma once

#include "engine/actions/ActionEase.h"

namespace engine {

// Both switches go by name, so the order here does not matter to them. A curve missing from
// easeCurveValue runs linearly, and an in or out curve missing from reversedEaseCurve is taken as
// its own reverse.
enum class EaseCurve {
    SineIn,
    SineOut,
    SineInOut,
    QuadIn,
    QuadOut,
    QuadInOut,
    CubicIn,
    CubicOut,
    CubicInOut,
    QuartIn,
    QuartOut,
    QuartInOut,
    QuintIn,
    QuintOut,
    QuintInOut,
    ExpoIn,
    ExpoOut,
    ExpoInOut,
    CircIn,
    CircOut,
    CircInOut,
    BackIn,
    BackOut,
    BackInOut,
    BounceIn,
    BounceOut,
    BounceInOut,
};

// The curve's progress at t (engine/actions/TweenFunction.h has the formulas).
float easeCurveValue(EaseCurve curve, float t);

// Every in curve is the time mirror of its out curve (1 - in(1 - t) = out(t)), and the in-out
// curves are their own mirror, so the reverse of an eased action retraces it exactly.
constexpr EaseCurve reversedEaseCurve(EaseCurve curve) {
    // This has to stay usable at compile time, because reverse() needs the result as a template
    // argument. Applying it twice gives the first curve back: QuadIn, QuadOut, QuadIn.
    switch (curve) {
        case EaseCurve::SineIn:
            return EaseCurve::SineOut;
        case EaseCurve::SineOut:
            return EaseCurve::SineIn;
        case EaseCurve::QuadIn:
            return EaseCurve::QuadOut;
        case EaseCurve::QuadOut:
            return EaseCurve::QuadIn;
        case EaseCurve::CubicIn:
            return EaseCurve::CubicOut;
        case EaseCurve::CubicOut:
            return EaseCurve::CubicIn;
        case EaseCurve::QuartIn:
            return EaseCurve::QuartOut;
        case EaseCurve::QuartOut:
            return EaseCurve::QuartIn;
        case EaseCurve::QuintIn:
            return EaseCurve::QuintOut;
        case EaseCurve::QuintOut:
            return EaseCurve::QuintIn;
        case EaseCurve::ExpoIn:
            return EaseCurve::ExpoOut;
        case EaseCurve::ExpoOut:
            return EaseCurve::ExpoIn;
        case EaseCurve::CircIn:
            return EaseCurve::CircOut;
        case EaseCurve::CircOut:
            return EaseCurve::CircIn;
        case EaseCurve::BackIn:
            return EaseCurve::BackOut;
        case EaseCurve::BackOut:
            return EaseCurve::BackIn;
        case EaseCurve::BounceIn:
            return EaseCurve::BounceOut;
        case EaseCurve::BounceOut:
            return EaseCurve::BounceIn;
        // The nine in-out curves end up here.
        default:
            return curve;
    }
}

// An ease with a fixed curve; the names below are the ones to use.
template <EaseCurve Curve>
class EaseCurveAction : public ActionEase {
public:
    // Gives null if initWithAction refuses the action. The ease joins the autorelease pool only
    // after that check; deleting it once the pool knew of it would lead to a second release on
    // freed memory.
    static EaseCurveAction* create(ActionInterval* action) {
        auto* ease = new EaseCurveAction();
        if (!ease->initWithAction(action)) {
            delete ease;
            return nullptr;
        }
        ease->autorelease();
        return ease;
    }

    EaseCurveAction* clone() const override {
        ActionInterval* copy = _inner->clone();
        // An inner action that cannot be cloned gives null, and that is passed on instead of being
        // wrapped.
        return copy ? create(copy) : nullptr;
    }

    // The return type is the base class because the reverse of an in or out ease is a different
    // template class. As an example, take t * t as the in curve: at 0.25 the inner action is at
    // 0.0625. The reverse gets there at 0.75, where the out curve gives 0.9375 of the way back,
    // the same spot.
    ActionEase* reverse() const override {
        ActionInterval* back = _inner->reverse();
        return back ? EaseCurveAction<reversedEaseCurve(Curve)>::create(back) : nullptr;
    }

    // The curve is part of the type, so there is no easing state to reset between runs. The
    // curve's value goes on unclamped, so the inner action must cope with any overshoot.
    void update(float t) override { _inner->update(easeCurveValue(Curve, t)); }

protected:
    EaseCurveAction() = default;
};

using EaseSineIn = EaseCurveAction<EaseCurve::SineIn>;
using EaseSineOut = EaseCurveAction<EaseCurve::SineOut>;
using EaseSineInOut = EaseCurveAction<EaseCurve::SineInOut>;
using EaseQuadIn = EaseCurveAction<EaseCurve::QuadIn>;
using EaseQuadOut = EaseCurveAction<EaseCurve::QuadOut>;
using EaseQuadInOut = EaseCurveAction<EaseCurve::QuadInOut>;
using EaseQuadraticActionOut = EaseQuadOut;
using EaseCubicIn = EaseCurveAction<EaseCurve::CubicIn>;
using EaseCubicOut = EaseCurveAction<EaseCurve::CubicOut>;
using EaseCubicInOut = EaseCurveAction<EaseCurve::CubicInOut>;
using EaseCubicActionOut = EaseCubicOut;
using EaseQuartIn = EaseCurveAction<EaseCurve::QuartIn>;
using EaseQuartOut = EaseCurveAction<EaseCurve::QuartOut>;
using EaseQuartInOut = EaseCurveAction<EaseCurve::QuartInOut>;
using EaseQuintIn = EaseCurveAction<EaseCurve::QuintIn>;
using EaseQuintOut = EaseCurveAction<EaseCurve::QuintOut>;
using EaseQuintInOut = EaseCurveAction<EaseCurve::QuintInOut>;
using EaseExpoIn = EaseCurveAction<EaseCurve::ExpoIn>;
using EaseExpoOut = EaseCurveAction<EaseCurve::ExpoOut>;
using EaseExpoInOut = EaseCurveAction<EaseCurve::ExpoInOut>;
using EaseCircIn = EaseCurveAction<EaseCurve::CircIn>;
using EaseCircOut = EaseCurveAction<EaseCurve::CircOut>;
using EaseCircInOut = EaseCurveAction<EaseCurve::CircInOut>;
using EaseBackIn = EaseCurveAction<EaseCurve::BackIn>;
using EaseBackOut = EaseCurveAction<EaseCurve::BackOut>;
using EaseBackInOut = EaseCurveAction<EaseCurve::BackInOut>;
using EaseBounceIn = EaseCurveAction<EaseCurve::BounceIn>;
using EaseBounceOut = EaseCurveAction<EaseCurve::BounceOut>;
using EaseBounceInOut = EaseCurveAction<EaseCurve::BounceInOut>;

}  // namespace engine
