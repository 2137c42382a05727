/*
 * Compares the engine's easing functions with separately written double-precision formulas, then
 * checks how tweenTo picks a curve by number and how it evaluates custom easing points. A table
 * pairs every engine function with its formula, and one loop samples both at the same times.
 * Between the ends a small tolerance is allowed; at 0 and 1 the engine must be exact, since an
 * action's final value depends on it. The numbering test compares with the engine's own functions,
 * so it checks the choice and leaves the shape to the first test.
 */
#include "engine/actions/TweenFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace engine {
namespace {

using tweenfunc::tweenTo;

const double kPi = 3.14159265358979323846;

// Textbook forms, written independently of the engine's code.
double bounceOut(double t) {
    // 7.5625 is 2.75 squared, so the first arc reaches exactly 1 at t = 1 / 2.75. Each later arc
    // is the same parabola moved right and up, and touches 1 at both of its ends. At t = 2 / 2.75
    // the second one gives 0.25 + 0.75.
    if (t < 1 / 2.75) return 7.5625 * t * t;
    if (t < 2 / 2.75) return 7.5625 * (t - 1.5 / 2.75) * (t - 1.5 / 2.75) + 0.75;
    if (t < 2.5 / 2.75) return 7.5625 * (t - 2.25 / 2.75) * (t - 2.25 / 2.75) + 0.9375;
    return 7.5625 * (t - 2.625 / 2.75) * (t - 2.625 / 2.75) + 0.984375;
}
// A sine with period p under a growing power of two. It gives exactly 1 at t = 1, but about
// -0.0005 at t = 0 for p = 0.3, so the callers return t itself at the ends.
double elasticIn(double t, double p) {
    return -std::pow(2, 10 * (t - 1)) * std::sin((t - 1 - p / 4) * 2 * kPi / p);
}
// The mirror of elasticIn: exactly 0 at t = 0, and about 1.0005 at t = 1 for p = 0.3.
double elasticOut(double t, double p) {
    return std::pow(2, -10 * t) * std::sin((t - p / 4) * 2 * kPi / p) + 1;
}

struct Curve {
    const char* name;
    std::function<float(float)> engine;
    // Works in double, so its own rounding is far below the tolerance and a difference points at
    // the engine.
    std::function<double(double)> expected;
};

std::vector<Curve> curves() {
    // s sets how far the back curves overshoot. The in-out form squeezes each half into half the
    // time and uses the larger s2, about 2.595.
    const double s = 1.70158, s2 = 1.70158 * 1.525;
    return {
        {"linear", tweenfunc::linear, [](double t) { return t; }},
        {"sineIn", tweenfunc::sineEaseIn, [](double t) { return 1 - std::cos(t * kPi / 2); }},
        {"sineOut", tweenfunc::sineEaseOut, [](double t) { return std::sin(t * kPi / 2); }},
        {"sineInOut", tweenfunc::sineEaseInOut, [](double t) { return -(std::cos(kPi * t) - 1) / 2; }},
        {"quadIn", tweenfunc::quadEaseIn, [](double t) { return t * t; }},
        {"quadOut", tweenfunc::quadEaseOut, [](double t) { return -t * (t - 2); }},
        {"quadInOut", tweenfunc::quadEaseInOut,
         [](double t) { return t < 0.5 ? 2 * t * t : -0.5 * ((2 * t - 1) * (2 * t - 3) - 1); }},
        {"cubicIn", tweenfunc::cubicEaseIn, [](double t) { return t * t * t; }},
        {"cubicOut", tweenfunc::cubicEaseOut, [](double t) { return std::pow(t - 1, 3) + 1; }},
        {"cubicInOut", tweenfunc::cubicEaseInOut,
         [](double t) { return t < 0.5 ? 4 * t * t * t : 0.5 * std::pow(2 * t - 2, 3) + 1; }},
        {"quartIn", tweenfunc::quartEaseIn, [](double t) { return std::pow(t, 4); }},
        {"quartOut", tweenfunc::quartEaseOut, [](double t) { return 1 - std::pow(t - 1, 4); }},
        {"quartInOut", tweenfunc::quartEaseInOut,
         [](double t) { return t < 0.5 ? 8 * std::pow(t, 4) : 1 - 8 * std::pow(t - 1, 4); }},
        {"quintIn", tweenfunc::quintEaseIn, [](double t) { return std::pow(t, 5); }},
        {"quintOut", tweenfunc::quintEaseOut, [](double t) { return std::pow(t - 1, 5) + 1; }},
        {"quintInOut", tweenfunc::quintEaseInOut,
         [](double t) { return t < 0.5 ? 16 * std::pow(t, 5) : 1 + 16 * std::pow(t - 1, 5); }},
        {"expoIn", tweenfunc::expoEaseIn, [](double t) { return t == 0 ? 0 : std::pow(2, 10 * (t - 1)); }},
        {"expoOut", tweenfunc::expoEaseOut, [](double t) { return t == 1 ? 1 : 1 - std::pow(2, -10 * t); }},
        {"expoInOut", tweenfunc::expoEaseInOut,
         [](double t) {
             // The power of two never reaches 0, so the ends are set directly. Without that, the
             // first half would start at 0.5 * 2^-10, about 0.0005.
             if (t == 0 || t == 1) return t;
             return t < 0.5 ? 0.5 * std::pow(2, 10 * (2 * t - 1))
                            : 0.5 * (2 - std::pow(2, -10 * (2 * t - 1)));
         }},
        {"circIn", tweenfunc::circEaseIn, [](double t) { return 1 - std::sqrt(1 - t * t); }},
        {"circOut", tweenfunc::circEaseOut, [](double t) { return std::sqrt(1 - (t - 1) * (t - 1)); }},
        {"circInOut", tweenfunc::circEaseInOut,
         [](double t) {
             return t < 0.5 ? -0.5 * (std::sqrt(1 - 4 * t * t) - 1)
                            : 0.5 * (std::sqrt(1 - (2 * t - 2) * (2 * t - 2)) + 1);
         }},
        {"elasticIn", [](float t) { return tweenfunc::elasticEaseIn(t); },
         [](double t) { return (t == 0 || t == 1) ? t : elasticIn(t, 0.3); }},
        {"elasticOut", [](float t) { return tweenfunc::elasticEaseOut(t); },
         [](double t) { return (t == 0 || t == 1) ? t : elasticOut(t, 0.3); }},
        {"elasticInOut", [](float t) { return tweenfunc::elasticEaseInOut(t); },
         [](double t) {
             if (t == 0 || t == 1) return t;
             // In-out curves play the in curve at double speed and half height, then the out curve
             // raised by 0.5. The halves meet at t = 0.5, where elasticOut(0) = 0 leaves exactly
             // 0.5.
             return t < 0.5 ? 0.5 * elasticIn(2 * t, 0.3) : 0.5 * elasticOut(2 * t - 1, 0.3) + 0.5;
         }},
        {"elasticOutPeriod0.5", [](float t) { return tweenfunc::elasticEaseOut(t, 0.5f); },
         [](double t) { return (t == 0 || t == 1) ? t : elasticOut(t, 0.5); }},
        {"backIn", tweenfunc::backEaseIn, [s](double t) { return t * t * ((s + 1) * t - s); }},
        {"backOut", tweenfunc::backEaseOut,
         [s](double t) { return (t - 1) * (t - 1) * ((s + 1) * (t - 1) + s) + 1; }},
        {"backInOut", tweenfunc::backEaseInOut,
         [s2](double t) {
             double u = 2 * t;
             // The curve dips below zero before it rises: at t = 0.25, u is 0.5 and the result is
             // about -0.1.
             if (u < 1) return 0.5 * u * u * ((s2 + 1) * u - s2);
             // Moves the second half to u in -1..0, so that t = 1 gives u = 0 and a result of 1.
             u -= 2;
             return 0.5 * (u * u * ((s2 + 1) * u + s2) + 2);
         }},
        {"bounceIn", tweenfunc::bounceEaseIn, [](double t) { return 1 - bounceOut(1 - t); }},
        {"bounceOut", tweenfunc::bounceEaseOut, bounceOut},
        {"bounceInOut", tweenfunc::bounceEaseInOut,
         [](double t) {
             return t < 0.5 ? 0.5 * (1 - bounceOut(1 - 2 * t)) : 0.5 * bounceOut(2 * t - 1) + 0.5;
         }},
        {"easeIn2.5", [](float t) { return tweenfunc::easeIn(t, 2.5f); },
         [](double t) { return std::pow(t, 2.5); }},
        {"easeOut2.5", [](float t) { return tweenfunc::easeOut(t, 2.5f); },
         [](double t) { return std::pow(t, 1 / 2.5); }},
        {"easeInOut3", [](float t) { return tweenfunc::easeInOut(t, 3.f); },
         [](double t) { return t < 0.5 ? 0.5 * std::pow(2 * t, 3) : 1 - 0.5 * std::pow(2 - 2 * t, 3); }},
    };
}

TEST(TweenFunction, EveryCurveMatchesItsClosedFormAndEndsExactly) {
    // The samples lie on both sides of 0.5 and on it, where the in-out curves change halves. They
    // also hit all four arcs of bounceOut, whose borders are near 0.364, 0.727 and 0.909.
    const float samples[] = {0.05f, 0.1f, 0.2f, 0.3f, 0.45f, 0.5f, 0.55f, 0.7f, 0.8f, 0.9f, 0.97f};
    for (const Curve& curve : curves()) {
        SCOPED_TRACE(curve.name);
        // The formula gets the same float widened to double, so both sides see an identical input.
        for (float t : samples) EXPECT_NEAR(curve.engine(t), curve.expected(t), 2e-6) << "t = " << t;
        EXPECT_EQ(curve.engine(0.f), 0.f);
        EXPECT_EQ(curve.engine(1.f), 1.f);
    }
}

TEST(TweenFunction, TimelineNumberingPicksTheCurve) {
    using F = float (*)(float);
    // The numbers follow the usual in, out, in-out order up to 21. After that 22 is elastic in and
    // 23 is already back out, so a number cannot be worked out from the pattern. Elastic in needs
    // a lambda because its period argument does not fit F. The value -1 is not listed, as it
    // selects the custom points tested below.
    const std::vector<std::pair<int, F>> table = {
        {0, tweenfunc::linear},
        {1, tweenfunc::sineEaseIn},
        {2, tweenfunc::sineEaseOut},
        {3, tweenfunc::sineEaseInOut},
        {4, tweenfunc::quadEaseIn},
        {5, tweenfunc::quadEaseOut},
        {6, tweenfunc::quadEaseInOut},
        {7, tweenfunc::cubicEaseIn},
        {8, tweenfunc::cubicEaseOut},
        {9, tweenfunc::cubicEaseInOut},
        {10, tweenfunc::quartEaseIn},
        {11, tweenfunc::quartEaseOut},
        {12, tweenfunc::quartEaseInOut},
        {13, tweenfunc::quintEaseIn},
        {14, tweenfunc::quintEaseOut},
        {15, tweenfunc::quintEaseInOut},
        {16, tweenfunc::expoEaseIn},
        {17, tweenfunc::expoEaseOut},
        {18, tweenfunc::expoEaseInOut},
        {19, tweenfunc::circEaseIn},
        {20, tweenfunc::circEaseOut},
        {21, tweenfunc::circEaseInOut},
        {22, [](float t) { return tweenfunc::elasticEaseIn(t); }},
        {23, tweenfunc::backEaseOut},
        {24, tweenfunc::backEaseInOut},
        {25, tweenfunc::bounceEaseIn},
        {26, tweenfunc::bounceEaseOut},
        {27, tweenfunc::bounceEaseInOut},
        // Numbers outside the table play linear.
        {28, tweenfunc::linear},
        {100, tweenfunc::linear},
        {-2, tweenfunc::linear},
    };
    for (const auto& [type, curve] : table) {
        // Exact equality is right here, since tweenTo should only forward to the very same
        // function.
        for (float t : {0.15f, 0.4f, 0.65f, 0.9f})
            EXPECT_EQ(tweenTo(t, type, nullptr, 0), curve(t)) << "type " << type << " t " << t;
    }
    // Distinct numbers really are distinct curves (a table shifted by one would still pass above
    // only if neighbours coincided).
    EXPECT_NE(tweenTo(0.3f, 22, nullptr, 0), tweenTo(0.3f, 23, nullptr, 0));
    // At 0.3 sine in is about 0.109 and sine out about 0.454, so swapping the two could not go
    // unnoticed.
    EXPECT_NE(tweenTo(0.3f, 1, nullptr, 0), tweenTo(0.3f, 2, nullptr, 0));
}

TEST(TweenFunction, CustomEasingIsACubicBezierOfThePointsY) {
    // Four points x0, y0 .. x3, y3; only the y values shape the progress.
    const float points[] = {0.f, 0.f, 0.25f, 0.1f, 0.6f, 1.3f, 1.f, 1.f};
    for (double t : {0.0, 0.2, 0.5, 0.75, 1.0}) {
        const double u = 1 - t;
        // The cubic Bernstein form with y values 0, 0.1, 1.3 and 1. At t = 0.5 it gives 0.0375 +
        // 0.4875 + 0.125 = 0.65.
        const double expected = 0 * u * u * u + 3 * 0.1 * t * u * u + 3 * 1.3 * t * t * u + 1 * t * t * t;
        // The last argument counts floats, not points: four points are 8.
        EXPECT_NEAR(tweenTo(static_cast<float>(t), -1, points, 8), expected, 1e-6) << "t " << t;
    }
    // The x values are ignored.
    const float otherX[] = {9.f, 0.f, -4.f, 0.1f, 7.f, 1.3f, 3.f, 1.f};
    // Equal to the last bit, because the x values must not enter the calculation at all.
    EXPECT_EQ(tweenTo(0.35f, -1, otherX, 8), tweenTo(0.35f, -1, points, 8));
    // Fewer than four points, or none: linear.
    EXPECT_EQ(tweenTo(0.35f, -1, points, 6), 0.35f);
    // A null pointer has to be noticed even though the count claims 8 values.
    EXPECT_EQ(tweenTo(0.35f, -1, nullptr, 8), 0.35f);
}

}  // namespace
}  // namespace engine
