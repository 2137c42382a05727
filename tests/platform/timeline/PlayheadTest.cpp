// How timelines pick and enter key frames and how the action timeline's clock moves them, with
// frames that record what they are asked to do (no nodes involved).
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "timeline/ActionTimeline.h"
#include "timeline/EventFrame.h"
#include "timeline/Frame.h"
#include "timeline/Timeline.h"

using timeline::ActionTimeline;
using timeline::AnimationInfo;
using timeline::Frame;
using timeline::Timeline;

namespace {

struct Call {
    std::string what;  // "enter" or "apply"
    int frame;         // index of the frame that was called
    float value;       // current frame index for enter, percent for apply
    bool operator==(const Call& o) const { return what == o.what && frame == o.frame && value == o.value; }
};

std::ostream& operator<<(std::ostream& os, const Call& c) {
    return os << c.what << "(" << c.frame << ", " << c.value << ")";
}

class RecordingFrame : public Frame {
public:
    static RecordingFrame* create(std::vector<Call>* log, int index, bool tween) {
        auto* frame = new RecordingFrame();
        frame->_log = log;
        frame->setFrameIndex(index);
        frame->setTween(tween);
        frame->autorelease();
        return frame;
    }
    void onEnter(Frame*, int current) override {
        _log->push_back({"enter", getFrameIndex(), static_cast<float>(current)});
    }
    void apply(float percent) override { _log->push_back({"apply", getFrameIndex(), percent}); }
    Frame* clone() override {
        auto* copy = create(_log, 0, false);
        copy->copyFrameProperties(*this);
        return copy;
    }

private:
    std::vector<Call>* _log = nullptr;
};

// Key frames at 5 (held), 10 (tweened) and 20 (tweened, but last).
Timeline* makeTimeline(std::vector<Call>* log, int tag = 1) {
    Timeline* t = Timeline::create();
    t->setActionTag(tag);
    t->addFrame(RecordingFrame::create(log, 5, false));
    t->addFrame(RecordingFrame::create(log, 10, true));
    t->addFrame(RecordingFrame::create(log, 20, true));
    return t;
}

class PlayheadTest : public ::testing::Test {
protected:
    void TearDown() override { engine::AutoreleasePool::getInstance()->clear(); }
    std::vector<Call> log;
};

TEST_F(PlayheadTest, GotoFrameEntersTheFrameWhoseSpanHoldsTheIndexAndTweens) {
    struct Case {
        int frame;
        std::vector<Call> expected;
    };
    const std::vector<Case> cases = {
        // Before the first key frame the first one is entered (and holds its values).
        {0, {{"enter", 5, 0}}},
        {5, {{"enter", 5, 5}}},
        {7, {{"enter", 5, 7}}},  // frame 5 does not tween
        {10, {{"enter", 10, 10}, {"apply", 10, 0.f}}},
        {15, {{"enter", 10, 15}, {"apply", 10, 0.5f}}},
        {18, {{"enter", 10, 18}, {"apply", 10, 0.8f}}},
        {20, {{"enter", 20, 20}}},  // the last frame has nothing to tween to
        {99, {{"enter", 20, 99}}},
    };
    Timeline* t = makeTimeline(&log);
    for (const Case& c : cases) {
        log.clear();
        t->gotoFrame(c.frame);
        EXPECT_EQ(log, c.expected) << "frame " << c.frame;
    }
}

TEST_F(PlayheadTest, SteppingEntersEveryPassedKeyFrameAtItsOwnIndexOnce) {
    Timeline* t = makeTimeline(&log);
    t->stepToFrame(0);
    t->stepToFrame(6);
    t->stepToFrame(6);  // the same index again does nothing
    EXPECT_EQ(log, (std::vector<Call>{{"enter", 5, 0}, {"enter", 5, 5}}));

    // One long step passes 10 and 20; both are entered, in order, at their own index.
    log.clear();
    t->stepToFrame(25);
    EXPECT_EQ(log, (std::vector<Call>{{"enter", 10, 10}, {"enter", 20, 20}}));

    // Within a tweened span only the tween is applied.
    log.clear();
    Timeline* u = makeTimeline(&log);
    u->stepToFrame(10);
    u->stepToFrame(12);
    u->stepToFrame(15);
    EXPECT_EQ(log, (std::vector<Call>{
                       {"enter", 10, 10}, {"apply", 10, 0.f}, {"apply", 10, 0.2f}, {"apply", 10, 0.5f}}));

    // Going back is a jump.
    log.clear();
    u->stepToFrame(7);
    EXPECT_EQ(log, (std::vector<Call>{{"enter", 5, 7}}));
}

TEST_F(PlayheadTest, EditingFramesOrRebindingPlacesTheHeadAfresh) {
    Timeline* t = makeTimeline(&log);
    t->stepToFrame(12);
    log.clear();
    t->removeFrame(t->getFrames()[1]);  // drop frame 10
    t->stepToFrame(13);
    EXPECT_EQ(log, (std::vector<Call>{{"enter", 5, 13}}));

    log.clear();
    t->insertFrame(RecordingFrame::create(&log, 8, true), 1);
    ASSERT_EQ(t->getFrames().size(), 3u);
    EXPECT_EQ(t->getFrames()[1]->getFrameIndex(), 8);
    EXPECT_EQ(t->getFrames()[1]->getTimeline(), t);
    t->stepToFrame(14);
    EXPECT_EQ(log, (std::vector<Call>{{"enter", 8, 14}, {"apply", 8, 0.5f}}));
}

TEST_F(PlayheadTest, KeyFramesAtTheFarEndsOfTheIndexRangeStillTweenBetweenThem) {
    // Layout files can carry any frame index; the span between two far-apart key frames is wider
    // than an int holds.
    Timeline* t = Timeline::create();
    t->addFrame(RecordingFrame::create(&log, std::numeric_limits<int>::min(), true));
    t->addFrame(RecordingFrame::create(&log, std::numeric_limits<int>::max(), true));
    t->gotoFrame(0);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].what, "apply");
    EXPECT_NEAR(log[1].value, 0.5f, 1e-6f);
}

