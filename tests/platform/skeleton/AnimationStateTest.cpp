/*
 * Drives the skeleton runtime's animation state frame by frame and checks both the resulting pose
 * and the notifications it sends. Driven bundles a skeleton, the mix settings and a state, and its
 * listeners write each notification into a log as a line of text. Most expectations come from two
 * animations: idle lasts 1 s, turns the arm from 0 to 90 degrees and has an event at 0.5 s, while
 * wave holds the arm at 60. The tests cover mixing, looping, time scales, queued entries, clearing
 * tracks, unknown names and listeners that alter their own track.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SkeletonFixtures.h"

using skeletontest::Hero;

namespace {

// A skeleton driven by an animation state, recording every notification as text.
struct Driven : Hero {
    spSkeleton* skeleton = nullptr;
    spAnimationStateData* stateData = nullptr;
    spAnimationState* state = nullptr;
    std::vector<std::string> log;

    Driven() {
        // Without skeleton data the pointers stay null, which is why the tests assert on state
        // before using it.
        if (!data) return;
        skeleton = spSkeleton_create(data);
        stateData = spAnimationStateData_create(data);
        state = spAnimationState_create(stateData);
        // The static listeners find their way back to this object through rendererObject, so a
        // Driven must stay at the same address while its state is in use.
        state->rendererObject = this;
        state->listener = &Driven::onState;
    }
    ~Driven() {
        spAnimationState_dispose(state);
        spAnimationStateData_dispose(stateData);
        spSkeleton_dispose(skeleton);
    }

    // Turns a notification into a log line. The animation's name is looked up from the track's
    // current entry at that moment, so the text also shows which entry was current when the
    // listener ran.
    static std::string describe(spAnimationState* s, int track, spEventType type, spEvent* event, int loops) {
        spTrackEntry* e = spAnimationState_getCurrent(s, track);
        switch (type) {
            case SP_ANIMATION_START:
                return "start " + (e ? e->animation->name : std::string("?"));
            case SP_ANIMATION_END:
                return "end " + e->animation->name;  // still current
            case SP_ANIMATION_COMPLETE:
                return "complete " + e->animation->name + " " + std::to_string(loops);
            case SP_ANIMATION_EVENT:
                return "event " + event->data->name;
        }
        return "";
    }
    static void onState(spAnimationState* s, int track, spEventType type, spEvent* event, int loops) {
        static_cast<Driven*>(s->rendererObject)->log.push_back(describe(s, track, type, event, loops));
    }
    // The listener for a single track entry; its prefix keeps these lines apart from those of the
    // state's listener.
    static void onEntry(spAnimationState* s, int track, spEventType type, spEvent* event, int loops) {
        static_cast<Driven*>(s->rendererObject)
            ->log.push_back("entry " + describe(s, track, type, event, loops));
    }

    // One frame as the animation node runs it.
    void step(float dt) {
        // The order matters: update moves the time and changes entries, apply poses the bones for
        // that time, and the world transforms are then computed from the new pose.
        spAnimationState_update(state, dt);
        spAnimationState_apply(state, skeleton);
        spSkeleton_updateWorldTransform(skeleton);
    }
    float armRotation() { return spSkeleton_findBone(skeleton, "arm")->rotation; }
    size_t count(const std::string& line) {
        size_t n = 0;
        // Compares whole lines, so "event step" doesn't count "entry event step".
        for (const std::string& l : log) n += l == line;
        return n;
    }
};

}  // namespace

TEST(AnimationState, MixingFadesFromTheOldAnimationOverTheMixDuration) {
    Driven d;
    ASSERT_NE(d.state, nullptr);
    EXPECT_TRUE(spAnimationStateData_setMixByName(d.stateData, "idle", "wave", 0.2f));
    EXPECT_FALSE(spAnimationStateData_setMixByName(d.stateData, "idle", "fly", 0.2f));
    // A mix is set for one direction: idle to wave has 0.2 s, wave to idle still has none.
    EXPECT_FLOAT_EQ(spAnimationStateData_getMix(d.stateData, spSkeletonData_findAnimation(d.data, "wave"),
                                                spSkeletonData_findAnimation(d.data, "idle")),
                    0.f);
    spAnimationState_setAnimationByName(d.state, 0, "idle", true);
    d.step(0.5f);
    // Half of idle's 1 s, so half of its 90 degrees.
    EXPECT_FLOAT_EQ(d.armRotation(), 45.f);

    spTrackEntry* wave = spAnimationState_setAnimationByName(d.state, 0, "wave", true);
    ASSERT_NE(wave, nullptr);
    EXPECT_FLOAT_EQ(wave->mixDuration, 0.2f);
    // Each frame idle keeps running under wave (its arm turns 90 degrees a second) and wave (arm at
    // 60) weighs mix time / 0.2.
    for (int frame = 1; frame <= 5; ++frame) {
        d.step(0.05f);
        float idle = 90.f * (0.5f + 0.05f * frame);
        float alpha = std::min(1.f, 0.05f * frame / 0.2f);
        // In frame 1 idle is at 49.5 and the weight is 0.25, giving 49.5 + 10.5 * 0.25 = 52.125.
        // From frame 4 the weight is 1 and the arm stays at 60, although idle has moved on.
        EXPECT_NEAR(d.armRotation(), idle + (60.f - idle) * alpha, 1e-3) << "frame " << frame;
    }
    EXPECT_EQ(wave->previous, nullptr);  // the fade is over
}

TEST(AnimationState, LoopsNotifyCompleteAndEventsOncePerLoop) {
    Driven d;
    ASSERT_NE(d.state, nullptr);
    spTrackEntry* idle = spAnimationState_setAnimationByName(d.state, 0, "idle", true);
    idle->listener = &Driven::onEntry;
    for (int i = 0; i < 14; ++i) d.step(0.25f);  // 3.5 s: keys at 0.5, 1.5, 2.5 and 3.5
    EXPECT_EQ(d.count("event step"), 4u);
    EXPECT_EQ(d.count("entry event step"), 4u);
    // The loop ends at 1, 2 and 3 s are each reported with the number of loops done so far.
    EXPECT_EQ(d.count("complete idle 1") + d.count("complete idle 2") + d.count("complete idle 3"), 3u);
    // The entry's own listener hears each notification before the state's.
    ASSERT_GE(d.log.size(), 4u);
    EXPECT_EQ(d.log[0], "start idle");  // set before the entry listener was
    EXPECT_EQ(d.log[1], "entry event step");
    EXPECT_EQ(d.log[2], "event step");
}

TEST(AnimationState, OneHugeStepLandsWhereTheArithmeticSays) {
    Driven d;
    ASSERT_NE(d.state, nullptr);
    spAnimationState_setAnimationByName(d.state, 0, "idle", true);
    d.step(10000.25f);  // 10,000 durations of 1 s and a quarter
    EXPECT_FLOAT_EQ(d.armRotation(), 22.5f);
    // The skipped loops are reported together: one complete notification carrying the count 10000,
    // and one event rather than ten thousand.
    EXPECT_EQ(d.count("complete idle 10000"), 1u);
    EXPECT_EQ(d.count("event step"), 1u);

    // Ten thousand loops less a hundredth lands a hundredth before the end.
    Driven e;
    spAnimationState_setAnimationByName(e.state, 0, "idle", true);
    e.step(1.f * 10000 - 0.01f);
    // Near 10,000 a float moves in steps of about 0.001 s, which is 0.09 degrees of arm, hence the
    // wide tolerance.
    EXPECT_NEAR(e.armRotation(), 90.f * 0.99f, 0.2f);
}

TEST(AnimationState, NegativeTimeScaleRunsBackwardsSilently) {
    Driven d;
    ASSERT_NE(d.state, nullptr);
    spTrackEntry* idle = spAnimationState_setAnimationByName(d.state, 0, "idle", false);
    d.step(0.8f);
    EXPECT_FLOAT_EQ(d.armRotation(), 72.f);
    // The way forward to 0.8 s fired the event at 0.5; drop it so the log shows just what running
    // backwards does.
    d.log.clear();
    idle->timeScale = -1.f;
    d.step(0.3f);
    EXPECT_NEAR(d.armRotation(), 45.f, 1e-4);
    d.step(0.3f);
    EXPECT_NEAR(d.armRotation(), 18.f, 1e-4);
    d.step(0.3f);  // stops at the start
    // 0.2 - 0.3 would be below zero; an entry that doesn't loop is held at 0 instead.
    EXPECT_FLOAT_EQ(idle->time, 0.f);
    EXPECT_FLOAT_EQ(d.armRotation(), 0.f);
    EXPECT_TRUE(d.log.empty()) << d.log.front();  // crossed the event at 0.5 without firing it
    EXPECT_EQ(spAnimationState_getCurrent(d.state, 0), idle);

    // A looping entry wraps round when run backwards; the state's scale multiplies the entry's.
    Driven l;
    spTrackEntry* loop = spAnimationState_setAnimationByName(l.state, 0, "idle", true);
    l.step(0.2f);
    l.state->timeScale = 2.f;
    loop->timeScale = -0.5f;
    l.step(0.3f);
    // The scales give 2 * -0.5 = -1, so the time goes from 0.2 to -0.1 and wraps to 0.9, where the
    // arm is at 81 degrees. Wrapping this way doesn't count as a completed loop.
    EXPECT_NEAR(loop->time, 0.9f, 1e-5);
    EXPECT_NEAR(l.armRotation(), 81.f, 1e-3);
    EXPECT_EQ(l.count("complete idle 1"), 0u);
}

TEST(AnimationState, QueuedEntriesFollowTheCurrentOne) {
    Driven d;
    ASSERT_NE(d.state, nullptr);
    spAnimationState_setAnimationByName(d.state, 0, "idle", false);
    spTrackEntry* wave = spAnimationState_addAnimationByName(d.state, 0, "wave", false, 0.f);
    ASSERT_NE(wave, nullptr);
    EXPECT_FLOAT_EQ(wave->delay, 1.f);  // from the end of idle, no mix
    for (int i = 0; i < 4; ++i) d.step(0.25f);
    // idle completed while still current; wave takes the track at the next update.
    EXPECT_EQ(d.log, (std::vector<std::string>{"start idle", "event step", "complete idle 1"}));
    EXPECT_EQ(spAnimationState_getCurrent(d.state, 0)->animation->name, "idle");
    d.step(0.25f);
    EXPECT_EQ(spAnimationState_getCurrent(d.state, 0), wave);
    // Idle's time would be 1.25 here; the 0.25 beyond its end is passed on to wave, so no time is
    // lost in the change.
    EXPECT_FLOAT_EQ(wave->time, 0.25f);
    // The old entry's end comes before the new one's start. Wave's event then fires although the
    // entry is already at 0.25 s, as its first apply includes the key at 0.
    EXPECT_EQ(d.log, (std::vector<std::string>{"start idle", "event step", "complete idle 1", "end idle",
                                               "start wave", "event land"}));

    // With a mix the queued entry starts that much before the end; a positive delay is taken as is.
    Driven m;
    spAnimationStateData_setMixByName(m.stateData, "idle", "jump", 0.25f);
    spAnimationState_setAnimationByName(m.state, 0, "idle", false);
    // A delay of zero or less counts from the end of the previous entry, less the mix: 1 - 0.25 -
    // 0.25 = 0.5.
    EXPECT_FLOAT_EQ(spAnimationState_addAnimationByName(m.state, 0, "jump", false, -0.25f)->delay, 0.5f);
    EXPECT_FLOAT_EQ(spAnimationState_addAnimationByName(m.state, 0, "idle", false, 0.3f)->delay, 0.3f);
    // On an empty track the queued animation starts at once.
    spTrackEntry* direct = spAnimationState_addAnimationByName(m.state, 2, "wave", true, 5.f);
    // The 5 s delay has no previous entry to count from and is not waited for.
    EXPECT_EQ(spAnimationState_getCurrent(m.state, 2), direct);
}

TEST(AnimationState, SingleAnimationsHoldTheirLastPoseUntilCleared) {
    Driven d;
    ASSERT_NE(d.state, nullptr);
    spTrackEntry* idle = spAnimationState_setAnimationByName(d.state, 0, "idle", false);
    d.step(5.f);
    EXPECT_EQ(spAnimationState_getCurrent(d.state, 0), idle);
    EXPECT_FLOAT_EQ(d.armRotation(), 90.f);
    d.step(1.f);
    // The second step goes on past the end, but the end was already reported by the first.
    EXPECT_EQ(d.count("complete idle 1"), 1u);
    EXPECT_EQ(d.count("event step"), 1u);

    spAnimationState_setAnimationByName(d.state, 3, "wave", true);
    // Using track 3 makes the list reach from 0 to 3, with empty tracks in between.
    EXPECT_EQ(d.state->tracksCount(), 4);
    d.log.clear();
    spAnimationState_clearTrack(d.state, 0);
    EXPECT_EQ(spAnimationState_getCurrent(d.state, 0), nullptr);
    EXPECT_EQ(d.log, (std::vector<std::string>{"end idle"}));
    spAnimationState_clearTracks(d.state);
    EXPECT_EQ(spAnimationState_getCurrent(d.state, 3), nullptr);
    EXPECT_EQ(d.count("end wave"), 1u);
    // Track 0 was already empty when the tracks were cleared, so it sends no second end.
    EXPECT_EQ(d.log.size(), 2u);
    spAnimationState_clearTrack(d.state, 7);  // nothing there
    d.step(0.1f);
}

TEST(AnimationState, UnknownNamesAndTracksGiveNull) {
    Driven d;
    ASSERT_NE(d.state, nullptr);
    skeletontest::LogCapture log;
    EXPECT_EQ(spAnimationState_setAnimationByName(d.state, 0, "fly", true), nullptr);
    EXPECT_EQ(spAnimationState_addAnimationByName(d.state, 0, "fly", true, 0.f), nullptr);
    // One log line for each unknown name; the lookups that follow come after this count.
    EXPECT_EQ(log.lines(), 2u);
    // A negative track is refused even though the animation exists.
    EXPECT_EQ(spAnimationState_setAnimationByName(d.state, -1, "idle", true), nullptr);
    EXPECT_EQ(spAnimationState_getCurrent(d.state, 0), nullptr);
    EXPECT_EQ(spAnimationState_getCurrent(d.state, 99), nullptr);
    EXPECT_EQ(spAnimationState_getCurrent(d.state, -1), nullptr);
}

namespace {

// Listeners that change the track they are told about.
void replaceOnComplete(spAnimationState* s, int track, spEventType type, spEvent*, int) {
    // Replaces the entry while the state is still in the middle of notifying about it.
    if (type == SP_ANIMATION_COMPLETE) spAnimationState_setAnimationByName(s, track, "wave", true);
}
void clearOnEvent(spAnimationState* s, int track, spEventType type, spEvent*, int) {
    if (type == SP_ANIMATION_EVENT) spAnimationState_clearTrack(s, track);
}
void restartOnEnd(spAnimationState* s, int track, spEventType type, spEvent*, int) {
    static int depth = 0;
    // Idle is still current while its end is being told, so setting an animation here can end it
    // again and call this listener from within itself. The counter stops that: just the first end
    // sets jump. It rises on end notifications alone, because the type is tested first.
    if (type == SP_ANIMATION_END && depth++ == 0)
        spAnimationState_setAnimationByName(s, track, "jump", false);
}

}  // namespace

TEST(AnimationState, ListenersMayReplaceOrClearTheirOwnTrack) {
    struct Case {
        const char* what;
        spAnimationStateListener listener;
        const char* expected;  // what plays on track 0 afterwards, "" for nothing
    } cases[] = {
        {"set on complete", replaceOnComplete, "wave"},
        {"clear on event", clearOnEvent, ""},
        {"set on end", restartOnEnd, "jump"},
    };
    for (const Case& c : cases) {
        Driven d;
        ASSERT_NE(d.state, nullptr);
        spTrackEntry* idle = spAnimationState_setAnimationByName(d.state, 0, "idle", false);
        idle->listener = c.listener;
        // Idle doesn't end by itself when it completes, so this case needs a queued entry to push
        // it off the track. Jump, set from inside that end, must win over wave.
        if (c.listener == restartOnEnd) spAnimationState_setAnimationByName(d.state, 0, "wave", false);
        // Six steps reach 1.5 s, past the event at 0.5, the completion at 1 and the change to the
        // queued entry at 1.25.
        for (int i = 0; i < 6; ++i) d.step(0.25f);
        spTrackEntry* now = spAnimationState_getCurrent(d.state, 0);
        EXPECT_EQ(now ? now->animation->name : std::string(), c.expected) << c.what;
    }
}
