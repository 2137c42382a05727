/*
 * Runs easing actions around an inner action that records the progress it receives, and compares
 * those records with the plain curve functions. Rows of a table pair a factory with its curve, and
 * one loop wraps, starts, steps and clones the result of each. A second test checks which ease a
 * reversal gives, and that in and out curves mirror each other. The recorders are given the
 * address of the fixture's journal, so the pool is drained in TearDown, while that journal still
 * exists.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "engine/actions/EaseCurveAction.h"
#include "engine/actions/EaseElasticAction.h"
#include "engine/actions/EaseRateAction.h"
#include "engine/actions/TweenFunction.h"

namespace engine {
namespace {

using namespace testing_actions;
namespace tf = tweenfunc;

struct EaseCase {
    const char* name;
    // The result is typed as the shared base class, so one loop can drive every row whatever ease
    // it creates.
    std::function<ActionEase*(ActionInterval*)> make;
    // Maps linear progress in 0..1 to the progress the inner action should receive.
    std::function<float(float)> curve;
};

// Builds the rows afresh on each call. The parameterised curves need a lambda to fix their second
// argument. EaseElasticIn and EaseElasticInOut are created without a period but compared at 0.3,
// which pins their default; EaseElasticOut gets 0.45 to show that a given period reaches the
// curve. Two classes may share a curve, as EaseQuadOut and EaseQuadraticActionOut do.
std::vector<EaseCase> easeCases() {
    return {
        {"EaseSineIn", [](ActionInterval* a) { return EaseSineIn::create(a); }, tf::sineEaseIn},
        {"EaseSineOut", [](ActionInterval* a) { return EaseSineOut::create(a); }, tf::sineEaseOut},
        {"EaseSineInOut", [](ActionInterval* a) { return EaseSineInOut::create(a); }, tf::sineEaseInOut},
        {"EaseQuadIn", [](ActionInterval* a) { return EaseQuadIn::create(a); }, tf::quadEaseIn},
        {"EaseQuadOut", [](ActionInterval* a) { return EaseQuadOut::create(a); }, tf::quadEaseOut},
        {"EaseQuadraticActionOut", [](ActionInterval* a) { return EaseQuadraticActionOut::create(a); },
         tf::quadEaseOut},
        {"EaseQuadInOut", [](ActionInterval* a) { return EaseQuadInOut::create(a); }, tf::quadEaseInOut},
        {"EaseCubicIn", [](ActionInterval* a) { return EaseCubicIn::create(a); }, tf::cubicEaseIn},
        {"EaseCubicOut", [](ActionInterval* a) { return EaseCubicOut::create(a); }, tf::cubicEaseOut},
        {"EaseCubicActionOut", [](ActionInterval* a) { return EaseCubicActionOut::create(a); },
         tf::cubicEaseOut},
        {"EaseCubicInOut", [](ActionInterval* a) { return EaseCubicInOut::create(a); }, tf::cubicEaseInOut},
        {"EaseQuartIn", [](ActionInterval* a) { return EaseQuartIn::create(a); }, tf::quartEaseIn},
        {"EaseQuartOut", [](ActionInterval* a) { return EaseQuartOut::create(a); }, tf::quartEaseOut},
        {"EaseQuartInOut", [](ActionInterval* a) { return EaseQuartInOut::create(a); }, tf::quartEaseInOut},
        {"EaseQuintIn", [](ActionInterval* a) { return EaseQuintIn::create(a); }, tf::quintEaseIn},
        {"EaseQuintOut", [](ActionInterval* a) { return EaseQuintOut::create(a); }, tf::quintEaseOut},
        {"EaseQuintInOut", [](ActionInterval* a) { return EaseQuintInOut::create(a); }, tf::quintEaseInOut},
        {"EaseExpoIn", [](ActionInterval* a) { return EaseExpoIn::create(a); }, tf::expoEaseIn},
        {"EaseExpoOut", [](ActionInterval* a) { return EaseExpoOut::create(a); }, tf::expoEaseOut},
        {"EaseExpoInOut", [](ActionInterval* a) { return EaseExpoInOut::create(a); }, tf::expoEaseInOut},
        {"EaseCircIn", [](ActionInterval* a) { return EaseCircIn::create(a); }, tf::circEaseIn},
        {"EaseCircOut", [](ActionInterval* a) { return EaseCircOut::create(a); }, tf::circEaseOut},
        {"EaseCircInOut", [](ActionInterval* a) { return EaseCircInOut::create(a); }, tf::circEaseInOut},
        {"EaseBackIn", [](ActionInterval* a) { return EaseBackIn::create(a); }, tf::backEaseIn},
        {"EaseBackOut", [](ActionInterval* a) { return EaseBackOut::create(a); }, tf::backEaseOut},
        {"EaseBackInOut", [](ActionInterval* a) { return EaseBackInOut::create(a); }, tf::backEaseInOut},
        {"EaseBounceIn", [](ActionInterval* a) { return EaseBounceIn::create(a); }, tf::bounceEaseIn},
        {"EaseBounceOut", [](ActionInterval* a) { return EaseBounceOut::create(a); }, tf::bounceEaseOut},
        {"EaseBounceInOut", [](ActionInterval* a) { return EaseBounceInOut::create(a); },
         tf::bounceEaseInOut},
        {"EaseElasticIn", [](ActionInterval* a) { return EaseElasticIn::create(a); },
         [](float t) { return tf::elasticEaseIn(t, 0.3f); }},
        {"EaseElasticOut 0.45", [](ActionInterval* a) { return EaseElasticOut::create(a, 0.45f); },
         [](float t) { return tf::elasticEaseOut(t, 0.45f); }},
        {"EaseElasticInOut", [](ActionInterval* a) { return EaseElasticInOut::create(a); },
         [](float t) { return tf::elasticEaseInOut(t, 0.3f); }},
        {"EaseIn 2", [](ActionInterval* a) { return EaseIn::create(a, 2.f); },
         [](float t) { return tf::easeIn(t, 2.f); }},
        {"EaseOut 3", [](ActionInterval* a) { return EaseOut::create(a, 3.f); },
         [](float t) { return tf::easeOut(t, 3.f); }},
        {"EaseInOut 1.5", [](ActionInterval* a) { return EaseInOut::create(a, 1.5f); },
         [](float t) { return tf::easeInOut(t, 1.5f); }},
    };
}

class EaseAction : public ::testing::Test {
protected:
    void TearDown() override { drainPool(); }
    Journal journal;
};

// The inner recorder sees what the ease passes on, so its values are the curve sampled once per
// frame. A failed ASSERT ends the whole test and the rows after it do not run, while a failed
// EXPECT lets the loop go on.
TEST_F(EaseAction, EveryEaseBendsItsInnerActionByItsCurve) {
    for (const EaseCase& c : easeCases()) {
        SCOPED_TRACE(c.name);
        // 0.1 s is six frames of 1/60 s, which makes the expected progress after the first step a
        // multiple of 1/6.
        Recorder* inner = Recorder::create("in", 0.1f, &journal);
        ActionEase* ease = c.make(inner);
        ASSERT_NE(ease, nullptr);
        EXPECT_FLOAT_EQ(ease->getDuration(), 0.1f);
        ease->startWithTarget(nullptr);
        // Seven steps, not six: the first one reports progress 0 and the next six report 1/6, 2/6
        // and so on up to 1.
        stepFrames(ease, 7);
        EXPECT_TRUE(ease->isDone());
        ASSERT_EQ(inner->values.size(), 7u);
        // The two ends are compared exactly and only the frames between them with a tolerance,
        // since an eased action must start and land on its precise values.
        EXPECT_EQ(inner->values.front(), 0.f);
        for (int k = 1; k < 6; ++k) EXPECT_NEAR(inner->values[k], c.curve(k / 6.f), 1e-6) << "frame " << k;
        EXPECT_EQ(inner->values.back(), 1.f);

        // A clone eases the same way, around its own copy of the inner action.
        ActionEase* copy = ease->clone();
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy->getInnerAction(), inner);
        copy->startWithTarget(nullptr);
        // The first step gives progress 0 and the second 1/6, so the last recorded value is the
        // curve at 1/6. The original has already finished by now, so this also shows that the
        // clone begins from its own start.
        copy->step(kFrame);
        copy->step(kFrame);
        EXPECT_NEAR(static_cast<Recorder*>(copy->getInnerAction())->values.back(), c.curve(1 / 6.f), 1e-6);
    }
}

// Each row holds an ease and a predicate for the type its reverse must have. An in curve becomes
// the out curve and the other way round, while EaseBounceInOut stays itself because it is its own
// mirror. All rows share one inner action, which works because none of them is started.
TEST_F(EaseAction, ReverseSwapsInAndOutAroundTheReversedInnerAction) {
    Recorder* inner = Recorder::create("in", 0.1f, &journal);
    const std::vector<std::pair<ActionEase*, std::function<bool(Action*)>>> cases = {
        {EaseSineIn::create(inner), [](Action* a) { return dynamic_cast<EaseSineOut*>(a) != nullptr; }},
        {EaseQuadOut::create(inner), [](Action* a) { return dynamic_cast<EaseQuadIn*>(a) != nullptr; }},
        {EaseBackIn::create(inner), [](Action* a) { return dynamic_cast<EaseBackOut*>(a) != nullptr; }},
        {EaseBounceInOut::create(inner),
         [](Action* a) { return dynamic_cast<EaseBounceInOut*>(a) != nullptr; }},
        {EaseElasticIn::create(inner, 0.4f),
         [](Action* a) {
             auto* e = dynamic_cast<EaseElasticOut*>(a);
             // The period has to survive the reversal; falling back to the default 0.3 would give
             // a different wave.
             return e && e->getPeriod() == 0.4f;
         }},
        {EaseIn::create(inner, 2.5f),
         [](Action* a) {
             auto* e = dynamic_cast<EaseOut*>(a);
             // The rate is carried over as it is, not inverted: EaseOut applies 1/rate itself, so
             // 2.5 stays 2.5.
             return e && e->getRate() == 2.5f;
         }},
    };
    for (const auto& [ease, check] : cases) {
        ActionEase* back = ease->reverse();
        ASSERT_NE(back, nullptr);
        // typeid of the dereferenced pointer names the actual ease class, which identifies the
        // failing row.
        EXPECT_TRUE(check(back)) << typeid(*ease).name();
        EXPECT_NE(dynamic_cast<Recorder*>(back->getInnerAction()), nullptr);
    }
    // The mirror is exact: the reversed ease at t matches the forward one at 1 - t.
    for (float t : {0.1f, 0.35f, 0.8f}) {
        // At t = 0.1 both sides are about 0.156: sin(9 degrees) on the left, cos(81 degrees) on
        // the right. The rate pair is not listed here, because t^2.5 and t^(1/2.5) are inverses of
        // each other and not mirrors.
        EXPECT_NEAR(tf::sineEaseOut(t), 1.f - tf::sineEaseIn(1.f - t), 1e-6);
        EXPECT_NEAR(tf::backEaseOut(t), 1.f - tf::backEaseIn(1.f - t), 1e-6);
        // The elastic pair gets a tolerance ten times wider than the other curves.
        EXPECT_NEAR(tf::elasticEaseOut(t, 0.4f), 1.f - tf::elasticEaseIn(1.f - t, 0.4f), 1e-5);
        EXPECT_NEAR(tf::expoEaseOut(t), 1.f - tf::expoEaseIn(1.f - t), 1e-6);
    }
}

}  // namespace
}  // namespace engine
