/*
 * Builds small skeleton documents from strings, reads them and checks the resulting bones, slots,
 * meshes and timelines, or the error text and log count when a document is refused. The helpers
 * nest: withSlots() puts slots behind a fixed pair of bones, and meshDocument() adds a skin and
 * animations to that. The fixture keeps one atlas and one reader for the whole test, while each
 * read() replaces the data of the one before.
 */
#include <gtest/gtest.h>

#include <string>

#include "SkeletonFixtures.h"
#include "skeleton/Runtime.h"

using skeletontest::fixture;

// What the later exporters of the format family write differently from the earlier ones.
namespace {

// The atlas supplies the "cape" region that the mesh attachments refer to, and the reader is bound
// to it. Data may be null at any time after a refused document, and it is freed first, before the
// reader and the atlas.
class SkeletonExports : public ::testing::Test {
protected:
    void SetUp() override {
        atlas = spAtlas_createFromFile(fixture("hero.atlas").c_str(), nullptr);
        ASSERT_NE(atlas, nullptr);
        json = spSkeletonJson_create(atlas);
    }
    void TearDown() override {
        spSkeletonData_dispose(data);
        spSkeletonJson_dispose(json);
        spAtlas_dispose(atlas);
    }
    // Reads the text; the data stays for the test to look at.
    spSkeletonData* read(const std::string& text) {
        // Frees the previous result first, so attachments, animations and skeletons taken from an
        // earlier read() must not be used after this call.
        spSkeletonData_dispose(data);
        data = spSkeletonJson_readSkeletonData(json, text.c_str());
        return data;
    }
    spAtlas* atlas = nullptr;
    spSkeletonJson* json = nullptr;
    spSkeletonData* data = nullptr;
};

// The order matters: "hip" is bone 0 and "b" is bone 1, and the weighted mesh below refers to them
// by these numbers.
const char* const kHipBones = R"("bones": [{"name": "hip"}, {"name": "b", "parent": "hip", "x": 5}])";

// The rest is pasted in straight after the slots, so it has to bring its own leading comma.
std::string withSlots(const std::string& slots, const std::string& rest = "") {
    return std::string("{") + kHipBones + ", \"slots\": " + slots + rest + "}";
}

// A four-vertex mesh on the "cape" region, and the same mesh weighted to both bones.
const char* const kMesh = R"("cape": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1, 0, 1],
    "triangles": [0, 1, 2, 2, 3, 0], "hull": 4,
    "vertices": [0, 0, 10, 0, 10, 10, 0, 10]})";
// Each vertex is written as a bone count followed by bone index, x, y and weight for each bone.
// Both meshes say "type": "mesh", so what sets this one apart is the list: 24 numbers here against
// 8 texture coordinates, while the plain mesh has 8 of each.
const char* const kWeightedMesh = R"("cape": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1, 0, 1],
    "triangles": [0, 1, 2, 2, 3, 0], "hull": 4,
    "vertices": [1, 0, 0, 0, 1,   1, 0, 10, 0, 1,   2, 0, 10, 10, 0.5, 1, 5, 5, 0.5,   1, 1, 0, 10, 1]})";

// The slot "s" is the only one, so its index is 0, which is the index the tests use to look the
// cape up in the skin.
std::string meshDocument(const char* mesh, const std::string& animations) {
    return withSlots(
        R"([{"name": "s", "bone": "b", "attachment": "cape"}])",
        std::string(", \"skins\": {\"default\": {\"s\": {") + mesh + "}}}, \"animations\": " + animations);
}

}  // namespace

TEST_F(SkeletonExports, TheFirstBoneIsTheRootWhateverItsName) {
    ASSERT_NE(read(withSlots("[]")), nullptr) << json->error;
    ASSERT_EQ(data->bones.size(), 2u);
    EXPECT_EQ(data->bones[0]->name, "hip");
    spSkeleton* skeleton = spSkeleton_create(data);
    ASSERT_NE(skeleton, nullptr);
    ASSERT_NE(skeleton->root, nullptr);
    EXPECT_EQ(skeleton->root->data->name, "hip");
    // The skeleton was made from the current data, so it has to go before the next read() frees
    // that data.
    spSkeleton_dispose(skeleton);

    // A second parentless bone named "root" does not take the place of the first.
    ASSERT_NE(read(R"({"bones": [{"name": "hip"}, {"name": "root"}]})"), nullptr) << json->error;
    EXPECT_EQ(data->bones[0]->name, "hip");

    skeletontest::LogCapture log;
    EXPECT_EQ(read(R"({"bones": []})"), nullptr);
    EXPECT_NE(json->error.find("no bones"), std::string::npos) << json->error;
    EXPECT_EQ(log.lines(), 1u);
}

TEST_F(SkeletonExports, SlotBlendIsReadUnderBothNames) {
    struct Case {
        const char* what;
        const char* slot;
        bool ok;
        bool additive;
        size_t lines;
    };
    // "multiply" is accepted but costs one log line, since it is drawn as normal. An unknown blend
    // name refuses the whole document.
    const Case cases[] = {
        {"blend additive", R"({"name": "s", "bone": "b", "blend": "additive"})", true, true, 0},
        {"blend normal", R"({"name": "s", "bone": "b", "blend": "normal"})", true, false, 0},
        {"older flag", R"({"name": "s", "bone": "b", "additive": true})", true, true, 0},
        {"neither", R"({"name": "s", "bone": "b"})", true, false, 0},
        {"multiply, drawn normal", R"({"name": "s", "bone": "b", "blend": "multiply"})", true, false, 1},
        {"unknown blend", R"({"name": "s", "bone": "b", "blend": "darken"})", false, false, 1},
    };
    for (const Case& c : cases) {
        skeletontest::LogCapture log;
        spSkeletonData* d = read(withSlots(std::string("[") + c.slot + "]"));
        EXPECT_EQ(d != nullptr, c.ok) << c.what << ": " << json->error;
        EXPECT_EQ(log.lines(), c.lines) << c.what;
        if (!d) {
            // Only the "darken" case is refused, so the message can be checked for that fixed
            // name.
            EXPECT_NE(json->error.find("\"darken\""), std::string::npos) << c.what << ": " << json->error;
            continue;
        }
        ASSERT_EQ(d->slots.size(), 1u) << c.what;
        EXPECT_EQ(d->slots[0]->additiveBlending, c.additive) << c.what;
    }
}