TEST_F(PlayheadTest, TweenPercentOfACustomCurveUsesThePointHeights) {
    Frame* f = RecordingFrame::create(&log, 0, true);
    f->setTweenType(Frame::kCustomEasing);
    // Fewer than four points: linear.
    f->setEasingParams({0.f, 0.f, 1.f, 1.f});
    EXPECT_FLOAT_EQ(f->tweenPercent(0.3f), 0.3f);
    // Heights 0, 1, 1, 1: progress = 1 - (1-t)^3.
    f->setEasingParams({0.f, 0.f, 0.2f, 1.f, 0.5f, 1.f, 1.f, 1.f});
    for (float t : {0.f, 0.25f, 0.5f, 1.f}) {
        EXPECT_FLOAT_EQ(f->tweenPercent(t), 1.f - (1.f - t) * (1.f - t) * (1.f - t)) << t;
    }
}

// --- the action timeline's clock ----------------------------------------------------------------

class ClockTest : public PlayheadTest {
protected:
    ActionTimeline* makeAction(int duration = 30) {
        ActionTimeline* a = ActionTimeline::create();
        a->setDuration(duration);
        a->addTimeline(makeTimeline(&log));
        return a;
    }
    static constexpr float kFrame = 1.f / 60.f;
};

TEST_F(ClockTest, APlayAppliesItsStartAtOnceThenOneFramePerStepAndEndsOnceWithTheCallback) {
    ActionTimeline* a = makeAction();
    int lastFrameCalls = 0;
    a->setLastFrameCallFunc([&] { ++lastFrameCalls; });
    ASSERT_TRUE(a->gotoFrameAndPlay(8, 12, false));
    EXPECT_EQ(log, (std::vector<Call>{{"enter", 5, 8}}));
    std::vector<int> frames;
    for (int i = 0; i < 10; ++i) {
        a->step(kFrame);
        frames.push_back(a->getCurrentFrame());
    }
    EXPECT_EQ(frames, (std::vector<int>{9, 10, 11, 12, 12, 12, 12, 12, 12, 12}));
    EXPECT_EQ(lastFrameCalls, 1);
    EXPECT_FALSE(a->isPlaying());
    EXPECT_TRUE(a->isDone());
    EXPECT_FLOAT_EQ(a->getCurrentTime(), 12 * kFrame);

    // Every play ends once more.
    a->gotoFrameAndPlay(0, 2, false);
    EXPECT_FALSE(a->isDone());
    for (int i = 0; i < 5; ++i) a->step(kFrame);
    EXPECT_EQ(lastFrameCalls, 2);
}

