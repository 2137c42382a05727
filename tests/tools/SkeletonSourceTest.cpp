/*
 * Builds packs from small JSON skeleton sources and checks them by playing the result through the
 * Spine runtime. A test writes its source into the fixture's source directory, runs the pack
 * builder, loads the .json and .atlas from the pack directory, adds the node to the scene and
 * steps frames until a pose or an end can be checked. The last test feeds broken sources instead
 * and reads the captured log, so capture has to be on before a build and the records emptied
 * between builds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../framework/FrameworkStage.h"
#include "core/ResourceKeySetting.h"
#include "engine/base/Log.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "skeleton/Bone.h"
#include "skeleton/BoneData.h"
#include "skeleton/Runtime.h"
#include "tools/PackBuilder.h"

namespace fs = std::filesystem;

namespace {

// The path fonts/f.ttf stands here twice: systemFiles brings the file in from the host's font
// directory and labelFont refers to it, so the two have to change together.
const char* kManifest =
    R"({"labelFont": "fonts/f.ttf",
        "systemFiles": [{"file": "fonts/f.ttf", "from": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}]})";

// Every attachment form, a skin, events and each kind of motion.
const char* kHero = R"({
  "file": "sk/hero.json",
  "size": [100, 150],
  "bones": [
    {"name": "body", "pos": [0, 20]},
    {"name": "arm", "parent": "body", "length": 30, "pos": [15, 30], "rotation": -20},
    {"name": "head", "parent": "body", "pos": [0, 60]}
  ],
  "slots": [
    {"name": "cape", "bone": "body", "mesh": {"size": [16, 32], "pos": [-20, 8]}},
    {"name": "body", "bone": "body", "region": {"size": [30, 45], "pos": [0, 22], "color": [80, 140, 220]}},
    {"name": "arm", "bone": "arm", "region": {"size": [14, 36], "pos": [15, 0], "rotation": -90}},
    {"name": "head", "bone": "head", "region": {"size": [40, 40], "pos": [0, 20], "shape": "ellipse"},
     "attachments": {"head_shut": {"region": {"size": [40, 40], "pos": [0, 20], "shape": "ellipse", "label": "- -"}}}},
    {"name": "glow", "bone": "head", "color": "ffffff80", "additive": true, "region": {"size": [20, 20]}},
    {"name": "box", "bone": "body", "box": [-30, 0, 30, 0, 30, 130, -30, 130]}
  ],
  "skins": {"night": {"head": {"region": {"size": [40, 40], "pos": [0, 20], "color": [60, 60, 140]}}}},
  "events": {"step": {"string": "left"}, "done": {}},
  "animations": {
    "idle": {"length": 2, "motions": [
      {"move": "body", "values": [[0, 0], [0, 6], [0, 0]], "curve": [0.25, 0, 0.75, 1]},
      {"scale": "body", "values": [1, [1.05, 0.95], 1]},
      {"turn": "head", "keys": [[0, 0], [0.5, 8, "stepped"], [2, 0]]},
      {"color": "glow", "values": ["ffffff80", [255, 255, 255, 255], "ffffff80"]},
      {"blink": "head", "at": 1.2, "for": 0.15, "with": "head_shut"},
      {"event": "step", "at": [0.5, 1.5], "string": ["left", "right"]}
    ]},
    "wave": {"length": 1, "motions": [{"turn": "arm", "keys": [[0, 0], [0.25, 90], [0.5, 45]]}]},
    "hide": {"length": 0.5, "motions": [{"swap": "glow", "values": ["glow", null]}, {"event": "done", "at": 0.5}]}
  }
})";

// Gives each test a source tree that already holds the manifest, an output directory and a
// capturing log. Tests add their skeletons with write(), then call build() once the sources are
// complete.
class SkeletonSources : public FrameworkStage {
protected:
    void SetUp() override {
        FrameworkStage::SetUp();
        // A skip in the base class only returns from the base's SetUp, so without this check the
        // lines below would go on with a stage that is not there.
        if (IsSkipped()) return;
        source = fs::path(dir) / "src";
        pack = fs::path(dir) / "pack";
        write("manifest.json", kManifest);
        engine::LogSink::setCapture(true);
    }
    // GoogleTest calls this after a skipped or failed SetUp as well, so it must not rely on SetUp
    // having reached its end. The records are taken before capture is switched off, so that this
    // test's messages are not left for the next one.
    void TearDown() override {
        engine::LogSink::takeRecords();
        engine::LogSink::setCapture(false);
        FrameworkStage::TearDown();
    }
    // The name is relative to the source directory and may hold subdirectories, which are created
    // first because an ofstream does not make them. An existing file is replaced. The stream is a
    // temporary, so it is closed and flushed by the end of the statement and a build() right after
    // it reads the whole text.
    void write(const std::string& name, const std::string& text) {
        fs::create_directories((source / name).parent_path());
        std::ofstream(source / name, std::ios::binary) << text;
    }
    bool build() {
        return PackBuilder::build(source.string(), pack.string(), ResourceKeySetting::defaultKey());
    }

    // Both lie under the stage's own directory and are set only after the base SetUp. The pack
    // directory is not created here: the failing builds check that it does not exist.
    fs::path source, pack;
};

TEST_F(SkeletonSources, ASkeletonPlaysItsNamedAnimationsForTheirLengths) {
    write("skeletons/hero.json", kHero);
    ASSERT_TRUE(build());
    // The page image takes its path from the skeleton's "file", with .png in place of .json.
    EXPECT_TRUE(fs::exists(pack / "sk/hero.png"));
    const std::string json = (pack / "sk/hero.json").string(), atlas = (pack / "sk/hero.atlas").string();
    auto* hero = RZSkeletonAnimation::createWithFile(json, atlas);
    ASSERT_NE(hero, nullptr);
    scene->addChild(hero);

    // Every attachment found its region, the skin and the bounding box are there.
    spSkeleton* skeleton = hero->getSkeleton();
    // One slot for each way of giving an attachment: mesh, plain region, turned region, ellipse,
    // additive region and bounding box. All have one in the setup pose, so a null here means the
    // loader did not find what the builder wrote.
    for (const char* slot : {"cape", "body", "arm", "head", "glow", "box"}) {
        spSlot* s = spSkeleton_findSlot(skeleton, slot);
        ASSERT_NE(s, nullptr) << slot;
        EXPECT_NE(s->attachment, nullptr) << slot;
    }
    EXPECT_NE(spSkeletonData_findSkin(hero->getSkeletonData(), "night"), nullptr);
    // "step" fires at 0.5 s with "left" and at 1.5 s with "right", so the string has to pick the
    // second firing. "done" is asked for without a string and sits on the very last moment of its
    // animation.
    EXPECT_FLOAT_EQ(hero->getAnimationEventTime("idle", "step", "right"), 1.5f);
    EXPECT_FLOAT_EQ(hero->getAnimationEventTime("hide", "done"), 0.5f);

    // "wave" keys end at 0.5 s but the animation lasts its written second.
    const struct {
        const char* name;
        float length;
    } animations[] = {{"idle", 2.f}, {"wave", 1.f}, {"hide", 0.5f}};
    for (const auto& a : animations) {
        SCOPED_TRACE(a.name);
        ASSERT_NE(hero->getAnimation(a.name), nullptr);
        EXPECT_FLOAT_EQ(hero->getAnimation(a.name)->duration, a.length);
        ASSERT_NE(hero->playAnimation(a.name, false), nullptr);
        // Frames at 60 a second; the added half rounds to the nearest whole instead of cutting
        // off, giving 120, 60 and 30.
        const int frames = static_cast<int>(a.length * 60.f + 0.5f);
        // The end is bracketed by three frames on either side: "wave" must still run at frame 57
        // and be over at frame 63. Had its length been taken from its last key at 0.5 s, it would
        // have been over by frame 30 and the first check would fail.
        stepFrames(frames - 3);
        EXPECT_FALSE(hero->isSkeletonAniCompleted());
        stepFrames(6);
        EXPECT_TRUE(hero->isSkeletonAniCompleted());
    }
    // The blink shuts the head with its other attachment and opens it again.
    hero->playAnimation("idle", false);
    // The blink starts at 1.2 s and lasts 0.15 s, so the head is shut from 1.2 to 1.35 s. The two
    // checks fall at 1.25 s, inside that span, and at 1.45 s, after it.
    stepFrames(75);  // 1.25 s
    EXPECT_EQ(spSkeleton_findSlot(skeleton, "head")->attachment->name, "head_shut");
    stepFrames(12);  // 1.45 s
    EXPECT_EQ(spSkeleton_findSlot(skeleton, "head")->attachment->name, "head");
    // The swap shows nothing at the end.
    hero->playAnimation("hide", false);
    // "hide" lasts 30 frames, so 35 go past its end, where the null of the swap's values has taken
    // effect.
    stepFrames(35);
    EXPECT_EQ(spSkeleton_findSlot(skeleton, "glow")->attachment, nullptr);
}

// Covers repeats in bones, slots, skins and motions by looking up the unrolled copies by name in
// the loaded skeleton. The counter starts at 1, so four copies are leg1 to leg4.
TEST_F(SkeletonSources, RepeatsWriteManyBonesSlotsAndMotionsOnce) {
    write("skeletons/bug.json", R"({
      "file": "sk/bug.json",
      "bones": [{"name": "body"},
                {"name": "leg{i}", "count": 4, "parent": "body", "pos": [-30, 0], "step": [20, 0]}],
      "slots": [{"name": "body", "bone": "body", "region": {"size": [80, 30]}},
                {"name": "leg{i}", "count": 4, "bone": "leg{i}", "region": {"size": [8, 20], "label": "{i}"}}],
      "skins": [{"name": "{$kind}", "each": [{"$kind": "ant", "$w": 60}, {"$kind": "wasp", "$w": 90}],
                 "slots": {"body": {"region": {"size": ["{$w}", 30]}}, "leg1": {"region": {"size": [8, 20]}}}}],
      "animations": {"walk": {"length": 1, "motions": [{"turn": "leg{i}", "count": 4, "values": [0, 20, 0]}]}}
    })");
    ASSERT_TRUE(build());
    auto* bug = RZSkeletonAnimation::createWithFile((pack / "sk/bug.json").string(),
                                                    (pack / "sk/bug.atlas").string());
    ASSERT_NE(bug, nullptr);
    scene->addChild(bug);
    for (int i = 1; i <= 4; ++i) {
        const std::string leg = "leg" + std::to_string(i);
        spBone* bone = spSkeleton_findBone(bug->getSkeleton(), leg.c_str());
        ASSERT_NE(bone, nullptr) << leg;
        // The first copy keeps the written position and later ones add the step: -30, -10, 10 and
        // 30.
        EXPECT_FLOAT_EQ(bone->data->x, -30.f + 20.f * (i - 1));
        ASSERT_NE(spSkeleton_findSlot(bug->getSkeleton(), leg.c_str())->attachment, nullptr) << leg;
    }
    ASSERT_NE(bug->playAnimation("walk", false), nullptr);
    // Three values over one second put the middle one at 0.5 s, which is frame 30, so the leg is
    // at its peak of 20 degrees. Looking at leg3 shows that the repeated motion reached a later
    // copy; the tolerance of one degree allows for a frame's difference.
    stepFrames(30);
    EXPECT_NEAR(spSkeleton_findBone(bug->getSkeleton(), "leg3")->rotation, 20.f, 1.f);
    // Each skin of the list dresses the slots it names with its own variables.
    for (const auto& [skin, width] : {std::pair<const char*, float>{"ant", 60.f}, {"wasp", 90.f}}) {
        SCOPED_TRACE(skin);
        ASSERT_TRUE(bug->setSkin(skin));
        // Setting a skin alone does not promise that a slot shows it. Going back to the setup pose
        // makes the slots look up their attachments again, now in the skin just set.
        spSkeleton_setSlotsToSetupPose(bug->getSkeleton());
        spSlot* body = spSkeleton_findSlot(bug->getSkeleton(), "body");
        ASSERT_NE(body->attachment, nullptr);
        // The casts below are only valid for a region attachment, so the type is checked ahead of
        // them.
        EXPECT_EQ(body->attachment->type, SP_ATTACHMENT_REGION);
        EXPECT_FLOAT_EQ(reinterpret_cast<spRegionAttachment*>(body->attachment)->width, width);
        // The atlas region behind a skin's picture carries the skin's name, body_ant or body_wasp.
        // This keeps the two widths, 60 and 90, apart from each other and from the plain "body"
        // region, which is 80 wide.
        EXPECT_EQ(static_cast<spAtlasRegion*>(
                      reinterpret_cast<spRegionAttachment*>(body->attachment)->rendererObject)
                      ->name,
                  std::string("body_") + skin);
    }
}

// A region on a page of its own is drawn from that page's texture, so replacing the texture cached
// under the page's name changes what the slot shows.
TEST_F(SkeletonSources, ARegionWithAPageOfItsOwnDrawsFromThatPage) {
    // The slots name no bone and the source lists none, so this also covers a skeleton that leaves
    // bones out. The cover names no page and goes to the shared album.png, while each photo names
    // its own file in a numbered directory.
    write("skeletons/album.json", R"({
      "file": "sk/album.json",
      "slots": [{"name": "cover", "region": {"size": [60, 40]}},
                {"name": "photo{i}", "count": 2, "region": {"size": [30, 20], "page": "{i}/photo{i}.png"}}]
    })");
    ASSERT_TRUE(build());
    EXPECT_TRUE(fs::exists(pack / "sk/album.png"));
    for (const char* page : {"sk/1/photo1.png", "sk/2/photo2.png"})
        EXPECT_TRUE(fs::exists(pack / page)) << page;
    auto* album = RZSkeletonAnimation::createWithFile((pack / "sk/album.json").string(),
                                                      (pack / "sk/album.atlas").string());
    ASSERT_NE(album, nullptr);
    scene->addChild(album);
    spSlot* photo = spSkeleton_findSlot(album->getSkeleton(), "photo2");
    ASSERT_NE(photo, nullptr);
    ASSERT_NE(photo->attachment, nullptr);
    auto* region = reinterpret_cast<spRegionAttachment*>(photo->attachment);
    auto* atlasRegion = static_cast<spAtlasRegion*>(region->rendererObject);
    ASSERT_NE(atlasRegion, nullptr);
    // The page's name is relative to the atlas file, so "sk/" is missing here although the image
    // lies at sk/2/photo2.png in the pack.
    EXPECT_EQ(atlasRegion->page->name, "2/photo2.png");
    // The page is exactly as wide as the region, with no padding round it.
    EXPECT_EQ(atlasRegion->page->width, 30);
    // The even entries are the horizontal texture coordinates of the four corners. A region
    // filling its page has two corners at 0 and two at 1, which add up to 2 whatever order they
    // come in.
    EXPECT_FLOAT_EQ(region->uvs[0] + region->uvs[2] + region->uvs[4] + region->uvs[6], 2.f);
}

// Each case holds one fault in an otherwise usable source, so that the build gets as far as the
// check in question. The build has to fail, leave no pack directory and log the expected text
// once.
TEST_F(SkeletonSources, FaultySourcesStopTheBuildNamingWhatIsWrong) {
    // Wraps a list of slots in a skeleton with the single bone "body". The rest is pasted in after
    // the slots array, so it has to begin with a comma when it is not empty.
    const auto skeleton = [](const std::string& slots, const std::string& rest = "") {
        return R"({"file": "sk/s.json", "bones": [{"name": "body"}], "slots": [)" + slots + "]" + rest + "}";
    };
    const std::string body = R"({"name": "body", "bone": "body", "region": {"size": [10, 10]}})";
    // Puts motions on a skeleton whose bone, slot and event "e" are valid, leaving the motion or
    // the length as the only thing wrong. The length is passed as text because it is pasted into
    // the JSON; "0" gives the case without a usable length.
    const auto animation = [&](const std::string& motions, const std::string& length = "1") {
        return skeleton(body, R"(, "events": {"e": {}}, "animations": {"a": {"length": )" + length +
                                  R"(, "motions": [)" + motions + "]}}");
    };
    // The expected text is a fragment of the log message, found anywhere within it. The source is
    // a std::string because most of them are put together at run time.
    struct Case {
        const char* what;
        std::string source;
        const char* expected;
    };
    // Some faults need two entries to show. Slot "y" reuses the attachment "body" at 5 by 5 where
    // the first slot has it at 10 by 10, and the skin "a" with a count of 2 has no {i} in its
    // name, so both copies are called "a".
    const std::vector<Case> cases = {
        {"a parent not listed first",
         R"({"file": "sk/s.json", "bones": [{"name": "arm", "parent": "body"}, {"name": "body"}]})",
         "bone \"arm\": parent \"body\" is not listed before it"},
        {"a slot on no bone", skeleton(R"({"name": "x", "bone": "leg", "region": {"size": [4, 4]}})"),
         "slot \"x\": no bone \"leg\""},
        {"two forms in one slot",
         skeleton(R"({"name": "x", "region": {"size": [4, 4]}, "box": [0, 0, 1, 0, 1, 1]})"),
         "slot \"x\": an attachment is one of"},
        {"a region without size", skeleton(R"({"name": "x", "region": {}})"),
         "slot \"x\": a region or mesh needs"},
        {"a zero colour channel",
         skeleton(R"({"name": "x", "region": {"size": [4, 4], "color": [0, 1, 1]}})"),
         "slot \"x\": a colour channel"},
        {"nothing to draw", skeleton(R"({"name": "x", "box": [0, 0, 1, 0, 1, 1]})"),
         "the atlas would be empty"},
        {"a typo", skeleton(R"({"name": "x", "regoin": {"size": [4, 4]}})"),
         "slot \"x\": unknown key \"regoin\""},
        {"a region drawn two ways",
         skeleton(body + R"(, {"name": "y", "attachment": "body", "region": {"size": [5, 5]}})"),
         "region body is drawn two ways"},
        {"no length", animation(R"({"turn": "body", "values": [0, 10]})", "0"),
         "animation \"a\" needs a \"length\""},
        {"a key past the length", animation(R"({"turn": "body", "keys": [[0, 0], [1.5, 10]]})"),
         "animation \"a\" turn \"body\": a key lies outside the length"},
        {"a motion on no bone", animation(R"({"turn": "leg", "values": [0, 10]})"),
         "turn \"leg\": no such bone"},
        {"a colour on no slot", animation(R"({"color": "body2", "values": ["ffffffff"]})"),
         "color \"body2\": no such slot"},
        {"an undeclared event", animation(R"({"event": "boom", "at": 0.5})"),
         "event \"boom\": no such event"},
        {"two turns of one bone",
         animation(R"({"turn": "body", "values": [0, 1]}, {"turn": "body", "values": [1, 0]})"),
         "one motion of a kind per bone"},
        {"a bad value", animation(R"({"move": "body", "values": [1, 2]})"), "values are [x, y]"},
        {"a bad curve", animation(R"({"turn": "body", "values": [0, 1], "curve": "wobbly"})"),
         "\"curve\" is"},
        {"keys going back", animation(R"({"turn": "body", "keys": [[0.5, 0], [0.2, 1]]})"),
         "keys go forward in time"},
        {"no .json file", R"({"file": "sk/s.skel"})", "\"file\" names the skeleton's .json"},
        {"a bad repeat", skeleton(R"({"name": "x{i}", "count": -1})"), "slots: \"count\" must be"},
        {"a skin list entry without slots", skeleton(body, R"(, "skins": [{"name": "a{i}", "count": 2}])"),
         "skins: an entry of the list is"},
        {"a skin listed twice", skeleton(body, R"(, "skins": [{"name": "a", "count": 2, "slots": {}}])"),
         "skin \"a\" is listed twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same file is overwritten each time, so the fault of the case before is gone and only
        // this one can stop the build.
        write("skeletons/s.json", c.source);
        // Emptied just before the build, so that the count below covers this case's messages
        // alone.
        engine::LogSink::takeRecords();
        EXPECT_FALSE(build());
        EXPECT_FALSE(fs::exists(pack));
        // Exactly one: a fault that is logged twice fails the case just as a missing message does.
        EXPECT_EQ(engine::LogSink::countContaining(c.expected), 1u);
    }
}

}  // namespace