// Deform keys under either name, on a plain mesh and on a mesh whose vertex list holds weights.
TEST_F(SkeletonExports, DeformKeysAndWeightedMeshesAreRead) {
    // Three keys: the first and last have no vertices and stand for the undeformed shape. The
    // middle one changes two values starting at index 2, which are x and y of the second vertex in
    // the plain mesh.
    const std::string keys = R"({"default": {"s": {"cape": [
        {"time": 0}, {"time": 0.5, "offset": 2, "vertices": [3, 4], "curve": 0.25, "c3": 0.75},
        {"time": 1, "curve": "stepped"}]}}})";
    struct Case {
        const char* what;
        const char* mesh;
        const char* timelineName;
        spAttachmentType type;
        size_t vertexValues;
    };
    const Case cases[] = {
        {"mesh, deform", kMesh, "deform", SP_ATTACHMENT_MESH, 8},
        {"mesh, ffd", kMesh, "ffd", SP_ATTACHMENT_MESH, 8},
        {"weighted mesh, deform", kWeightedMesh, "deform", SP_ATTACHMENT_SKINNED_MESH, 10},
    };
    for (const Case& c : cases) {
        const std::string animations = std::string("{\"wave\": {\"") + c.timelineName + "\": " + keys + "}}";
        ASSERT_NE(read(meshDocument(c.mesh, animations)), nullptr) << c.what << ": " << json->error;
        const spAttachment* cape = spSkin_getAttachment(data->defaultSkin, 0, "cape");
        ASSERT_NE(cape, nullptr) << c.what;
        EXPECT_EQ(cape->type, c.type) << c.what;
        const spAnimation* wave = spSkeletonData_findAnimation(data, "wave");
        ASSERT_NE(wave, nullptr) << c.what;
        EXPECT_FLOAT_EQ(wave->duration, 1.f) << c.what;
        ASSERT_EQ(wave->timelines.size(), 1u) << c.what;
        const auto* deform = dynamic_cast<const spFFDTimeline*>(wave->timelines[0]);
        ASSERT_NE(deform, nullptr) << c.what;
        EXPECT_EQ(deform->attachment, cape) << c.what;
        ASSERT_EQ(deform->frameVertices.size(), 3u) << c.what;
        // A frame is filled up to full length although the key lists two values. The plain mesh
        // has 4 vertices * 2 = 8, and the weighted one has 5 bone influences * 2 = 10.
        ASSERT_EQ(deform->frameVertices[1].size(), c.vertexValues) << c.what;
        // The key's change lands at its offset, over the setup shape of a plain mesh.
        const float base = c.type == SP_ATTACHMENT_MESH ? 10.f : 0.f;
        EXPECT_FLOAT_EQ(deform->frameVertices[1][2], base + 3.f) << c.what;
        EXPECT_FLOAT_EQ(deform->frameVertices[1][3], 4.f) << c.what;
        // The curve written as separate numbers: c1 0.25, c2 0, c3 0.75, c4 1.
        EXPECT_NEAR(deform->getCurvePercent(1, 0.5f), 0.5f, 0.1f) << c.what;
        EXPECT_NE(deform->getCurvePercent(1, 0.25f), 0.25f) << c.what;
    }

    // The weights themselves: four vertices, the third split between both bones.
    ASSERT_NE(read(meshDocument(kWeightedMesh, "{}")), nullptr) << json->error;
    const auto* weighted =
        static_cast<const spSkinnedMeshAttachment*>(spSkin_getAttachment(data->defaultSkin, 0, "cape"));
    EXPECT_EQ(weighted->vertexCount(), 4);
    // The bone list holds a count and then that many indices for each vertex: 1, 0 twice, then 2,
    // 0, 1 for the shared vertex, then 1, 1.
    EXPECT_EQ(weighted->bones, (std::vector<int>{1, 0, 1, 0, 2, 0, 1, 1, 1}));
    // Five influences with x, y and weight each make 15 values. The fourth influence takes places
    // 9 to 11, so place 11 is the share of bone "b" in the third vertex.
    ASSERT_EQ(weighted->weights.size(), 15u);
    EXPECT_FLOAT_EQ(weighted->weights[11], 0.5f);

    // A weighted list that does not add up is refused for what it is.
    skeletontest::LogCapture log;
    // The first two vertices use five numbers each. The eleventh then announces three bones for
    // the last vertex, and the list ends there.
    const std::string bad = R"("cape": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1],
        "triangles": [0, 1, 2], "vertices": [1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 3]})";
    EXPECT_EQ(read(meshDocument(bad.c_str(), "{}")), nullptr);
    EXPECT_NE(json->error.find("cape"), std::string::npos) << json->error;
    EXPECT_EQ(log.lines(), 1u);
}