TEST_F(ClockTest, ALoopEndsEachTurnWithTheCallbackAndStartsAgainAtItsStartFrame) {
    ActionTimeline* a = makeAction();
    std::vector<int> seen;
    a->setLastFrameCallFunc([&] { seen.push_back(-a->getCurrentFrame()); });
    a->gotoFrameAndPlay(2, 5, true);
    for (int i = 0; i < 9; ++i) {
        a->step(kFrame);
        seen.push_back(a->getCurrentFrame());
    }
    // The end frame is applied, the callback sees it, then the head goes back to the start: a turn
    // of frames 2 to 5 takes three steps.
    EXPECT_EQ(seen, (std::vector<int>{3, 4, -5, 2, 3, 4, -5, 2, 3, 4, -5, 2}));
    EXPECT_TRUE(a->isPlaying());
    EXPECT_FALSE(a->isDone());
}

TEST_F(ClockTest, TimeSpeedAndLongStepsMoveSeveralFramesWithoutLosingKeyFrames) {
    ActionTimeline* a = makeAction();
    a->setTimeSpeed(2.f);
    a->gotoFrameAndPlay(0, 30, false);
    a->step(kFrame);
    EXPECT_EQ(a->getCurrentFrame(), 2);
    a->setTimeSpeed(1.f);
    log.clear();
    a->step(12 * kFrame);  // 2 -> 14 passes frames 5 and 10
    EXPECT_EQ(a->getCurrentFrame(), 14);
    EXPECT_EQ(log, (std::vector<Call>{{"enter", 5, 5}, {"enter", 10, 10}, {"apply", 10, 0.4f}}));
}

TEST_F(ClockTest, AHugeTimeSpeedRunsToTheEndRatherThanPastTheFrameNumbers) {
    // A file's "Speed" can be any number; one step at such a speed is far past the end frame.
    for (bool loop : {false, true}) {
        ActionTimeline* a = makeAction();
        int lastFrameCalls = 0;
        a->setLastFrameCallFunc([&] { ++lastFrameCalls; });
        a->setTimeSpeed(1e12f);
        a->gotoFrameAndPlay(2, 20, loop);
        a->step(kFrame);
        EXPECT_EQ(lastFrameCalls, 1) << "loop " << loop;
        EXPECT_EQ(a->isDone(), !loop) << "loop " << loop;
        EXPECT_EQ(a->getCurrentFrame(), loop ? 2 : 20) << "loop " << loop;
    }
}

TEST_F(ClockTest, ThousandsOfFrameStepsStillLandOnWholeFrames) {
    ActionTimeline* a = ActionTimeline::create();
    a->setDuration(100000);
    a->gotoFrameAndPlay(0, 100000, false);
    for (int i = 1; i <= 6000; ++i) {
        a->step(kFrame);
        if (a->getCurrentFrame() != i) {
            FAIL() << "step " << i << " reached frame " << a->getCurrentFrame();
        }
    }
}

