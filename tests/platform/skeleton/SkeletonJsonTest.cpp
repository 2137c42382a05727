/*
 * Checks the JSON skeleton reader from both ends: what a good document turns into, and how a bad
 * one is refused. The first two tests take a skeleton already loaded by Hero, once at the default
 * scale and once at 2, and compare it with numbers fixed by the fixture files, so a change to
 * those files has to be matched here. The last test splices small documents together from strings
 * and passes them one after another to a single reader. Each bad document must give null, a reason
 * in the reader's error field and exactly one log line.
 */
#include <gtest/gtest.h>

#include <string>

#include "SkeletonFixtures.h"

using skeletontest::fixture;
using skeletontest::Hero;

// Walks the loaded data from bones through slots, skins and events to animations. The size checks
// use ASSERT because the lines after them index into those lists, and a short list would otherwise
// be read past its end.
TEST(SkeletonJson, ReadsBonesSlotsSkinsEventsAndAnimations) {
    Hero hero;
    ASSERT_NE(hero.data, nullptr);
    const spSkeletonData* d = hero.data;
    EXPECT_FLOAT_EQ(d->width, 120.f);
    ASSERT_EQ(d->bones.size(), 5u);
    EXPECT_EQ(d->bones[0]->name, "root");
    const spBoneData* arm = spSkeletonData_findBone(d, "arm");
    ASSERT_NE(arm, nullptr);
    // Compares pointers, not names: the parent link must lead to the same bone object that a
    // lookup by name returns.
    EXPECT_EQ(arm->parent, spSkeletonData_findBone(d, "body"));
    EXPECT_FLOAT_EQ(arm->x, 20.f);
    EXPECT_FLOAT_EQ(arm->length, 30.f);
    EXPECT_FLOAT_EQ(arm->scaleX, 1.f);
    EXPECT_TRUE(arm->inheritRotation);

    ASSERT_EQ(d->slots.size(), 7u);
    const spSlotData* glow = spSkeletonData_findSlot(d, "glow");
    ASSERT_NE(glow, nullptr);
    EXPECT_TRUE(glow->additiveBlending);
    // Colour channels are stored as fractions of 255, so an alpha byte of 128 becomes about 0.502.
    EXPECT_FLOAT_EQ(glow->a, 128.f / 255.f);
    EXPECT_EQ(glow->attachmentName, "glow");
    EXPECT_EQ(glow->boneData, spSkeletonData_findBone(d, "head"));

    ASSERT_EQ(d->skins.size(), 2u);
    ASSERT_NE(d->defaultSkin, nullptr);
    EXPECT_EQ(d->defaultSkin->name, "default");
    EXPECT_NE(spSkeletonData_findSkin(d, "red"), nullptr);

    // Each of these attachments carries the name of its slot, which is why the loop passes the
    // same string for the slot lookup and the attachment name. The type is checked because the
    // static_casts further down rely on it.
    struct Kind {
        const char* slot;
        spAttachmentType type;
    } kinds[] = {{"body", SP_ATTACHMENT_REGION},
                 {"cape", SP_ATTACHMENT_MESH},
                 {"tail", SP_ATTACHMENT_SKINNED_MESH},
                 {"box", SP_ATTACHMENT_BOUNDING_BOX},
                 {"glow", SP_ATTACHMENT_REGION}};
    for (const Kind& k : kinds) {
        spAttachment* a =
            spSkin_getAttachment(d->defaultSkin, spSkeletonData_findSlotIndex(d, k.slot), k.slot);
        ASSERT_NE(a, nullptr) << k.slot;
        EXPECT_EQ(a->type, k.type) << k.slot;
    }

    // The literal slot numbers from here on are positions in the fixture's slot list: cape 1, tail
    // 2, arm 3, head 4 and box 6. Reordering the slots there makes these lookups miss.
    auto* armRegion = static_cast<spRegionAttachment*>(spSkin_getAttachment(d->defaultSkin, 3, "arm"));
    EXPECT_FLOAT_EQ(armRegion->rotation, -90.f);
    EXPECT_EQ(armRegion->rendererObject, spAtlas_findRegion(hero.atlas, "arm"));
    auto* redHead =
        static_cast<spRegionAttachment*>(spSkin_getAttachment(spSkeletonData_findSkin(d, "red"), 4, "head"));
    ASSERT_NE(redHead, nullptr);
    // The skin files this attachment under "head", but its picture comes from the path, so the red
    // skin can replace the head without the slot asking for another name.
    EXPECT_EQ(redHead->path, "head-red");
    EXPECT_EQ(redHead->rendererObject, spAtlas_findRegion(hero.atlas, "head-red"));

    auto* cape = static_cast<spMeshAttachment*>(spSkin_getAttachment(d->defaultSkin, 1, "cape"));
    // Eight floats are four x, y pairs, and six indices are two triangles. A hull length of 4
    // means that all four vertices lie on the outline.
    ASSERT_EQ(cape->vertices.size(), 8u);
    ASSERT_EQ(cape->triangles.size(), 6u);
    EXPECT_EQ(cape->hullLength, 4);
    // Region UVs (0, 1) map to the region's bottom-left in the page: cape sits at x 48..64, y 0..32.
    EXPECT_FLOAT_EQ(cape->uvs[0], 0.75f);
    // The page is 64 by 64, so the first vertex gets 48/64 = 0.75 and 32/64 = 0.5. The third
    // vertex, at uvs[4] and uvs[5], is the region's top-right corner: 64/64 = 1 and 0/64 = 0.
    EXPECT_FLOAT_EQ(cape->uvs[1], 0.5f);
    EXPECT_FLOAT_EQ(cape->uvs[4], 1.f);
    EXPECT_FLOAT_EQ(cape->uvs[5], 0.f);

    auto* tail = static_cast<spSkinnedMeshAttachment*>(spSkin_getAttachment(d->defaultSkin, 2, "tail"));
    EXPECT_EQ(tail->vertexCount(), 4);
    // A flat list of runs, one per vertex: a count, then that many bone indices. It reads as {0},
    // {0}, {1, 4}, {4}, so the third vertex follows two bones and there are five influences in
    // all.
    EXPECT_EQ(tail->bones, (std::vector<int>{1, 0, 1, 0, 2, 1, 4, 1, 4}));
    // Each influence takes three floats, x, y and weight, so five of them make 15. Index 11 is 3 *
    // 3 + 2, the weight of the fourth influence, which is the third vertex's share of bone 4.
    EXPECT_EQ(tail->weights.size(), 15u);
    EXPECT_FLOAT_EQ(tail->weights[11], 0.5f);

    auto* box = static_cast<spBoundingBoxAttachment*>(spSkin_getAttachment(d->defaultSkin, 6, "box"));
    EXPECT_EQ(box->vertices, (std::vector<float>{-16, 0, 16, 0, 16, 32, -16, 32}));

    ASSERT_EQ(d->events.size(), 2u);
    const spEventData* step = spSkeletonData_findEvent(d, "step");
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->intValue, 1);
    EXPECT_EQ(step->stringValue, "left");

    ASSERT_EQ(d->animations.size(), 3u);
    struct Duration {
        const char* name;
        float seconds;
        size_t timelines;
    } durations[] = {{"idle", 1.f, 4}, {"wave", 1.f, 6}, {"jump", 2.f, 1}};
    // The name is streamed into each check because a failure inside the loop would not otherwise
    // show which animation it belongs to.
    for (const Duration& e : durations) {
        const spAnimation* a = spSkeletonData_findAnimation(d, e.name);
        ASSERT_NE(a, nullptr) << e.name;
        EXPECT_FLOAT_EQ(a->duration, e.seconds) << e.name;
        EXPECT_EQ(a->timelines.size(), e.timelines) << e.name;
    }

    // Event keys take the event's values unless they carry their own.
    const spAnimation* wave = spSkeletonData_findAnimation(d, "wave");
    // Stays null if the animation has no event timeline, which the ASSERT below catches before the
    // pointer is used.
    const spEventTimeline* events = nullptr;
    for (const spTimeline* t : wave->timelines)
        if (t->type == SP_TIMELINE_EVENT) events = static_cast<const spEventTimeline*>(t);
    ASSERT_NE(events, nullptr);
    // frames and events run in parallel: frames[i] is the time at which events[i] fires, so two
    // frames also mean two events to index.
    ASSERT_EQ(events->frames.size(), 2u);
    EXPECT_EQ(events->events[0]->data->name, "land");
    EXPECT_EQ(events->events[1]->stringValue, "right");
    EXPECT_EQ(events->events[1]->intValue, 7);
    EXPECT_FLOAT_EQ(events->events[1]->floatValue, 2.5f);
    EXPECT_FLOAT_EQ(events->frames[1], 1.f);

    // A name that matches nothing gives null from each kind of lookup.
    EXPECT_EQ(spSkeletonData_findAnimation(d, "fly"), nullptr);
    EXPECT_EQ(spSkeletonData_findBone(d, "wing"), nullptr);
    EXPECT_EQ(spSkeletonData_findSlot(d, "wing"), nullptr);
    EXPECT_EQ(spSkeletonData_findEvent(d, "wing"), nullptr);
    EXPECT_EQ(spSkeletonData_findSkin(d, "blue"), nullptr);
}

