/*
 * Exercises a skeleton node from creation to destruction: where its data comes from and who frees
 * it, what its tracks play and remember, slot fades, geometry, and the errors for unknown names.
 * Time moves only when a test calls update with a number of seconds, so the expected times and
 * alphas can be worked out by hand. Entries returned by the play calls belong to the node's
 * animation state and are read only while their animation is on the track. Most tests share the
 * names idle, wave (1 s) and jump (2 s), the bones and slots body and arm, and the events step and
 * land.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "SkeletonTestFiles.h"
#include "engine/base/Log.h"
#include "engine/node/Node.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/skeleton/RZSkeletonData.h"
#include "framework/skeleton/RZSkeletonDataCache.h"
#include "skeleton/Runtime.h"

using rzskeltest::fixture;
using rzskeltest::HeroNodeTest;

namespace {
using RZSkeletonAnimationTest = HeroNodeTest;
}  // namespace

// Nodes made from files take their data from the cache and hold a reference to the entry without
// owning the parsed skeleton. The entry can be freed once the cache's own reference is the only
// one left, and then only by a purge.
TEST_F(RZSkeletonAnimationTest, NodesFromTheSameFilesShareOneCacheEntryThatOutlivesThem) {
    RZSkeletonData* entry = RZSkeletonDataCache::getInstance()->getSkeletonData(json);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(node->getRZSkeletonData(), entry);
    EXPECT_EQ(node->getSkeletonData(), entry->getSkeletonData());
    EXPECT_FALSE(node->isOwnsSkeletonData());
    EXPECT_EQ(node->getSkeletonDataFile(), "");  // not recorded on this path
    EXPECT_TRUE(node->isCascadeOpacityEnabled());
    EXPECT_TRUE(node->isCascadeColorEnabled());

    std::string base = fixture("hero");
    RZSkeletonAnimation* second = keep(RZSkeletonAnimation::createWithFile(base));  // ".json", ".atlas" added
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getRZSkeletonData(), entry);
    EXPECT_EQ(entry->getReferenceCount(), 3u);  // the cache and two nodes

    // The nodes keep the entry through a purge; once they are gone the next purge frees it.
    RZSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
    EXPECT_EQ(RZSkeletonDataCache::getInstance()->getSkeletonData(json), entry);
    // This releases node as well as second, so neither may be used below. Clearing the list leaves
    // no pointer to a released node in it.
    for (engine::Ref* n : made) n->release();
    made.clear();
    // The entry can still be read here because the cache holds it. After the next purge the
    // pointer is dead, so the last check asks the cache by file name, and that lookup does not
    // load the file again.
    EXPECT_EQ(entry->getReferenceCount(), 1u);
    RZSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
    EXPECT_EQ(RZSkeletonDataCache::getInstance()->getSkeletonData(json), nullptr);

    EXPECT_EQ(RZSkeletonAnimation::createWithFile(fixture("none.json"), atlas), nullptr);
    // The cast chooses between the overloads of createWithData, which a plain nullptr could not
    // do.
    EXPECT_EQ(RZSkeletonAnimation::createWithData(static_cast<RZSkeletonData*>(nullptr)), nullptr);
}

// A node given an atlas parses its own skeleton data, owns it and has no cache entry. A node given
// that raw data only borrows it, so the borrower must be gone before the owner. The atlas belongs
// to neither and is disposed of by the test after both.
TEST_F(RZSkeletonAnimationTest, NodesOnDataTheCallerKeepsOrOnTheirOwnParse) {
    spAtlas* ownAtlas = spAtlas_createFromFile(atlas.c_str(), nullptr);
    ASSERT_NE(ownAtlas, nullptr);
    {
        RZSkeletonAnimation* owning = keep(RZSkeletonAnimation::createWithFile(json, ownAtlas, 1.f));
        ASSERT_NE(owning, nullptr);
        EXPECT_TRUE(owning->isOwnsSkeletonData());
        EXPECT_EQ(owning->getRZSkeletonData(), nullptr);
        EXPECT_NE(owning->playAnimation("idle", true), nullptr);

        RZSkeletonAnimation* sharing = keep(RZSkeletonAnimation::createWithData(owning->getSkeletonData()));
        ASSERT_NE(sharing, nullptr);
        EXPECT_FALSE(sharing->isOwnsSkeletonData());
        EXPECT_EQ(sharing->getSkeletonData(), owning->getSkeletonData());
        // The sharing node goes first: the data belongs to the owning one.
        made.pop_back();
        // Each node is taken off made before it is released, so the list never points at a freed
        // node.
        sharing->release();
        made.pop_back();
        owning->release();
    }
    // A missing file and a missing atlas both give a null node, and the caller's atlas is still
    // its own to dispose of after the failure.
    EXPECT_EQ(RZSkeletonAnimation::createWithFile(fixture("none.json"), ownAtlas, 1.f), nullptr);
    EXPECT_EQ(RZSkeletonAnimation::createWithFile(json, static_cast<spAtlas*>(nullptr), 1.f), nullptr);
    spAtlas_dispose(ownAtlas);
}

// Each track has two names: the one playing now, which is empty when nothing plays, and the one
// last started, which stays after a stop. Starting track 2 leaves the unused track 1 below it with
// an empty name.
TEST_F(RZSkeletonAnimationTest, TracksRememberTheAnimationTheyLastStarted) {
    EXPECT_EQ(node->getAnimationName(0), "");
    EXPECT_EQ(node->playAnimation("nope", true, 0), nullptr);
    ASSERT_NE(node->playAnimation("idle", true, 0), nullptr);
    ASSERT_NE(node->playAnimation("wave", false, 2), nullptr);
    node->update(0.1f);
    EXPECT_EQ(node->getAnimationName(0), "idle");
    EXPECT_EQ(node->getPlayingAnimationName(0), "idle");
    EXPECT_EQ(node->getAnimationName(2), "wave");
    EXPECT_EQ(node->getAnimationName(1), "");

    node->stopAnimation(0);
    node->update(0.1f);
    EXPECT_EQ(node->getPlayingAnimationName(0), "");
    EXPECT_EQ(node->getAnimationName(0), "idle");  // kept after the entry ended
    node->stopAllAnimation();
    // Stopping everything takes effect at once; no update is needed before the playing name is
    // empty.
    EXPECT_EQ(node->getPlayingAnimationName(2), "");
    EXPECT_EQ(node->getAnimationName(2), "wave");

    // Lookups use the name as it stands in the skeleton, so "aniIdle" does not find "idle".
    EXPECT_NE(node->getAnimation("jump"), nullptr);
    EXPECT_EQ(node->getAnimation("aniIdle"), nullptr);
    ASSERT_NE(node->getEvent("step"), nullptr);
    EXPECT_EQ(node->getEvent("step")->stringValue, "left");
    EXPECT_EQ(node->getEvent("none"), nullptr);
}

// Tracks that are empty, negative or beyond those in use answer false for the loop flag, so
// callers need not check the index first.
TEST_F(RZSkeletonAnimationTest, LoopFlagAndCompletionPerTrack) {
    node->playAnimation("idle", true, 0);
    node->playAnimation("wave", false, 1);
    struct Case {
        int track;
        bool loop;
    } cases[] = {{0, true}, {1, false}, {2, false}, {-1, false}, {50, false}};
    for (const Case& c : cases) EXPECT_EQ(node->isAnimationLoop(c.track), c.loop) << "track " << c.track;

    // wave lasts 1 s: not done half way, done at its end, and an empty track counts as done.
    node->update(0.5f);
    EXPECT_FALSE(node->isSkeletonAniCompleted(1));
    // The two halves add up to exactly 1 s, so this also pins the edge: a time equal to the
    // duration counts as completed.
    node->update(0.5f);
    EXPECT_TRUE(node->isSkeletonAniCompleted(1));
    EXPECT_EQ(node->getPlayingAnimationName(1), "wave");  // held at its last pose
    EXPECT_TRUE(node->isSkeletonAniCompleted(3));
}

// A delay of 0 does not start the queued animation at once; it waits for the current one to end.
// At 0.6 s wave is still playing, and after 1.3 s in all jump has taken over and its 2 s are not
// yet up.
TEST_F(RZSkeletonAnimationTest, QueuedAnimationsFollowTheCurrentOne) {
    std::vector<std::string> completed;
    // The name is read inside the listener, so the test also shows that the finished animation is
    // still the track's current one when the listener runs.
    node->setCompleteListener(
        [&](int track, int) { completed.push_back(node->getPlayingAnimationName(track)); });
    node->playAnimation("wave", false, 0);
    ASSERT_NE(node->addAnimation("jump", false, 0, 0.f), nullptr);
    EXPECT_EQ(node->addAnimation("nope", false, 0, 0.f), nullptr);
    node->update(0.6f);
    EXPECT_EQ(node->getPlayingAnimationName(0), "wave");
    node->update(0.6f);
    node->update(0.1f);
    EXPECT_EQ(node->getPlayingAnimationName(0), "jump");
    EXPECT_EQ(node->getAnimationName(0), "jump");
    EXPECT_FALSE(node->isSkeletonAniCompleted(0));
    ASSERT_FALSE(completed.empty());
    EXPECT_EQ(completed.front(), "wave");
}

// Reverse play is forward play with the node's time scale at -1 and the entry moved to 0.01 s
// before the end: 2 - 0.01 = 1.99, and 1.49 after half a second.
TEST_F(RZSkeletonAnimationTest, ReversePlayStartsNearTheEndAndRunsBackUntilPlayedForwardAgain) {
    spTrackEntry* entry = node->playAnimationReverse("jump", false);  // 2 s, root rises 0 -> 100
    ASSERT_NE(entry, nullptr);
    EXPECT_NEAR(entry->time, 1.99f, 1e-4);
    EXPECT_FLOAT_EQ(node->getTimeScale(), -1.f);
    // The root is read before any update, so the starting pose must already have been applied by
    // the play call. Otherwise the first frame would show the pose from before.
    float high = node->getSkeleton()->root->y;
    EXPECT_GT(high, 95.f);
    node->update(0.5f);
    EXPECT_NEAR(entry->time, 1.49f, 1e-4);
    EXPECT_LT(node->getSkeleton()->root->y, high);

    // Playing forward has to put the time scale back to 1, or this animation would run backwards
    // from 0. The reverse entry is replaced here and is not read again.
    spTrackEntry* forward = node->playAnimation("jump", false);
    EXPECT_FLOAT_EQ(node->getTimeScale(), 1.f);
    node->update(0.5f);
    EXPECT_NEAR(forward->time, 0.5f, 1e-4);

    // A looping reverse play starts a whole number of loops in, just short of a loop's end.
    spTrackEntry* looping = node->playAnimationReverse("idle", true);
    ASSERT_NE(looping, nullptr);
    // Starting at 9999.99 leaves about 10000 s of backward play before time reaches 0. Floats of
    // this size are about 0.001 apart, so the check needs a wider tolerance than the ones above.
    EXPECT_NEAR(looping->time, 10000.f - 0.01f, 0.01f);
    EXPECT_EQ(node->playAnimationReverse("nope", false), nullptr);
}

// Three names make six ordered pairs, each mixed over 0.25 s in both directions. The list form
// skips a name paired with itself, so wave to wave and jump to jump stay at 0.
TEST_F(RZSkeletonAnimationTest, MixesForEveryOrderedPairOfTheNames) {
    const char* names[] = {"idle", "wave", "jump"};
    node->setAnimationMix(names, 3, 0.25f, 0);
    node->setAnimationMix("idle", "idle", 0.5f);  // allowed by itself, not made by the list form
    const spAnimationStateData* data = node->getState()->data;
    for (const char* from : names) {
        for (const char* to : names) {
            // Comparing through std::string compares the text; two const char pointers would be
            // compared by address.
            float expected = std::string(from) == to ? (std::string(from) == "idle" ? 0.5f : 0.f) : 0.25f;
            EXPECT_FLOAT_EQ(
                spAnimationStateData_getMix(data, node->getAnimation(from), node->getAnimation(to)), expected)
                << from << " -> " << to;
        }
    }
}

// The node's time scale and the entry's multiply. With the node at 2, an update of 0.25 moves a
// running entry by 0.5, while a paused entry stays where it is.
TEST_F(RZSkeletonAnimationTest, PausingTheNodeOrOneEntry) {
    spTrackEntry* idle = node->playAnimation("idle", true, 0);
    spTrackEntry* wave = node->playAnimation("wave", true, 1);
    node->pauseAllAnimation();
    node->update(0.5f);
    EXPECT_FLOAT_EQ(idle->time, 0.f);
    node->resumeAllAnimation(2.f);
    node->pauseAnimation(wave);
    node->update(0.25f);
    EXPECT_FLOAT_EQ(idle->time, 0.5f);
    EXPECT_FLOAT_EQ(wave->time, 0.f);
    node->resumeAnimation(wave, 1.f);
    node->seekAnimation(idle, 0.1f);
    node->update(0.25f);
    // The seek sets the entry's time and play goes on from there: 0.1 + 0.25 * 2 = 0.6. Wave,
    // running again at an entry scale of 1, goes from 0 to 0.5.
    EXPECT_FLOAT_EQ(idle->time, 0.6f);
    EXPECT_FLOAT_EQ(wave->time, 0.5f);
    // Null entries are accepted and ignored, so the result of a failed play call can be passed on.
    node->pauseAnimation(nullptr);
    node->seekAnimation(nullptr, 1.f);
}

// The lookup gives the time of a matching event key, or -1 when there is none, since 0 is a real
// time: land fires at the very start of wave. A null string matches any key, and timeline -1
// searches them all; other negative or too large indices find nothing.
TEST_F(RZSkeletonAnimationTest, EventTimesByNameStringAndTimeline) {
    // The event timeline's index in "wave".
    const spAnimation* wave = node->getAnimation("wave");
    int eventTimeline = -1;
    for (size_t i = 0; i < wave->timelines.size(); ++i) {
        if (wave->timelines[i]->type == SP_TIMELINE_EVENT) eventTimeline = static_cast<int>(i);
    }
    ASSERT_GE(eventTimeline, 0);
    // Any other timeline will do, as the point is that a valid index of the wrong kind finds no
    // event.
    const int otherTimeline = eventTimeline == 0 ? 1 : 0;
    struct Case {
        const char* animation;
        const char* event;
        const char* string;
        int timeline;
        float time;
    } cases[] = {
        {"idle", "step", nullptr, -1, 0.5f},
        {"wave", "step", nullptr, -1, 1.f},
        {"wave", "land", nullptr, -1, 0.f},
        {"wave", "step", "right", -1, 1.f},
        {"idle", "step", "left", -1, 0.5f},  // the event's own string when the key sets none
        {"idle", "step", "right", -1, -1.f},
        {"wave", "step", nullptr, eventTimeline, 1.f},
        {"wave", "step", nullptr, otherTimeline, -1.f},
        {"wave", "step", nullptr, 99, -1.f},  // no such timeline
        {"wave", "step", nullptr, -7, -1.f},
        {"wave", "jump", nullptr, -1, -1.f},
        {"nope", "step", nullptr, -1, -1.f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(node->getAnimationEventTime(c.animation, c.event, c.string, c.timeline), c.time)
            << c.animation << " " << c.event << " " << (c.string ? c.string : "-") << " " << c.timeline;
    }
}

// Opacity is set and read as 0 to 255, with values outside clamped, while the slot itself holds an
// alpha from 0 to 1. Fades are kept by slot name and moved on by update.
TEST_F(RZSkeletonAnimationTest, SlotOpacityAndTimedFades) {
    struct Case {
        int set;
        int got;
    } cases[] = {{255, 255}, {128, 128}, {0, 0}, {300, 255}, {-5, 0}};
    for (const Case& c : cases) {
        node->setSlotOpacity("arm", c.set);
        EXPECT_EQ(node->getSlotOpacity("arm"), c.got) << c.set;
    }
    // An unknown slot is skipped when set and reads as fully opaque.
    node->setSlotOpacity("none", 10);
    EXPECT_EQ(node->getSlotOpacity("none"), 255);

    spSlot* body = node->findSlot("body");
    node->slotFadeTo("body", 0.f, 0);  // no duration: nothing
    node->slotFadeTo("none", 1.f, 0);
    node->update(0.1f);
    EXPECT_FLOAT_EQ(body->a, 1.f);

    node->slotFadeOut("body", 0.5f);
    node->update(0.25f);
    // Half of the 0.5 s has passed, so alpha has gone from 1 to 0.5. The later step of 0.3 s is
    // longer than the 0.25 s left and must not take it below 0.
    EXPECT_NEAR(body->a, 0.5f, 1e-5);
    node->update(0.f);  // no time, no step
    EXPECT_NEAR(body->a, 0.5f, 1e-5);
    node->update(0.3f);
    EXPECT_FLOAT_EQ(body->a, 0.f);  // stops at the target, not below
    // Alpha is changed by hand to see whether anything still writes to it. A fade left behind
    // after reaching its target would pull it back to 0.
    body->a = 0.3f;
    node->update(0.1f);
    EXPECT_FLOAT_EQ(body->a, 0.3f);  // the finished fade is gone

    // A new fade of the same slot replaces the running one; stopping leaves the alpha where it is.
    node->slotFadeIn("body", 0.7f);
    // The target 51 is 51 / 255 = 0.2, and half way from 0.3 that is 0.25. Had the fade in kept
    // running beside this one, alpha would have been pushed up as well.
    node->slotFadeTo("body", 1.f, 51);  // 0.3 -> 0.2 over 1 s
    node->update(0.5f);
    EXPECT_NEAR(body->a, 0.25f, 1e-5);
    node->stopSlotFadeTo("body");
    node->update(0.5f);
    EXPECT_NEAR(body->a, 0.25f, 1e-5);

    node->slotFadeIn("body", 1.f);
    node->slotFadeIn("head", 1.f);
    node->setSlotOpacity("head", 0);
    // Clearing drops the fades of all slots at once: body stays at 0.25 and head at the 0 just
    // set, although both were on their way to full opacity.
    node->clearSlotFadeTo();
    node->update(0.5f);
    EXPECT_NEAR(body->a, 0.25f, 1e-5);
    EXPECT_EQ(node->getSlotOpacity("head"), 0);
    // Already at the asked opacity: no fade.
    node->slotFadeTo("head", 1.f, 0);
    // With head moved off the target, a fade wrongly created by the call above would show as a
    // change during the update.
    node->setSlotOpacity("head", 100);
    node->update(0.5f);
    EXPECT_EQ(node->getSlotOpacity("head"), 100);
}

// Plain bone and slot positions are in the skeleton's own space and ignore the node. World
// positions go through the node's transform: 300 + 2 * 20 = 340 and 200 + 2 * 40 = 280.
TEST_F(RZSkeletonAnimationTest, BonePositionsAndSlotPlacement) {
    node->setPosition(300.f, 200.f);
    node->setScale(2.f);
    // Setup pose: body bone at (0, 10), arm at (20, 40) in the skeleton.
    EXPECT_EQ(node->getBonePosition("arm"), engine::Vec2(20.f, 40.f));
    EXPECT_EQ(node->getSlotPosition("arm"), engine::Vec2(20.f, 40.f));
    EXPECT_EQ(node->getBoneWorldPosition("arm"), engine::Vec2(340.f, 280.f));
    EXPECT_EQ(node->getSlotWorldPosition("arm"), engine::Vec2(340.f, 280.f));
    EXPECT_EQ(node->getBonePosition("none"), engine::Vec2::ZERO);
    EXPECT_EQ(node->getSlotPosition("none"), engine::Vec2::ZERO);

    // The body picture (32 x 32) sits 16 above its bone: the bone is at the middle of its bottom edge.
    engine::Vec2 anchor = node->getSlotAnchorPoint("body");
    EXPECT_NEAR(anchor.x, 0.5f, 1e-5);
    EXPECT_NEAR(anchor.y, 0.f, 1e-5);
    // The arm (x 8, turned -90 degrees, 16 x 32): the bone lies outside the picture's left edge.
    anchor = node->getSlotAnchorPoint("arm");
    EXPECT_NEAR(anchor.x, 0.5f, 1e-5);
    // The turn of -90 degrees brings the offset of 8 onto the picture's height of 32, so the
    // anchor moves down from the centre to 0.25 and stays centred across.
    EXPECT_NEAR(anchor.y, 0.5f - 8.f / 32.f, 1e-5);
    EXPECT_EQ(node->getSlotAnchorPoint("cape"), engine::Vec2(0.5f, 0.5f));  // a mesh: no region box

    engine::Vec2 position;
    engine::Size size;
    // Starts at 1 so that the 0 expected below can only come from getSlotInfo writing it.
    float rotation = 1.f;
    ASSERT_TRUE(node->getSlotInfo("arm", anchor, position, size, rotation));
    EXPECT_EQ(position, engine::Vec2(320.f, 240.f));  // node position + slot position, unscaled
    EXPECT_EQ(size, engine::Size(16.f, 32.f));
    // The rotation is the bone's own, without the picture's turn of -90 degrees. Changing the bone
    // below shows in the next call without an update.
    EXPECT_FLOAT_EQ(rotation, 0.f);
    node->findBone("arm")->rotation = 30.f;
    ASSERT_TRUE(node->getSlotInfo("arm", anchor, position, size, rotation));
    EXPECT_FLOAT_EQ(rotation, 30.f);
    EXPECT_FALSE(node->getSlotInfo("cape", anchor, position, size, rotation));
    EXPECT_FALSE(node->getSlotInfo("none", anchor, position, size, rotation));
}

// The rectangle in node space must not change with the node's scale, even a negative one: 44 + 60
// = 104 wide and 102 + 40 = 142 high. The bounding box is in the parent's space, so the parent's
// 1000 is the whole difference to world space.
TEST_F(RZSkeletonAnimationTest, BoundsInParentNodeAndWorldSpace) {
    // Setup pose in the skeleton: x -60..44, y -40..102.
    engine::Node* parent = engine::Node::create();
    parent->retain();
    parent->setPosition(1000.f, 0.f);
    parent->addChild(node);
    struct Case {
        float sx, sy;
    } cases[] = {{2.f, 2.f}, {-2.f, 2.f}, {2.f, -0.5f}, {-1.f, -1.f}};
    for (const Case& c : cases) {
        // At scale (-2, 2) the skeleton's right edge becomes the box's left one: 300 - 2 * 44 =
        // 212 in the parent, 1212 in the world. The box still has a positive size, 208 by 284.
        node->setPosition(300.f, 200.f);
        node->setScale(c.sx, c.sy);
        engine::Rect inNode = node->getContentRectInNode();
        EXPECT_NEAR(inNode.origin.x, -60.f, 1e-3) << c.sx << "," << c.sy;
        EXPECT_NEAR(inNode.origin.y, -40.f, 1e-3) << c.sx << "," << c.sy;
        EXPECT_NEAR(inNode.size.width, 104.f, 1e-3) << c.sx << "," << c.sy;
        EXPECT_NEAR(inNode.size.height, 142.f, 1e-3) << c.sx << "," << c.sy;
        engine::Rect world = node->getContentRectInWorld();
        EXPECT_NEAR(world.origin.x, node->getBoundingBox().origin.x + 1000.f, 1e-3);
        EXPECT_EQ(node->getContentScaleSize(), node->getBoundingBox().size);
    }
    // Turned, the box is the node-space rectangle through the node's transform.
    node->setScale(1.f);
    node->setRotation(90.f);
    engine::Rect turned = node->getBoundingBox();
    EXPECT_NEAR(turned.size.width, 142.f, 1e-3);
    EXPECT_NEAR(turned.size.height, 104.f, 1e-3);
    // The skeleton's lowest y, -40, becomes the left edge, and width and height change places.
    EXPECT_NEAR(turned.origin.x, 300.f - 40.f, 1e-3);  // clockwise: skeleton +y goes to parent +x
    parent->release();
}

// An effect that takes itself away when its animation completes: the node's own bookkeeping after
// the animation step (bone-bound nodes, slot fades) must not run on a freed node.
TEST_F(RZSkeletonAnimationTest, ACompleteListenerMayDropTheLastReferenceToItsNode) {
    RZSkeletonAnimation* effect = RZSkeletonAnimation::createWithFile(json, atlas);
    ASSERT_NE(effect, nullptr);
    effect->retain();
    // Clearing the pool drops the reference left by creation, so the test's own retain is the only
    // one. Without this the release in the listener would not destroy the node, and the test would
    // prove nothing.
    engine::AutoreleasePool::getInstance()->clear();
    ASSERT_EQ(effect->getReferenceCount(), 1u);
    engine::Node* follower = engine::Node::create();
    follower->retain();
    // The bound node gives the update some work after the animation step, which is the part that
    // must be skipped once the node is gone.
    ASSERT_TRUE(effect->bindNodeToBone(follower, "root"));
    int completes = 0;
    effect->setCompleteListener([&completes, effect](int, int) {
        ++completes;
        effect->release();
    });
    effect->playAnimation("wave", false, 0);
    // 3 s is well past the end of wave, so the listener runs inside this call. From here on effect
    // is dead, and only the counter and the separately retained follower may be used.
    effect->update(3.f);
    EXPECT_EQ(completes, 1);
    follower->release();
}

// Bones, slots, skins and animations the game names must be in its skeleton: each miss is one error
// line naming the file and the name; the has* forms ask quietly.
TEST_F(RZSkeletonAnimationTest, ANameTheSkeletonLacksIsOneErrorLineNamingTheFile) {
    node->setSourceName("hero.json");
    engine::LogSink::setCapture(true);
    // Throws away what was logged before, so that only the lookups below are counted.
    engine::LogSink::takeRecords();
    EXPECT_EQ(node->findBone("rail_01"), nullptr);
    EXPECT_EQ(node->findSlot("nest"), nullptr);
    EXPECT_FALSE(node->setSkin("gold"));
    EXPECT_EQ(node->playAnimation("aniFly", false, 0), nullptr);
    EXPECT_FALSE(node->bindNodeToBone(engine::Node::create(), "hook"));
    // The quiet forms repeat the missing names. Any error from them would add a line and break the
    // exact comparison at the end.
    EXPECT_FALSE(node->hasBone("rail_01"));
    EXPECT_FALSE(node->hasSlot("nest"));
    EXPECT_FALSE(node->hasSkin("gold"));
    EXPECT_FALSE(node->hasAnimation("aniFly"));
    std::vector<std::string> errors;
    for (const engine::LogRecord& r : engine::LogSink::takeRecords())
        if (r.priority == engine::LogPriority::Error) errors.push_back(r.message);
    // Capture is switched off before the comparison, so a mismatch cannot leave it on for later
    // tests.
    engine::LogSink::setCapture(false);
    // The lines are expected in call order, one for each miss, which is why the bone asked for by
    // bindNodeToBone comes last.
    const std::vector<std::string> expected = {
        "\"hero.json\" has no bone \"rail_01\"", "\"hero.json\" has no slot \"nest\"",
        "\"hero.json\" has no skin \"gold\"", "\"hero.json\" has no animation \"aniFly\"",
        "\"hero.json\" has no bone \"hook\""};
    EXPECT_EQ(errors, expected);
}