TEST_F(ClockTest, PlayByNameAndPauseResume) {
    ActionTimeline* a = makeAction();
    a->addAnimationInfo(AnimationInfo("open", 10, 20));
    a->addAnimationInfo(AnimationInfo("open", 0, 1));  // the first range stays
    EXPECT_TRUE(a->isAnimationInfoExists("open"));
    ASSERT_NE(a->getAnimationInfo("open"), nullptr);
    EXPECT_EQ(a->getAnimationInfo("open")->endIndex, 20);
    EXPECT_EQ(a->getAnimationInfo("close"), nullptr);

    ASSERT_TRUE(a->play("open", false));
    EXPECT_EQ(a->getStartFrame(), 10);
    EXPECT_EQ(a->getEndFrame(), 20);
    a->step(kFrame);
    EXPECT_EQ(a->getCurrentFrame(), 11);

    // An unknown name leaves the running play alone.
    EXPECT_FALSE(a->play("close", true));
    EXPECT_TRUE(a->isPlaying());
    EXPECT_EQ(a->getEndFrame(), 20);

    a->pause();
    a->step(kFrame);
    EXPECT_EQ(a->getCurrentFrame(), 11);
    a->resume();
    a->step(kFrame);
    EXPECT_EQ(a->getCurrentFrame(), 12);

    // Jumping to the end frame finishes on the next step.
    int ends = 0;
    a->setLastFrameCallFunc([&] { ++ends; });
    EXPECT_FALSE(a->setCurrentFrame(21));
    ASSERT_TRUE(a->setCurrentFrame(20));
    a->step(kFrame);
    EXPECT_EQ(ends, 1);
    a->resume();  // a finished play stays finished
    EXPECT_FALSE(a->isPlaying());
}

TEST_F(ClockTest, GotoFrameAndPauseAppliesTheFrameAndHolds) {
    ActionTimeline* a = makeAction();
    a->gotoFrameAndPause(15);
    EXPECT_EQ(log, (std::vector<Call>{{"enter", 10, 15}, {"apply", 10, 0.5f}}));
    EXPECT_FALSE(a->isPlaying());
    EXPECT_FALSE(a->isDone());
    log.clear();
    a->step(kFrame);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(a->getCurrentFrame(), 15);
    a->resume();
    a->step(kFrame);
    EXPECT_EQ(a->getCurrentFrame(), 16);
}

TEST_F(ClockTest, InvalidRangesPlayNothing) {
    ActionTimeline* a = makeAction();
    EXPECT_FALSE(a->gotoFrameAndPlay(-1, 5, false));
    EXPECT_FALSE(a->gotoFrameAndPlay(6, 5, false));
    EXPECT_FALSE(a->isPlaying());
    EXPECT_TRUE(log.empty());
    // The current index is clamped into the range.
    ASSERT_TRUE(a->gotoFrameAndPlay(3, 6, 40, false));
    EXPECT_EQ(a->getCurrentFrame(), 6);
}

TEST_F(ClockTest, ALastFrameCallbackMayStartAnotherRangeOrDropTheTimeline) {
    ActionTimeline* a = makeAction();
    a->retain();
    // From here the test owns the only reference.
    engine::AutoreleasePool::getInstance()->clear();
    ASSERT_EQ(a->getReferenceCount(), 1u);
    bool switched = false;
    a->setLastFrameCallFunc([&] {
        if (!switched) {
            switched = true;
            a->gotoFrameAndPlay(20, 22, false);
        }
    });
    a->gotoFrameAndPlay(0, 1, true);
    a->step(kFrame);
    EXPECT_EQ(a->getStartFrame(), 20);
    EXPECT_EQ(a->getCurrentFrame(), 20);  // the loop did not pull it back to 0
    a->step(kFrame);
    EXPECT_EQ(a->getCurrentFrame(), 21);

    // The callback drops the last reference: the step must not touch the freed timeline.
    bool called = false;
    a->setLastFrameCallFunc([&] {
        called = true;
        a->release();
    });
    a->step(kFrame);
    EXPECT_TRUE(called);
}