// Loads the same skeleton at scale 2, so the arm's x of 20 and length of 30 from the test above
// must come out as 40 and 60.
TEST(SkeletonJson, ScaleAppliesToLengthsButNotToScaleKeys) {
    Hero hero(2.f);
    ASSERT_NE(hero.data, nullptr);
    const spBoneData* arm = spSkeletonData_findBone(hero.data, "arm");
    EXPECT_FLOAT_EQ(arm->x, 40.f);
    EXPECT_FLOAT_EQ(arm->length, 60.f);
    auto* body = static_cast<spRegionAttachment*>(spSkin_getAttachment(hero.data->defaultSkin, 0, "body"));
    // Attachments scale in size as well as position: the body picture is 32 wide and sits 16 above
    // its bone at scale 1.
    EXPECT_FLOAT_EQ(body->width, 64.f);
    EXPECT_FLOAT_EQ(body->y, 32.f);
    for (const spTimeline* t : spSkeletonData_findAnimation(hero.data, "idle")->timelines)
        if (t->type == SP_TIMELINE_TRANSLATE) {
            // Translate keys are stored as time, x, y, so index 4 is 1 * 3 + 1, the x of the
            // second key. It is a length and therefore carries the factor of 2.
            EXPECT_FLOAT_EQ(static_cast<const spTranslateTimeline*>(t)->frames[4], 20.f);
        }
    for (const spTimeline* t : spSkeletonData_findAnimation(hero.data, "wave")->timelines)
        if (t->type == SP_TIMELINE_SCALE) {
            // Scale keys have the same three-float layout, which is what lets them be read through
            // spTranslateTimeline. Their values are factors, not lengths, so multiplying them by
            // the reader's scale would enlarge the skeleton twice over.
            EXPECT_FLOAT_EQ(static_cast<const spTranslateTimeline*>(t)->frames[4], 2.f);
        }
}

