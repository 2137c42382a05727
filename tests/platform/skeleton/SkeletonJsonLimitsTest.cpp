#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "SkeletonFixtures.h"

using skeletontest::fixture;

namespace {

// A chain of `bones` bones (each the parent of the next), `slots` slots on the last bone, and one
// skin with `attachments` bounding boxes spread over those slots; an animation keys the last bone
// and the last slot, an event and a draw-order change of the last slot.
std::string chain(int bones, int slots, int attachments) {
    std::string s = "{\"bones\": [{\"name\": \"b0\"}";
    for (int i = 1; i < bones; ++i)
        s += ",{\"name\":\"b" + std::to_string(i) + "\",\"parent\":\"b" + std::to_string(i - 1) + "\"}";
    const std::string last = "b" + std::to_string(bones - 1);
    s += "], \"slots\": [";
    for (int i = 0; i < slots; ++i)
        s +=
            std::string(i ? "," : "") + "{\"name\":\"s" + std::to_string(i) + "\",\"bone\":\"" + last + "\"}";
    s += "], \"skins\": {\"default\": {";
    for (int slot = 0, made = 0; slot < slots && made < attachments; ++slot) {
        s += std::string(slot ? "," : "") + "\"s" + std::to_string(slot) + "\": {";
        const int here = slot + 1 == slots ? attachments - made : std::min(attachments - made, 2);
        for (int a = 0; a < here; ++a, ++made)
            s += std::string(a ? "," : "") + "\"box" + std::to_string(a) +
                 "\":{\"type\":\"boundingbox\",\"vertices\":[0,0,1,0,1,1]}";
        s += "}";
    }
    const std::string lastSlot = "s" + std::to_string(slots - 1);
    s += "}}, \"events\": {\"step\": {}}, \"animations\": {\"walk\": {\"bones\": {\"" + last +
         "\": {\"rotate\": [{\"time\": 0, \"angle\": 5}]}}, \"slots\": {\"" + lastSlot +
         "\": {\"color\": [{\"time\": 0, \"color\": \"ffffffff\"}]}}, \"events\": [{\"time\": 0, \"name\": "
         "\"step\"}], \"drawOrder\": [{\"time\": 0, \"offsets\": [{\"slot\": \"" +
         lastSlot + "\", \"offset\": " + std::to_string(-(slots - 1)) + "}]}]}}}";
    return s;
}

struct Reader {
    spAtlas* atlas = spAtlas_createFromFile(fixture("hero.atlas").c_str(), nullptr);
    spSkeletonJson* json = spSkeletonJson_create(atlas);
    ~Reader() {
        spSkeletonJson_dispose(json);
        spAtlas_dispose(atlas);
    }
};

std::string writeTemp(const std::string& name, const std::string& text) {
    const std::string path = "/tmp/skeleton_limits_" + std::to_string(::getpid()) + "_" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

}  // namespace

// Names are found by their index however long the lists are: the last bone's parent, the keyed
// bone and slot, the event and the draw order all land on the right entries.
TEST(SkeletonJsonLimits, ALongChainAtTheLimitReadsWithEveryNameResolved) {
    Reader reader;
    ASSERT_NE(reader.atlas, nullptr);
    spSkeletonData* data = spSkeletonJson_readSkeletonData(reader.json, chain(10000, 3, 5).c_str());
    ASSERT_NE(data, nullptr) << reader.json->error;
    ASSERT_EQ(data->bones.size(), 10000u);
    EXPECT_EQ(data->bones[9999]->parent, data->bones[9998]);
    EXPECT_EQ(data->slots[2]->boneData, data->bones[9999]);
    EXPECT_NE(spSkin_getAttachment(data->defaultSkin, 2, "box0"), nullptr);
    ASSERT_EQ(data->animations.size(), 1u);
    bool rotate = false, color = false;
    for (const spTimeline* t : data->animations[0]->timelines) {
        if (t->type == SP_TIMELINE_ROTATE) {
            rotate = true;
            EXPECT_EQ(static_cast<const spRotateTimeline*>(t)->boneIndex, 9999);
        }
        if (t->type == SP_TIMELINE_COLOR) {
            color = true;
            EXPECT_EQ(static_cast<const spColorTimeline*>(t)->slotIndex, 2);
        }
    }
    EXPECT_TRUE(rotate);
    EXPECT_TRUE(color);
    spSkeletonData_dispose(data);
}

// One over any limit is refused before anything is built, with one line that names the file, the
// part and the count; a reader that allows more reads the same file.
TEST(SkeletonJsonLimits, MoreThanTheLimitIsRefusedWithOneLineNamingTheFile) {
    struct Case {
        const char* what;
        int bones, slots, attachments;
        const char* reason;
    } cases[] = {
        {"bones", 10001, 1, 1, "more than 10000 bones (10001)"},
        {"slots", 2, 10001, 1, "more than 10000 slots (10001)"},
        {"attachments", 2, 3, 10001, "skin default: more than 10000 attachments (10001)"},
    };
    Reader reader;
    ASSERT_NE(reader.atlas, nullptr);
    for (const Case& c : cases) {
        const std::string path =
            writeTemp(std::string(c.what) + ".json", chain(c.bones, c.slots, c.attachments));
        skeletontest::LogCapture log;
        reader.json->maxCount = kSkeletonJsonMaxCount;
        EXPECT_EQ(spSkeletonJson_readSkeletonDataFile(reader.json, path.c_str()), nullptr) << c.what;
        EXPECT_EQ(reader.json->error, c.reason);
        const std::vector<engine::LogRecord> lines = engine::LogSink::takeRecords();
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_NE(lines[0].message.find(path), std::string::npos) << lines[0].message;
        EXPECT_NE(lines[0].message.find(c.reason), std::string::npos) << lines[0].message;

        reader.json->maxCount = 20000;
        spSkeletonData* data = spSkeletonJson_readSkeletonDataFile(reader.json, path.c_str());
        EXPECT_NE(data, nullptr) << c.what << ": " << reader.json->error;
        spSkeletonData_dispose(data);
        std::remove(path.c_str());
    }
}
