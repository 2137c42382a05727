/*
 * Checks the timing of intervals and of the composites built from them by stepping them by hand,
 * with no action manager and mostly a null target. Recorder and note() write what happens to a
 * shared journal, and stepFrames() raises the journal's frame number before each step when it is
 * given the journal, so a line such as "7 b start" names the step in which something took place.
 * Sequences, spawns and repeats are then compared line by line, which pins the order of starts,
 * updates and stops inside one step. The last tests cover copying, reversing and refused input.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

using namespace testing_actions;
using Lines = std::vector<std::string>;

// Recorders keep a plain pointer to journal, so the pool is drained in TearDown, while that member
// still exists. Until then the autoreleased actions stay alive without a retain, since
// stepFrames() does not drain.
class ActionTiming : public ::testing::Test {
protected:
    void TearDown() override { drainPool(); }
    Journal journal;
};

TEST_F(ActionTiming, IntervalShowsItsStartFirstAndEndsOnTheExactFrame) {
    struct Case {
        float duration;
        int frames;
    };
    // Durations that are whole frames; float sums of 1/60 fall just short of several of them.
    const Case cases[] = {{0.1f, 6}, {0.3f, 18}, {0.5f, 30}, {0.7f, 42}, {1.f, 60}, {2.f, 120}, {10.f, 600}};
    // An interval of n frames takes n + 1 steps: for 0.1 s the first step shows 0, the fourth
    // shows 3/6 and the seventh shows 1. The middle check needs even frame counts, as all the
    // cases have.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        Recorder* r = Recorder::create("r", c.duration, &journal);
        r->startWithTarget(nullptr);
        r->step(kFrame);
        ASSERT_EQ(r->values.size(), 1u);
        EXPECT_EQ(r->values[0], 0.f);  // the first step does not count its dt
        EXPECT_FALSE(r->isDone());
        stepFrames(r, c.frames - 1);
        EXPECT_FALSE(r->isDone());
        EXPECT_NEAR(r->values.back(), (c.frames - 1.f) / c.frames, 1e-5);
        EXPECT_NEAR(r->values[c.frames / 2], 0.5f, 1e-5);
        stepFrames(r, 1);
        EXPECT_TRUE(r->isDone());
        // Compared exactly, not nearly: the last update must be given 1 itself even where the
        // summed frame times come out slightly below the duration.
        EXPECT_EQ(r->values.back(), 1.f);
        EXPECT_EQ(r->values.size(), static_cast<size_t>(c.frames) + 1);
    }
}

// With no length there is no start to show, so the single update goes straight to 1 instead of the
// usual 0.
TEST_F(ActionTiming, ZeroDurationAppliesTheEndOnItsFirstStep) {
    Recorder* r = Recorder::create("r", 0.f, &journal);
    r->startWithTarget(nullptr);
    r->step(kFrame);
    EXPECT_EQ(r->values, std::vector<float>{1.f});
    EXPECT_TRUE(r->isDone());
}

TEST_F(ActionTiming, SequenceRunsZeroLengthPartsInTheStepThatReachesThem) {
    Sequence* s = Sequence::create(note("first", &journal), Recorder::create("a", 0.1f, &journal),
                                   note("c1", &journal), DelayTime::create(0.f), note("c2", &journal),
                                   Recorder::create("b", 0.05f, &journal), note("last", &journal), nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->getDuration(), 0.15f);
    s->startWithTarget(nullptr);
    // Six counted frames make up the 0.1 s of the first recorder, so the seventh step is the one
    // that crosses into the second.
    stepFrames(s, 7, &journal);
    EXPECT_FALSE(s->isDone());
    EXPECT_EQ(journal.lines.front(), "1 first");
    EXPECT_EQ(journal.lines[1], "1 a start");
    EXPECT_EQ(journal.lines[2], "1 a 0");
    // Frame 7: a ends, both calls run and b starts, all in the same step.
    const Lines frame7(journal.lines.end() - 6, journal.lines.end());
    EXPECT_EQ(frame7, (Lines{"7 a 1", "7 a stop", "7 c1", "7 c2", "7 b start", "7 b 0"}));
    // The second recorder showed its 0 in frame 7, and its three frames are 8, 9 and 10. The
    // trailing note has no length and must run in frame 10 too, not one step later.
    stepFrames(s, 3, &journal);
    EXPECT_TRUE(s->isDone());
    const Lines frame10(journal.lines.end() - 3, journal.lines.end());
    EXPECT_EQ(frame10, (Lines{"10 b 1", "10 b stop", "10 last"}));
}

TEST_F(ActionTiming, SequenceStepCrossingSeveralPartsFinishesEachInOrder) {
    Sequence* s = Sequence::create(Recorder::create("a", 0.1f, &journal), note("c1", &journal),
                                   Recorder::create("b", 0.1f, &journal), note("c2", &journal),
                                   Recorder::create("c", 0.1f, &journal), nullptr);
    s->startWithTarget(nullptr);
    s->step(kFrame);
    journal.lines.clear();
    // One long step of 0.25 s covers a and b whole and leaves 0.05 s of the 0.1 s of c, hence 0.5.
    // Parts that are jumped over must still get their start, a final 1 and their stop. The lines
    // say frame 0 because step() is called directly and nothing raises the number.
    s->step(0.25f);
    EXPECT_EQ(journal.lines, (Lines{"0 a 1", "0 a stop", "0 c1", "0 b start", "0 b 1", "0 b stop", "0 c2",
                                    "0 c start", "0 c 0.5"}));
}

TEST_F(ActionTiming, SequenceOfInstantsRunsWholeInOneStep) {
    Sequence* s = Sequence::create(note("x", &journal), note("y", &journal), note("z", &journal), nullptr);
    s->startWithTarget(nullptr);
    s->step(kFrame);
    EXPECT_EQ(journal.lines, (Lines{"0 x", "0 y", "0 z"}));
    EXPECT_TRUE(s->isDone());
}

TEST_F(ActionTiming, SequenceStoppedByItsOwnCallbackGoesNoFurther) {
    Sequence* s = nullptr;
    // The callback captures s by reference because the sequence does not exist yet when the lambda
    // is made.
    s = Sequence::create(Recorder::create("a", 0.05f, &journal), CallFunc::create([&] { s->stop(); }),
                         note("after", &journal), Recorder::create("b", 0.05f, &journal), nullptr);
    s->startWithTarget(nullptr);
    stepFrames(s, 6, &journal);
    for (const std::string& line : journal.lines) {
        EXPECT_EQ(line.find("after"), std::string::npos);
        EXPECT_EQ(line.find(" b "), std::string::npos);
    }
    // The callback runs in frame 4, right after a ends. Frames 5 and 6 still step the stopped
    // sequence, and they must write nothing.
    EXPECT_EQ(journal.lines.back(), "4 a stop");
}

TEST_F(ActionTiming, SpawnLastsAsLongAsItsLongestPartAndEndsEachOnce) {
    Recorder* a = Recorder::create("a", 0.1f, &journal);
    Recorder* b = Recorder::create("b", 0.05f, &journal);
    int calls = 0;
    Spawn* s = Spawn::create(a, b, CallFunc::create([&] { ++calls; }), nullptr);
    EXPECT_FLOAT_EQ(s->getDuration(), 0.1f);
    s->startWithTarget(nullptr);
    stepFrames(s, 1, &journal);
    EXPECT_EQ(calls, 1);
    stepFrames(s, 3, &journal);
    EXPECT_EQ(b->values.back(), 1.f);  // frame 4: 0.05 s have passed
    EXPECT_NEAR(a->values.back(), 0.5f, 1e-6);
    stepFrames(s, 3, &journal);
    EXPECT_TRUE(s->isDone());
    EXPECT_EQ(a->values.back(), 1.f);
    // Its four values are 0, 1/3, 2/3 and 1. The later steps, which go on for the longer part,
    // must not repeat the 1.
    EXPECT_EQ(b->values.size(), 4u);  // no updates once it ended
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionTiming, RepeatRestartsItsActionOnEachCycleBoundary) {
    Recorder* a = Recorder::create("a", 0.05f, &journal);
    Repeat* r = Repeat::create(a, 3);
    EXPECT_FLOAT_EQ(r->getDuration(), 0.15f);
    r->startWithTarget(nullptr);
    stepFrames(r, 4, &journal);
    const Lines frame4(journal.lines.end() - 4, journal.lines.end());
    // At the boundary the end of one cycle and the zero of the next fall in the same step, so
    // three cycles of three frames need ten steps and not twelve.
    EXPECT_EQ(frame4, (Lines{"4 a 1", "4 a stop", "4 a start", "4 a 0"}));
    stepFrames(r, 5, &journal);
    EXPECT_FALSE(r->isDone());
    stepFrames(r, 1, &journal);
    EXPECT_TRUE(r->isDone());
    // There is no stop line after the last 1, because the final cycle is left standing until the
    // repeat itself is stopped. The count of starts below makes sure that its end does not open a
    // fourth cycle.
    EXPECT_EQ(journal.lines.back(), "10 a 1");
    int starts = 0;
    for (const std::string& line : journal.lines) starts += line.find("start") != std::string::npos;
    EXPECT_EQ(starts, 3);

    int calls = 0;
    Repeat* instant = Repeat::create(CallFunc::create([&] { ++calls; }), 3);
    instant->startWithTarget(nullptr);
    instant->step(kFrame);
    // Cycles without length take no time, so all three fit into the first step.
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(instant->isDone());
}

TEST_F(ActionTiming, RepeatForeverKeepsItsPeriodAndIsNeverDone) {
    std::vector<int> callFrames;
    RepeatForever* r = RepeatForever::create(Sequence::create(
        CallFunc::create([&] { callFrames.push_back(journal.frame); }), DelayTime::create(1.f), nullptr));
    r->startWithTarget(nullptr);
    stepFrames(r, 241, &journal);
    // The period is exactly 60 frames: the call of the next cycle comes in the same step that ends
    // the delay. A repeat that spent an extra step on each restart would drift to 62, 123 and so
    // on.
    EXPECT_EQ(callFrames, (std::vector<int>{1, 61, 121, 181, 241}));
    EXPECT_FALSE(r->isDone());

    // An inner action of no length runs once a frame.
    int calls = 0;
    RepeatForever* each =
        RepeatForever::create(Sequence::create(CallFunc::create([&] { ++calls; }), nullptr));
    // With an inner length of zero, cycles cannot be counted by elapsed time; one run a step is
    // the rule that keeps a step finite.
    each->startWithTarget(nullptr);
    stepFrames(each, 5);
    EXPECT_EQ(calls, 5);
}

TEST_F(ActionTiming, CloneCopiesPartsAndRunsOnItsOwn) {
    Sequence* original = Sequence::create(Recorder::create("a", 0.05f, &journal), DelayTime::create(0.1f),
                                          Recorder::create("b", 0.05f, &journal), nullptr);
    original->setTag(7);
    Sequence* copy = original->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->getTag(), Action::INVALID_TAG);
    EXPECT_FLOAT_EQ(copy->getDuration(), original->getDuration());
    // The parts must be copies too. Shared parts would carry the elapsed time of one sequence into
    // the other.
    for (size_t i = 0; i < 3; ++i) EXPECT_NE(copy->getActions()[i], original->getActions()[i]);

    original->startWithTarget(nullptr);
    stepFrames(original, 5, &journal);
    copy->startWithTarget(nullptr);
    journal.lines.clear();
    stepFrames(copy, 1, &journal);
    // The copy starts from its beginning whatever the original has done.
    EXPECT_EQ(journal.lines, (Lines{"6 a' start", "6 a' 0"}));
}

TEST_F(ActionTiming, ReverseRunsReversedPartsBackwards) {
    Sequence* s = Sequence::create(Recorder::create("a", 0.05f, &journal), note("c", &journal),
                                   Recorder::create("b", 0.05f, &journal), nullptr);
    Sequence* back = s->reverse();
    ASSERT_NE(back, nullptr);
    back->startWithTarget(nullptr);
    stepFrames(back, 7, &journal);
    // The parts run in opposite order, each replaced by its own reverse, which the recorder marks
    // with "~". The note between them still runs at the crossing in frame 4.
    EXPECT_EQ(journal.lines,
              (Lines{"1 b~ start", "1 b~ 0", "2 b~ 0.333333", "3 b~ 0.666667", "4 b~ 1", "4 b~ stop", "4 c",
                     "4 a~ start", "4 a~ 0", "5 a~ 0.333333", "6 a~ 0.666667", "7 a~ 1"}));

    // A reversed spawn keeps the shorter part at the end of the timeline.
    journal = Journal();
    Spawn* sp = Spawn::create(Recorder::create("long", 0.1f, &journal),
                              Recorder::create("short", 0.05f, &journal), nullptr);
    Spawn* spBack = sp->reverse();
    ASSERT_NE(spBack, nullptr);
    EXPECT_FLOAT_EQ(spBack->getDuration(), 0.1f);
    spBack->startWithTarget(nullptr);
    journal.lines.clear();
    stepFrames(spBack, 7, &journal);
    EXPECT_EQ(journal.lines[0], "1 long~ 0");
    bool shortStartsAtFrame4 = false;
    for (const std::string& line : journal.lines) {
        // Forward, the short part covers the first 0.05 s, so backwards it has to wait three
        // frames and begin in step 4. Each matching line overwrites the result, so a second start
        // in another frame would fail the test.
        if (line.find("short~ start") != std::string::npos) shortStartsAtFrame4 = line == "4 short~ start";
    }
    EXPECT_TRUE(shortStartsAtFrame4);
    EXPECT_EQ(journal.lines.back(), "7 short~ 1");
}

// Subclasses of the engine's bases that bring no clone or reverse of their own, as the framework
// writes them.
class SetFlag : public ActionInstant {
public:
    static SetFlag* create() {
        auto* a = new SetFlag();
        a->autorelease();
        return a;
    }
    void update(float) override {}
};

// Its base can be cloned, but a clone made there would be a plain DelayTime that has lost the
// subclass. The test below therefore expects null here, and a real copy for DelayTime itself.
class RandomDelay : public DelayTime {
public:
    static RandomDelay* create(float d) {
        auto* a = new RandomDelay();
        a->initWithDuration(d);
        a->autorelease();
        return a;
    }
    void startWithTarget(Node* target) override { DelayTime::startWithTarget(target); }
};

class VolumeTo : public ActionInterval {
public:
    static VolumeTo* create() {
        auto* a = new VolumeTo();
        a->initWithDuration(1.f);
        a->autorelease();
        return a;
    }
};

TEST_F(ActionTiming, BasesWithoutCloneOrReverseLogAndGiveNull) {
    LogSink::setCapture(true);
    const std::vector<std::pair<const char*, std::function<FiniteTimeAction*()>>> makers = {
        {"instant", [] { return SetFlag::create(); }},
        {"delay", [] { return RandomDelay::create(0.5f); }},
        {"interval", [] { return VolumeTo::create(); }},
    };
    for (const auto& [name, make] : makers) {
        SCOPED_TRACE(name);
        // Drops what the composites of the previous round logged, so that the two records counted
        // below come from this clone() and this reverse().
        LogSink::takeRecords();
        EXPECT_EQ(make()->clone(), nullptr);
        EXPECT_EQ(make()->reverse(), nullptr);
        EXPECT_EQ(LogSink::countContaining("Assert"), 2u);
        // A sequence holding one cannot be copied or reversed either, and says so instead of failing.
        Sequence* s = Sequence::create(DelayTime::create(0.1f), make(), nullptr);
        EXPECT_EQ(s->clone(), nullptr);
        EXPECT_EQ(s->reverse(), nullptr);
        EXPECT_EQ(Repeat::create(make(), 2)->clone(), nullptr);
    }
    LogSink::setCapture(false);

    DelayTime* plain = DelayTime::create(0.4f);
    DelayTime* copy = plain->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->getDuration(), 0.4f);
    ASSERT_NE(plain->reverse(), nullptr);
    EXPECT_FLOAT_EQ(plain->reverse()->getDuration(), 0.4f);
}

TEST_F(ActionTiming, CompositesRefuseEmptyOrNullParts) {
    LogSink::setCapture(true);
    EXPECT_EQ(Sequence::create(std::vector<FiniteTimeAction*>{}), nullptr);
    EXPECT_EQ(Sequence::create(std::vector<FiniteTimeAction*>{DelayTime::create(1.f), nullptr}), nullptr);
    EXPECT_EQ(Spawn::create(std::vector<FiniteTimeAction*>{}), nullptr);
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    // At least one record for each of the five refusals; a refusal may log more than once.
    EXPECT_GE(LogSink::takeRecords().size(), 5u);
    LogSink::setCapture(false);
    // A null in the argument list ends it, as with the C-style calls.
    Sequence* s = Sequence::create(DelayTime::create(1.f), nullptr, DelayTime::create(5.f));
    ASSERT_NE(s, nullptr);
    // The 5 s delay after the null is not read, so the length is 1 and not 6.
    EXPECT_FLOAT_EQ(s->getDuration(), 1.f);
}

}  // namespace
}  // namespace engine