namespace {

// A small valid document with one part swapped for the case's text.
std::string document(const std::string& bones, const std::string& slots, const std::string& skins,
                     const std::string& animations, const std::string& events = "{}") {
    // The parts are pasted in as raw JSON, without quoting or checking, so a caller can put a
    // malformed value in any of them. Events come last in the parameters because most callers
    // leave them empty.
    return "{\"bones\": " + bones + ", \"slots\": " + slots + ", \"skins\": " + skins +
           ", \"events\": " + events + ", \"animations\": " + animations + "}";
}

// These three depend on each other: the slot hangs on bone "b", and the skin fills slot "s" with
// "body", a region the atlas must have. The cases also count on their sizes: with two bones, index
// 9 is out of range, and with one slot, so is a draw-order offset of 3.
const std::string kBones = R"([{"name": "root"}, {"name": "b", "parent": "root"}])";
const std::string kSlots = R"([{"name": "s", "bone": "b", "attachment": "body"}])";
const std::string kSkins = R"({"default": {"s": {"body": {"width": 10, "height": 10}}}})";

}  // namespace

// One reader serves all the cases, so every failed read has to replace the reason left by the one
// before it.
TEST(SkeletonJson, MalformedDocumentsGiveNullWithTheReasonAndOneLogLine) {
    spAtlas* atlas = spAtlas_createFromFile(fixture("hero.atlas").c_str(), nullptr);
    ASSERT_NE(atlas, nullptr);
    spSkeletonJson* json = spSkeletonJson_create(atlas);
    {
        // The good base reads.
        spSkeletonData* data =
            spSkeletonJson_readSkeletonData(json, document(kBones, kSlots, kSkins, "{}").c_str());
        // If the base itself were refused, the failures below would prove nothing about the parts
        // swapped into it.
        ASSERT_NE(data, nullptr) << json->error;
        EXPECT_TRUE(json->error.empty());
        spSkeletonData_dispose(data);
    }
    // Each document breaks one rule, mostly just past its edge. Triangle index 3 fails because
    // three vertices end at index 2. Skinned vertices are a count followed by bone, x, y and
    // weight for each influence, so [1, 9, 0, 0, 1] names bone 9 of two, while [2, 0, 0, 0, 1]
    // promises two influences and holds one.
    struct Case {
        const char* what;
        std::string text;
        // A fragment of the expected reason, matched anywhere in the message, so wording around it
        // can change freely.
        const char* error;
    } cases[] = {
        {"not JSON", "{\"bones\": [", "invalid JSON"},
        {"not an object", "[1, 2]", "not an object"},
        {"no bones", R"({"slots": []})", "no \"bones\""},
        {"empty bone list", document("[]", "[]", "{}", "{}"), "no bones"},
        {"bone without name", document(R"([{"name": "root"}, {"x": 1}])", "[]", "{}", "{}"),
         "bone without \"name\""},
        {"unknown parent", document(R"([{"name": "root"}, {"name": "b", "parent": "zz"}])", "[]", "{}", "{}"),
         "parent bone not found: zz"},
        {"bad number", document(R"([{"name": "root", "x": "ten"}])", "[]", "{}", "{}"),
         "bad number for \"x\""},
        {"bad boolean", document(R"([{"name": "root", "inheritScale": "yes"}])", "[]", "{}", "{}"),
         "bad boolean"},
        {"slot without bone", document(kBones, R"([{"name": "s"}])", "{}", "{}"), "without \"bone\""},
        {"slot with unknown bone", document(kBones, R"([{"name": "s", "bone": "zz"}])", "{}", "{}"),
         "slot bone not found"},
        {"bad colour", document(kBones, R"([{"name": "s", "bone": "b", "color": "ff00"}])", "{}", "{}"),
         "bad colour"},
        {"unknown attachment type",
         document(kBones, kSlots, R"({"default": {"s": {"x": {"type": "sprite"}}}})", "{}"),
         "unknown attachment type \"sprite\""},
        {"skin with unknown slot", document(kBones, kSlots, R"({"default": {"zz": {}}})", "{}"),
         "skin slot not found"},
        {"region missing from the atlas",
         document(kBones, kSlots, R"({"default": {"s": {"nowhere": {}}}})", "{}"),
         "region not found in the atlas: nowhere"},
        {"mesh uvs do not match",
         document(kBones, kSlots, R"({"default": {"s": {"cape": {"type": "mesh",
            "vertices": [0, 0, 1, 0, 1, 1], "uvs": [0, 0, 1, 0], "triangles": [0, 1, 2]}}}})",
                  "{}"),
         "do not match"},
        {"mesh triangle out of range",
         document(kBones, kSlots, R"({"default": {"s": {"cape": {"type": "mesh",
            "vertices": [0, 0, 1, 0, 1, 1], "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 3]}}}})",
                  "{}"),
         "bad triangle index"},
        {"mesh without uvs",
         document(kBones, kSlots, R"({"default": {"s": {"cape": {"type": "mesh",
            "vertices": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2]}}}})",
                  "{}"),
         "\"uvs\" is not an array"},
        {"skinned mesh bone out of range",
         document(kBones, kSlots, R"({"default": {"s": {"tail": {"type": "skinnedmesh",
            "vertices": [1, 9, 0, 0, 1], "uvs": [0, 0], "triangles": []}}}})",
                  "{}"),
         "bad bone index"},
        {"skinned mesh cut short",
         document(kBones, kSlots, R"({"default": {"s": {"tail": {"type": "skinnedmesh",
            "vertices": [2, 0, 0, 0, 1], "uvs": [0, 0], "triangles": []}}}})",
                  "{}"),
         "bad vertices"},
        {"bounding box with a string",
         document(kBones, kSlots, R"({"default": {"s": {"box": {"type": "boundingbox",
            "vertices": [0, "0"]}}}})",
                  "{}"),
         "bad number in \"vertices\""},
        {"animation of an unknown bone", document(kBones, kSlots, kSkins, R"({"a": {"bones": {"zz": {}}}})"),
         "animation a: bone not found: zz"},
        {"unknown bone timeline",
         document(kBones, kSlots, kSkins, R"({"a": {"bones": {"b": {"shear": []}}}})"),
         "unknown bone timeline"},
        {"key without time",
         document(kBones, kSlots, kSkins, R"({"a": {"bones": {"b": {"rotate": [{"angle": 1}]}}}})"),
         "without \"time\""},
        {"keys out of order",
         document(kBones, kSlots, kSkins,
                  R"({"a": {"bones": {"b": {"rotate": [{"time": 1}, {"time": 0.5}]}}}})"),
         "out of time order"},
        {"bad curve",
         document(kBones, kSlots, kSkins,
                  R"({"a": {"bones": {"b": {"rotate": [{"time": 0, "curve": [1, 2]}]}}}})"),
         "four numbers"},
        {"unknown slot timeline",
         document(kBones, kSlots, kSkins, R"({"a": {"slots": {"s": {"alpha": []}}}})"),
         "unknown slot timeline"},
        {"unknown event",
         document(kBones, kSlots, kSkins, R"({"a": {"events": [{"time": 0, "name": "zz"}]}})"),
         "event not found: zz"},
        {"draw order of an unknown slot",
         document(kBones, kSlots, kSkins,
                  R"({"a": {"drawOrder": [{"time": 0, "offsets": [{"slot": "zz", "offset": 1}]}]}})"),
         "draw order slot not found"},
        {"draw order offset out of range",
         document(kBones, kSlots, kSkins,
                  R"({"a": {"drawOrder": [{"time": 0, "offsets": [{"slot": "s", "offset": 3}]}]}})"),
         "bad draw order offset"},
        {"deform of a region",
         document(kBones, kSlots, kSkins, R"({"a": {"ffd": {"default": {"s": {"body": [{"time": 0}]}}}}})"),
         "not a mesh"},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so that the count of one line below belongs to this read alone.
        skeletontest::LogCapture log;
        spSkeletonData* data = spSkeletonJson_readSkeletonData(json, c.text.c_str());
        EXPECT_EQ(data, nullptr) << c.what;
        // Null when the case behaves. EXPECT_EQ does not stop the test, so this frees the data if
        // a bad document is accepted after all.
        spSkeletonData_dispose(data);
        EXPECT_NE(json->error.find(c.error), std::string::npos) << c.what << ": " << json->error;
        EXPECT_EQ(log.lines(), 1u) << c.what;
    }
    {
        // With no text to parse, the reason must name the file instead, and the failure still
        // costs exactly one log line.
        skeletontest::LogCapture log;
        EXPECT_EQ(spSkeletonJson_readSkeletonDataFile(json, fixture("absent.json").c_str()), nullptr);
        EXPECT_NE(json->error.find("absent.json"), std::string::npos);
        EXPECT_EQ(log.lines(), 1u);
    }
    // The reader was created on the atlas, so it goes first and never holds a freed one.
    spSkeletonJson_dispose(json);
    spAtlas_dispose(atlas);
}
