/*
 * Maps linear progress to eased progress with stateless functions. Most curves come as a slow
 * start, a slow finish and a join of both halves at t = 0.5. Curves whose formulas can miss their
 * ends return t there through atEnd, while the plain power curves need no such check. tweenTo
 * selects a curve from a type number, and back and elastic curves may leave the range 0 to 1 on
 * the way.
 */
#include "engine/actions/TweenFunction.h"

#include <cmath>

namespace engine {
namespace tweenfunc {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// The curves below are exact at 0 and 1 on paper but not always in float arithmetic; an eased
// action must still land exactly on its end value.
inline bool atEnd(float t) {
    return t == 0.f || t == 1.f;
}

inline float pow2(float t) {
    return t * t;
}
inline float pow3(float t) {
    return t * t * t;
}
inline float pow4(float t) {
    return pow2(pow2(t));
}
inline float pow5(float t) {
    return pow4(t) * t;
}

}  // namespace

float linear(float t) {
    return t;
}

float sineEaseIn(float t) {
    // A quarter of a cosine wave, flat at the start; the ease-out below uses the matching quarter
    // of a sine.
    return atEnd(t) ? t : 1.f - std::cos(t * kPi / 2.f);
}
float sineEaseOut(float t) {
    return atEnd(t) ? t : std::sin(t * kPi / 2.f);
}
float sineEaseInOut(float t) {
    return atEnd(t) ? t : -0.5f * (std::cos(kPi * t) - 1.f);
}

float quadEaseIn(float t) {
    return pow2(t);
}
float quadEaseOut(float t) {
    // Ease-out is ease-in seen from the other end: 1 minus the curve at 1 - t. At t = 0.5 this
    // gives 0.75, where ease-in gives 0.25.
    return 1.f - pow2(1.f - t);
}
float quadEaseInOut(float t) {
    // Each half is a scaled copy of the simple curve, and both meet at 0.5. t = 0.25 gives 0.125
    // and t = 0.75 gives 0.875.
    return t < 0.5f ? 2.f * pow2(t) : 1.f - pow2(2.f - 2.f * t) / 2.f;
}

float cubicEaseIn(float t) {
    return pow3(t);
}
float cubicEaseOut(float t) {
    return 1.f - pow3(1.f - t);
}
float cubicEaseInOut(float t) {
    // The factor is 2 to the power of the degree minus one, here 4, so that 4 * 0.125 = 0.5 at the
    // middle. The quartic and quintic versions use 8 and 16 for the same reason.
    return t < 0.5f ? 4.f * pow3(t) : 1.f - pow3(2.f - 2.f * t) / 2.f;
}

float quartEaseIn(float t) {
    return pow4(t);
}
float quartEaseOut(float t) {
    return 1.f - pow4(1.f - t);
}
float quartEaseInOut(float t) {
    return t < 0.5f ? 8.f * pow4(t) : 1.f - pow4(2.f - 2.f * t) / 2.f;
}

float quintEaseIn(float t) {
    return pow5(t);
}
float quintEaseOut(float t) {
    return 1.f - pow5(1.f - t);
}
float quintEaseInOut(float t) {
    return t < 0.5f ? 16.f * pow5(t) : 1.f - pow5(2.f - 2.f * t) / 2.f;
}

float expoEaseIn(float t) {
    // Without the end check the curve would start at 2^-10, about 0.001, instead of 0. The
    // ease-out would likewise stop short of 1.
    return atEnd(t) ? t : std::exp2(10.f * t - 10.f);
}
float expoEaseOut(float t) {
    return atEnd(t) ? t : 1.f - std::exp2(-10.f * t);
}
float expoEaseInOut(float t) {
    if (atEnd(t)) return t;
    return t < 0.5f ? std::exp2(20.f * t - 10.f) / 2.f : (2.f - std::exp2(10.f - 20.f * t)) / 2.f;
}

float circEaseIn(float t) {
    // Follows a quarter of a unit circle: t = 0.6 gives 1 - 0.8 = 0.2.
    return atEnd(t) ? t : 1.f - std::sqrt(1.f - pow2(t));
}
float circEaseOut(float t) {
    return atEnd(t) ? t : std::sqrt(1.f - pow2(t - 1.f));
}
float circEaseInOut(float t) {
    if (atEnd(t)) return t;
    // Each half is a quarter circle at half size: t = 0.3 gives 0.1 and t = 0.7 gives 0.9.
    return t < 0.5f ? (1.f - std::sqrt(1.f - pow2(2.f * t))) / 2.f
                    : (std::sqrt(1.f - pow2(2.f - 2.f * t)) + 1.f) / 2.f;
}

float elasticEaseIn(float t, float period) {
    if (atEnd(t)) return t;
    // Shifting by a quarter period puts the sine at -1 when u = 0, so the curve arrives at 1 as t
    // nears 1. period is a divisor and must not be zero.
    float s = period / 4.f;
    float u = t - 1.f;
    return -std::exp2(10.f * u) * std::sin((u - s) * 2.f * kPi / period);
}

float elasticEaseOut(float t, float period) {
    if (atEnd(t)) return t;
    float s = period / 4.f;
    return std::exp2(-10.f * t) * std::sin((t - s) * 2.f * kPi / period) + 1.f;
}

float elasticEaseInOut(float t, float period) {
    if (atEnd(t)) return t;
    float s = period / 4.f;
    // u runs from -1 to 1, with the swing largest in the middle. At u = 0 the wave is -1 and both
    // branches give 0.5, so the halves join.
    float u = 2.f * t - 1.f;
    float wave = std::sin((u - s) * 2.f * kPi / period);
    return u < 0.f ? -0.5f * std::exp2(10.f * u) * wave : 0.5f * std::exp2(-10.f * u) * wave + 1.f;
}

float backEaseIn(float t) {
    if (atEnd(t)) return t;
    const float s = kBackOvershoot;
    // The bracket is negative while t is below s / (s + 1), so with a positive overshoot the value
    // first dips under 0.
    return pow2(t) * ((s + 1.f) * t - s);
}

float backEaseOut(float t) {
    if (atEnd(t)) return t;
    const float s = kBackOvershoot;
    float u = t - 1.f;
    return pow2(u) * ((s + 1.f) * u + s) + 1.f;
}

float backEaseInOut(float t) {
    if (atEnd(t)) return t;
    const float s = kBackOvershoot * 1.525f;
    float u = 2.f * t;
    if (u < 1.f) return pow2(u) * ((s + 1.f) * u - s) / 2.f;
    // Moves the second half to the range -1 to 0, where the mirrored formula applies. At the join
    // u = -1 gives (-1 + 2) / 2 = 0.5.
    u -= 2.f;
    return (pow2(u) * ((s + 1.f) * u + s) + 2.f) / 2.f;
}

float bounceEaseOut(float t) {
    if (atEnd(t)) return t;
    // n is d squared, so the first arc reaches exactly 1 at t = 1 / d.
    const float n = 7.5625f, d = 2.75f;
    if (t < 1.f / d) return n * t * t;
    if (t < 2.f / d) {
        // Centres the next parabola on its low point. Its edges are 0.5 / d away and add 0.25 to
        // 0.75, so it meets its neighbours at 1; the later arcs do the same with 0.0625 and
        // 0.015625.
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float bounceEaseIn(float t) {
    return atEnd(t) ? t : 1.f - bounceEaseOut(1.f - t);
}

float bounceEaseInOut(float t) {
    if (atEnd(t)) return t;
    return t < 0.5f ? (1.f - bounceEaseOut(1.f - 2.f * t)) / 2.f : (1.f + bounceEaseOut(2.f * t - 1.f)) / 2.f;
}

float easeIn(float t, float rate) {
    return std::pow(t, rate);
}
float easeOut(float t, float rate) {
    // This is the inverse function of easeIn, not its mirror image: with rate 2, t = 0.25 gives
    // 0.5, while quadEaseOut gives 0.4375. rate must not be zero.
    return std::pow(t, 1.f / rate);
}
float easeInOut(float t, float rate) {
    float u = 2.f * t;
    // The second half mirrors the first: with rate 2, t = 0.25 gives 0.125 and t = 0.75 gives
    // 0.875.
    return u < 1.f ? 0.5f * std::pow(u, rate) : 1.f - 0.5f * std::pow(2.f - u, rate);
}

float customEase(float t, const float* p, int paramCount) {
    // Eight floats are needed because index 7 is read below; with fewer, or with none, progress
    // stays linear.
    if (!p || paramCount < 8) return t;
    float u = 1.f - t;
    // A cubic Bezier over the odd entries only; the even ones are not read. Values 0, 0, 1, 1 at t
    // = 0.25 give 0.15625. The curve starts at p[1] and ends at p[7], so those must be 0 and 1 for
    // an ease that lands on its end value.
    return p[1] * u * u * u + 3.f * p[3] * t * u * u + 3.f * p[5] * t * t * u + p[7] * t * t * t;
}

float tweenTo(float t, int type, const float* easingParams, int paramCount) {
    switch (type) {
        // This is the one case that reads easingParams and paramCount.
        case CUSTOM_EASING:
            return customEase(t, easingParams, paramCount);
        case Sine_EaseIn:
            return sineEaseIn(t);
        case Sine_EaseOut:
            return sineEaseOut(t);
        case Sine_EaseInOut:
            return sineEaseInOut(t);
        case Quad_EaseIn:
            return quadEaseIn(t);
        case Quad_EaseOut:
            return quadEaseOut(t);
        case Quad_EaseInOut:
            return quadEaseInOut(t);
        case Cubic_EaseIn:
            return cubicEaseIn(t);
        case Cubic_EaseOut:
            return cubicEaseOut(t);
        case Cubic_EaseInOut:
            return cubicEaseInOut(t);
        case Quart_EaseIn:
            return quartEaseIn(t);
        case Quart_EaseOut:
            return quartEaseOut(t);
        case Quart_EaseInOut:
            return quartEaseInOut(t);
        case Quint_EaseIn:
            return quintEaseIn(t);
        case Quint_EaseOut:
            return quintEaseOut(t);
        case Quint_EaseInOut:
            return quintEaseInOut(t);
        case Expo_EaseIn:
            return expoEaseIn(t);
        case Expo_EaseOut:
            return expoEaseOut(t);
        case Expo_EaseInOut:
            return expoEaseInOut(t);
        case Circ_EaseIn:
            return circEaseIn(t);
        case Circ_EaseOut:
            return circEaseOut(t);
        case Circ_EaseInOut:
            return circEaseInOut(t);
        case Elastic_EaseIn:
            return elasticEaseIn(t, kElasticPeriod);
        case Back_EaseOut:
            return backEaseOut(t);
        case Back_EaseInOut:
            return backEaseInOut(t);
        case Bounce_EaseIn:
            return bounceEaseIn(t);
        case Bounce_EaseOut:
            return bounceEaseOut(t);
        case Bounce_EaseInOut:
            return bounceEaseInOut(t);
        default:
            return t;
    }
}

}  // namespace tweenfunc
}  // namespace engine
