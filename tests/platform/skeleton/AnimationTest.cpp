#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkeletonFixtures.h"

using skeletontest::Hero;

namespace {

struct Posed : Hero {
    spSkeleton* skeleton = nullptr;
    Posed() {
        if (data) skeleton = spSkeleton_create(data);
    }
    ~Posed() { spSkeleton_dispose(skeleton); }
    spBone* bone(const char* name) { return spSkeleton_findBone(skeleton, name); }
    spSlot* slot(const char* name) { return spSkeleton_findSlot(skeleton, name); }
    const spAnimation* animation(const char* name) { return spSkeletonData_findAnimation(data, name); }
    void pose(const char* name, float time, bool loop = false) {
        spSkeleton_setToSetupPose(skeleton);
        spAnimation_apply(animation(name), skeleton, time, time, loop, nullptr);
    }
    std::vector<std::string> events(const char* name, float lastTime, float time, bool loop) {
        std::vector<spEvent*> fired;
        spAnimation_apply(animation(name), skeleton, lastTime, time, loop, &fired);
        std::vector<std::string> names;
        for (spEvent* e : fired) names.push_back(e->data->name + ":" + e->stringValue);
        return names;
    }
};

}  // namespace

TEST(Animation, InterpolatesBoneAndSlotKeys) {
    Posed p;
    ASSERT_NE(p.skeleton, nullptr);
    p.pose("idle", 0.5f);
    EXPECT_FLOAT_EQ(p.bone("arm")->rotation, 45.f);
    EXPECT_FLOAT_EQ(p.bone("body")->x, 5.f);
    EXPECT_FLOAT_EQ(p.bone("body")->y, 10.f);  // translation adds to the setup position
    spSlot* arm = p.slot("arm");
    EXPECT_FLOAT_EQ(arm->r, 1.f);
    EXPECT_FLOAT_EQ(arm->g, 0.5f);
    EXPECT_FLOAT_EQ(arm->a, 0.5f);

    // Past the last key holds it; looping wraps the time.
    p.pose("idle", 3.f);
    EXPECT_FLOAT_EQ(p.bone("arm")->rotation, 90.f);
    p.pose("idle", 3.25f, true);
    EXPECT_FLOAT_EQ(p.bone("arm")->rotation, 22.5f);

    // Stepped keys hold until the next key; scale keys multiply the setup scale.
    p.pose("wave", 0.99f);
    EXPECT_FLOAT_EQ(p.bone("head")->scaleX, 1.f);
    p.pose("wave", 1.f);
    EXPECT_FLOAT_EQ(p.bone("head")->scaleX, 2.f);
    EXPECT_FLOAT_EQ(p.bone("head")->scaleY, 0.5f);

    // The symmetric ease curve passes the middle at half the way and starts slow.
    p.pose("jump", 1.f);
    EXPECT_NEAR(p.bone("root")->y, 50.f, 0.01f);
    p.pose("jump", 0.5f);
    EXPECT_LT(p.bone("root")->y, 25.f);
    EXPECT_GT(p.bone("root")->y, 0.f);
}

TEST(Animation, MixBlendsTowardsTheKeysAlongTheShortWayRound) {
    Posed p;
    ASSERT_NE(p.skeleton, nullptr);
    spBone* arm = p.bone("arm");
    arm->rotation = -170.f;
    // wave holds the arm at 60: from -170 the short way is down through -180 (130 degrees), not up
    // (230 degrees).
    spAnimation_mix(p.animation("wave"), p.skeleton, 0.f, 0.f, false, nullptr, 0.5f);
    EXPECT_FLOAT_EQ(arm->rotation, -170.f - 65.f);
}

TEST(Animation, AttachmentDrawOrderAndDeformKeys) {
    Posed p;
    ASSERT_NE(p.skeleton, nullptr);
    p.pose("wave", 0.25f);
    EXPECT_NE(p.slot("glow")->attachment, nullptr);
    EXPECT_EQ(p.skeleton->drawOrder, p.skeleton->slots);

    p.pose("wave", 0.6f);
    EXPECT_EQ(p.slot("glow")->attachment, nullptr);
    // head moved four places towards the back; the others keep their order.
    std::vector<std::string> order;
    for (spSlot* s : p.skeleton->drawOrder) order.push_back(s->data->name);
    EXPECT_EQ(order, (std::vector<std::string>{"head", "body", "cape", "tail", "arm", "glow", "box"}));

    p.pose("wave", 0.8f);  // the key without offsets is the setup order
    EXPECT_EQ(p.skeleton->drawOrder, p.skeleton->slots);

    // The deform keys move the cape's second and third vertices 8 to the right over the second.
    spSlot* cape = p.slot("cape");
    p.pose("wave", 0.5f);
    ASSERT_EQ(cape->attachmentVertices.size(), 8u);
    EXPECT_FLOAT_EQ(cape->attachmentVertices[0], -40.f);
    EXPECT_FLOAT_EQ(cape->attachmentVertices[2], -20.f);
    EXPECT_FLOAT_EQ(cape->attachmentVertices[4], -20.f);
    EXPECT_FLOAT_EQ(cape->attachmentVertices[5], 32.f);
    // Changing the attachment drops the deform of the old one.
    spSlot_setAttachment(cape, nullptr);
    EXPECT_TRUE(cape->attachmentVertices.empty());
}

TEST(Animation, EventsFireForKeysInTheHalfOpenInterval) {
    Posed p;
    ASSERT_NE(p.skeleton, nullptr);
    using Names = std::vector<std::string>;
    struct Case {
        const char* animation;
        float lastTime, time;
        bool loop;
        Names expected;
    } cases[] = {
        {"idle", 0.4f, 0.5f, false, {"step:left"}},
        {"idle", 0.5f, 0.6f, false, {}},
        {"idle", -1.f, 0.f, false, {}},
        {"wave", -1.f, 0.f, false, {"land:"}},  // a key at 0 fires on the first apply
        {"wave", 0.f, 0.5f, false, {}},
        {"wave", 0.9f, 1.f, false, {"step:right"}},
        {"idle", 0.9f, 1.6f, true, {"step:left"}},  // wrapped into the next loop
        {"wave", 0.9f, 1.1f, true, {"step:right", "land:"}},
        {"idle", 0.25f, 10000.25f, true, {"step:left"}},  // many loops in one step: once
        {"idle", 0.75f, 0.25f, false, {}},                // going back fires nothing without a loop
    };
    for (const Case& c : cases)
        EXPECT_EQ(p.events(c.animation, c.lastTime, c.time, c.loop), c.expected)
            << c.animation << " (" << c.lastTime << ", " << c.time << "]";
}