TEST_F(ClockTest, AFrameEventMayDropTheTimelineThatWasSentToItsFrame) {
    // Sending the head to a frame fires the events there, as a step does; the handler may stop the
    // timeline on its node, and with it the last reference.
    ActionTimeline* a = makeAction();
    Timeline* events = Timeline::create();
    auto* event = timeline::EventFrame::create();
    event->setFrameIndex(4);
    event->setEvent("drop");
    events->addFrame(event);
    a->addTimeline(events);
    a->retain();
    engine::AutoreleasePool::getInstance()->clear();
    ASSERT_EQ(a->getReferenceCount(), 1u);
    int heard = 0;
    a->setFrameEventCallFunc([&](Frame*) {
        ++heard;
        a->release();
    });
    a->gotoFrameAndPlay(4, 10, false);
    EXPECT_EQ(heard, 1);
}

TEST_F(ClockTest, ClonesCopyContentButNotPlaybackAndRunIndependently) {
    ActionTimeline* a = makeAction(40);
    a->setTimeSpeed(0.5f);
    a->addAnimationInfo(AnimationInfo("walk", 5, 15));
    int templateEnds = 0;
    a->setLastFrameCallFunc([&] { ++templateEnds; });
    a->gotoFrameAndPlay(0, 40, true);

    ActionTimeline* b = a->clone();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getDuration(), 40);
    EXPECT_FLOAT_EQ(b->getTimeSpeed(), 0.5f);
    EXPECT_TRUE(b->isAnimationInfoExists("walk"));
    EXPECT_FALSE(b->isPlaying());
    EXPECT_FALSE(b->isLoop());
    ASSERT_EQ(b->getTimelines().size(), 1u);
    Timeline* copy = b->getTimelines()[0];
    Timeline* original = a->getTimelines()[0];
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->getActionTimeline(), b);
    EXPECT_EQ(b->getTimelinesByActionTag(1).size(), 1u);
    ASSERT_EQ(copy->getFrames().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NE(copy->getFrames()[i], original->getFrames()[i]);
        EXPECT_EQ(copy->getFrames()[i]->getFrameIndex(), original->getFrames()[i]->getFrameIndex());
        EXPECT_EQ(copy->getFrames()[i]->isTween(), original->getFrames()[i]->isTween());
    }

    // Playing and editing the clone leaves the template where it was.
    b->play("walk", false);
    for (int i = 0; i < 30; ++i) b->step(kFrame);
    EXPECT_EQ(b->getCurrentFrame(), 15);
    EXPECT_EQ(a->getCurrentFrame(), 0);
    copy->getFrames()[0]->setFrameIndex(7);
    EXPECT_EQ(original->getFrames()[0]->getFrameIndex(), 5);
    EXPECT_EQ(templateEnds, 0);
}

TEST_F(ClockTest, TimelinesAreGroupedByTag) {
    ActionTimeline* a = ActionTimeline::create();
    Timeline* t1 = makeTimeline(&log, 3);
    Timeline* t2 = makeTimeline(&log, 3);
    Timeline* t3 = makeTimeline(&log, 4);
    a->addTimeline(t1);
    a->addTimeline(t2);
    a->addTimeline(t3);
    a->addTimeline(t1);  // once only
    EXPECT_EQ(a->getTimelines(), (std::vector<Timeline*>{t1, t2, t3}));
    EXPECT_EQ(a->getTimelinesByActionTag(3), (std::vector<Timeline*>{t1, t2}));
    EXPECT_TRUE(a->getTimelinesByActionTag(9).empty());
    a->removeTimeline(t1);
    EXPECT_EQ(a->getTimelinesByActionTag(3), (std::vector<Timeline*>{t2}));
    EXPECT_EQ(t1->getActionTimeline(), nullptr);
}

}  // namespace
