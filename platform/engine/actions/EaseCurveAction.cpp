/*
 * Maps each curve enumerator to its easing formula. EaseCurveAction::update calls this with its
 * template argument and hands the result to the inner action. EaseCurveAction.h only needs the
 * declaration, so the choice of formula stays here.
 */
#include "engine/actions/EaseCurveAction.h"

#include "engine/actions/TweenFunction.h"

namespace engine {

float easeCurveValue(EaseCurve curve, float t) {
    using namespace tweenfunc;
    // There is no default label, so a compiler with switch warnings on can point out an enumerator
    // that lacks a case. A new curve needs its case here, and an in or out curve also needs its
    // partner in reversedEaseCurve.
    switch (curve) {
        case EaseCurve::SineIn:
            return sineEaseIn(t);
        case EaseCurve::SineOut:
            return sineEaseOut(t);
        case EaseCurve::SineInOut:
            return sineEaseInOut(t);
        case EaseCurve::QuadIn:
            return quadEaseIn(t);
        case EaseCurve::QuadOut:
            return quadEaseOut(t);
        case EaseCurve::QuadInOut:
            return quadEaseInOut(t);
        case EaseCurve::CubicIn:
            return cubicEaseIn(t);
        case EaseCurve::CubicOut:
            return cubicEaseOut(t);
        case EaseCurve::CubicInOut:
            return cubicEaseInOut(t);
        case EaseCurve::QuartIn:
            return quartEaseIn(t);
        case EaseCurve::QuartOut:
            return quartEaseOut(t);
        case EaseCurve::QuartInOut:
            return quartEaseInOut(t);
        case EaseCurve::QuintIn:
            return quintEaseIn(t);
        case EaseCurve::QuintOut:
            return quintEaseOut(t);
        case EaseCurve::QuintInOut:
            return quintEaseInOut(t);
        case EaseCurve::ExpoIn:
            return expoEaseIn(t);
        case EaseCurve::ExpoOut:
            return expoEaseOut(t);
        case EaseCurve::ExpoInOut:
            return expoEaseInOut(t);
        case EaseCurve::CircIn:
            return circEaseIn(t);
        case EaseCurve::CircOut:
            return circEaseOut(t);
        case EaseCurve::CircInOut:
            return circEaseInOut(t);
        case EaseCurve::BackIn:
            return backEaseIn(t);
        case EaseCurve::BackOut:
            return backEaseOut(t);
        case EaseCurve::BackInOut:
            return backEaseInOut(t);
        case EaseCurve::BounceIn:
            return bounceEaseIn(t);
        case EaseCurve::BounceOut:
            return bounceEaseOut(t);
        case EaseCurve::BounceInOut:
            return bounceEaseInOut(t);
    }
    // Reached only by a value with no case above; the progress then passes through unchanged,
    // which is a linear ease.
    return t;
}

}  // namespace engine
