/*
 * Screen sources are written to a test folder and built into a pack, which is then opened through
 * the layout loader and checked for its nodes and animations, or the build is expected to stop
 * with one particular log line. Within a test the order is fixed: write the sources, build, and
 * only then open, since opening reads the built pack. Each test gets the same manifest from the
 * fixture. Captured log records are shared state, so the tests that count lines empty them before
 * each build.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../framework/layout/LayoutStage.h"
#include "core/ResourceKeySetting.h"
#include "engine/base/Log.h"
#include "framework/layout/RZLayerJson.h"
#include "timeline/EventFrame.h"
#include "tools/PackBuilder.h"

namespace fs = std::filesystem;

namespace {

const char* kManifest =
    R"({"labelFont": "fonts/f.ttf",
        "systemFiles": [{"file": "fonts/f.ttf", "from": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}]})";

// A second-generation screen using repeats, nested children, a nested layout and two animations,
// one keyed in the animation and one inside a repeated node.
const char* kLoft = R"({
  // comments and trailing commas are part of the format
  "file": "game/json/loft.json",
  "font": "fonts/f.ttf",
  "nodes": [
    {"name": "bg", "pos": [681.5, 384], "picture": {"file": "img/bg.png", "size": [200, 100], "label": ""}},
    {"name": "tool_{i}", "kind": "button", "count": 3, "pos": [200, 100], "step": [160, 0], "tag": "{i}",
     "picture": {"file": "img/tool_{i}.png", "size": [120, 60], "shape": "roundrect"},
     "each": [{"text": "saw"}, {"text": "hammer"}, {"text": "glue", "enabled": false}]},
    {"name": "panel", "kind": "layer", "pos": [400, 300], "size": [400, 200], "background": [40, 60, 90],
     "children": [
       {"name": "title", "kind": "label", "pos": [200, 170], "text": "Fix the loft", "fontSize": 28},
       {"name": "hole_{i}", "count": 2, "from": 0, "pos": [80, 80], "step": [120, 0],
        "picture": {"file": "img/hole.png", "size": [64, 64], "shape": "ellipse", "color": [40, 30, 30]},
        "keys": {"open": [{"at": 0, "scale": 0}, {"at": 20, "scale": 1, "ease": "backOut"}]}},
     ]},
    {"name": "card", "kind": "layout", "layout": "game/json/card.json", "pos": [1000, 500]},
    {"name": "shelf", "kind": "list", "size": [300, 400], "pos": [1100, 100], "clip": true,
     "children": [{"name": "row{i}", "kind": "layer", "count": 4, "size": [300, 90], "pos": [0, 0],
                   "step": [0, 100]}]},
  ],
  "animations": [
    {"name": "open", "length": 30, "keys": {"panel": [{"at": 0, "alpha": 0}, {"at": 30, "alpha": 255}]}},
    {"name": "close", "length": 20, "keys": {"panel": [{"at": 20, "alpha": 0, "event": "closed"}]}},
  ],
})";

// The source lies in screens/parts, but what counts for others is its "file": the loft's layout
// node refers to game/json/card.json, not to the place of the source.
const char* kCard = R"({
  "file": "game/json/card.json", "root": {"kind": "node"},
  "nodes": [{"name": "face", "picture": {"file": "img/face.png", "size": [40, 50]}}]
})";

// The first generation: offsets from the parent's anchor, z-orders, whole-state key frames.
const char* kMenu = R"({
  "file": "game/json/menu.json", "generation": 1, "font": "fonts/f.ttf",
  "nodes": [
    {"name": "card", "kind": "layer", "pos": [300, 500], "size": [400, 300], "anchor": [0.5, 0.5], "z": 2,
     "children": [
       {"name": "bubble", "pos": [10, 20], "alpha": 230, "picture": "img/hole.png"},
       {"name": "title", "kind": "label", "pos": [0, 110], "text": "Hello", "size": [220, 40]}]},
    {"name": "play", "kind": "button", "pos": [681.5, 84], "text": "Play", "z": 3,
     "picture": {"file": "img/play.png", "size": [120, 48]}, "pressed": {"file": "img/play_down.png", "size": [120, 48]}}
  ],
  "animations": [
    {"name": "bounce", "loop": true, "unitTime": 0.05,
     "keys": {"play": [{"at": 0}, {"at": 10, "pos": [681.5, 100], "ease": "quadOut"}, {"at": 20, "pos": [681.5, 84]}]}}
  ]
})";

// Reads the bytes unchanged, without line-end translation, so two builds can be compared exactly;
// a path that cannot be opened gives an empty string.
std::string readRaw(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Adds log capture and two folders, side by side in the stage's own folder, to the layout stage.
// Because they are apart, sources can be removed or rewritten between builds without touching the
// pack.
class ScreenSources : public LayoutStage {
protected:
    void SetUp() override {
        LayoutStage::SetUp();
        // A skip raised in the base SetUp leaves only that function, so it is checked here before
        // the stage's folder is used.
        if (IsSkipped()) return;
        source = fs::path(dir) / "src";
        pack = fs::path(dir) / "pack";
        write("manifest.json", kManifest);
        engine::LogSink::setCapture(true);
    }
    void TearDown() override {
        // Records are emptied before capture goes off, so none carry over to the next test, and
        // the base is torn down last. googletest calls this after a skipped SetUp too.
        engine::LogSink::takeRecords();
        engine::LogSink::setCapture(false);
        LayoutStage::TearDown();
    }

    void write(const std::string& name, const std::string& text) {
        // Names may hold folders, such as screens/parts/card.json, and an output stream does not
        // create them. The unnamed stream below closes at the end of its statement, so the text is
        // on disk before a build reads it.
        fs::create_directories((source / name).parent_path());
        std::ofstream(source / name, std::ios::binary) << text;
    }

    bool build() {
        return PackBuilder::build(source.string(), pack.string(), ResourceKeySetting::defaultKey());
    }

    RZLayerJson* open(const std::string& layout) {
        // The pack must be on the search path before the layer is created, because the layout and
        // the pictures it names are looked up there by their relative paths.
        engine::FileUtils::getInstance()->addSearchPath(pack.string() + "/", true);
        return show(RZLayerJson::create(layout));
    }

    static std::vector<std::string> names(RZLayerJson* layer) {
        std::vector<std::string> out;
        for (int i = 0; i < layer->getSubNodeCount(); ++i) out.push_back(layer->getSubKeyByIndex(i));
        return out;
    }

    fs::path source, pack;
};

TEST_F(ScreenSources, SecondGenerationScreenOpensWithItsNamedNodesAndAnimations) {
    write("screens/loft.json", kLoft);
    write("screens/parts/card.json", kCard);
    ASSERT_TRUE(build());
    RZLayerJson* loft = open("game/json/loft.json");
    // A source without "generation" is built and opened as second generation.
    ASSERT_NE(dynamic_cast<RZLayerJson2x*>(loft), nullptr);
    // Children are listed straight after their parent in one flat table. A repeat replaces {i}
    // counting from 1, or from its "from", so the holes are 0 and 1; the nested card adds its own
    // name but not its face.
    EXPECT_EQ(names(loft),
              (std::vector<std::string>{"bg", "tool_1", "tool_2", "tool_3", "panel", "title", "hole_0",
                                        "hole_1", "card", "shelf", "row1", "row2", "row3", "row4"}));

    // Repeats: positions stepped, tags numbered, per-copy overrides applied.
    for (int i = 1; i <= 3; ++i) {
        RZButton* tool = loft->getSubButton("tool_" + std::to_string(i));
        ASSERT_NE(tool, nullptr) << i;
        EXPECT_FLOAT_EQ(tool->getPositionX(), 200.f + 160.f * (i - 1));
        EXPECT_EQ(tool->getTag(), i);
        EXPECT_FLOAT_EQ(tool->getContentSize().width, 120.f);
    }
    EXPECT_FALSE(loft->getSubButton("tool_3")->isEnabled());
    EXPECT_TRUE(loft->getSubButton("tool_1")->isEnabled());
    // Pictures are drawn at their declared sizes and the sprites show them.
    EXPECT_FLOAT_EQ(loft->getSubSprite("bg")->getContentSize().width, 200.f);
    // Copies start at the base position even when numbering starts at 0: hole_0 is at 80 and
    // hole_1 at 80 + 120 = 200, measured inside the panel.
    EXPECT_FLOAT_EQ(loft->getSubSprite("hole_1")->getPositionX(), 200.f);
    ASSERT_NE(loft->getSubLabel("title"), nullptr);
    EXPECT_EQ(loft->getSubLabel("title")->getString(), "Fix the loft");
    ASSERT_NE(loft->getSubScrollLayer("shelf"), nullptr);
    EXPECT_FALSE(loft->getSubScrollLayer("shelf")->isHScrollbox());
    // The nested layout keeps its own table.
    ASSERT_NE(loft->getSubLayerJson("card"), nullptr);
    EXPECT_NE(loft->getSubLayerJson("card")->getSubSprite("face"), nullptr);
    EXPECT_EQ(loft->getSubNode("face"), nullptr);

    // Frame ranges follow one another; keys inside repeated nodes animate every copy.
    EXPECT_FLOAT_EQ(loft->getAnimationDuration("open"), 30.f / 60.f);
    EXPECT_FLOAT_EQ(loft->getAnimationDuration("close"), 20.f / 60.f);
    engine::Node* panel = loft->getSubNode("panel");
    EXPECT_EQ(panel->getOpacity(), 0) << "frame 0 shows before anything plays";
    // The holes' keys are written in the node but belong to "open", so their scale of 0 at frame 0
    // holds from the start like the panel's alpha.
    EXPECT_FLOAT_EQ(loft->getSubNode("hole_0")->getScaleX(), 0.f);
    loft->playAnimation("open", true, false, nullptr, nullptr);
    // 40 frames pass the last key of the panel at 30 and of the holes at 20, so final values are
    // checked, not values on the way.
    stepFrames(40);
    EXPECT_EQ(panel->getOpacity(), 255);
    EXPECT_FLOAT_EQ(loft->getSubNode("hole_1")->getScaleX(), 1.f);
    std::vector<std::string> events;
    RZActionTimeline* close = loft->playAnimation("close", true, false, nullptr, nullptr);
    ASSERT_NE(close, nullptr);
    // The callback is set on the timeline that playAnimation returned, before any frame is
    // stepped. It takes the base frame type, so the cast picks out event frames, and it holds a
    // reference to the list, which must outlive the stepping.
    close->setFrameEventCallFunc([&](timeline::Frame* frame) {
        if (auto* e = dynamic_cast<timeline::EventFrame*>(frame)) events.push_back(e->getEvent());
    });
    stepFrames(30);
    EXPECT_EQ(panel->getOpacity(), 0);
    EXPECT_EQ(events, std::vector<std::string>{"closed"});

    // The pack lists what the screen shows.
    const std::string index = readRaw(pack / "pack.json");
    EXPECT_NE(index.find("\"img/tool_3.png\""), std::string::npos);
    EXPECT_NE(index.find("\"screens/loft.json\""), std::string::npos);
}

TEST_F(ScreenSources, FirstGenerationScreenOpensWithItsNamedNodesAndAnimations) {
    // The menu's bubble names img/hole.png without declaring it; the loft does that, and the loft
    // in turn needs the card layout, so all three are written.
    write("screens/loft.json", kLoft);
    write("screens/parts/card.json", kCard);
    write("screens/menu.json", kMenu);
    ASSERT_TRUE(build());
    RZLayerJson* menu = open("game/json/menu.json");
    ASSERT_NE(dynamic_cast<RZLayerJson1x*>(menu), nullptr);
    EXPECT_EQ(names(menu), (std::vector<std::string>{"card", "bubble", "title", "play"}));
    engine::Node* bubble = menu->getSubNode("bubble");
    // Measured from the card's anchor: its centre.
    EXPECT_FLOAT_EQ(bubble->getPositionX(), 200.f + 10.f);
    EXPECT_FLOAT_EQ(bubble->getPositionY(), 150.f + 20.f);
    EXPECT_EQ(bubble->getOpacity(), 230);
    EXPECT_EQ(menu->getSubNode("card")->getLocalZOrder(), 2);
    EXPECT_EQ(menu->getSubNode("play")->getLocalZOrder(), 3);
    EXPECT_FLOAT_EQ(menu->getSubNode("play")->getContentSize().width, 120.f);
    // No length is declared here: the last key, at 20, times the unit time of 0.05 gives 1 second.
    EXPECT_FLOAT_EQ(menu->getAnimationDuration("bounce"), 20 * 0.05f);
    auto* first = dynamic_cast<RZLayerJson1x*>(menu);
    EXPECT_TRUE(first->isAnimationLoop("bounce"));
    menu->playAnimation("bounce", true, true, nullptr, nullptr);
    stepFrames(30);  // half a second: the top of the bounce
    // Key 10 at 0.05 falls at 0.5 seconds, which 30 frames reach give or take a frame; the
    // tolerance takes up that difference around the peak of 100.
    EXPECT_NEAR(menu->getSubNode("play")->getPositionY(), 100.f, 1.5f);
}

TEST_F(ScreenSources, SameSourcesGiveTheSameBytes) {
    write("screens/loft.json", kLoft);
    write("screens/parts/card.json", kCard);
    write("screens/menu.json", kMenu);
    ASSERT_TRUE(build());
    // The first build's bytes are read before the second one overwrites them. Both loops must list
    // the same files in the same order, as i pairs them up.
    std::vector<std::string> first;
    for (const char* f : {"game/json/loft.json", "game/json/menu.json", "pack.json", "img/tool_1.png"})
        first.push_back(readRaw(pack / f));
    ASSERT_TRUE(build());
    size_t i = 0;
    for (const char* f : {"game/json/loft.json", "game/json/menu.json", "pack.json", "img/tool_1.png"})
        EXPECT_EQ(readRaw(pack / f), first[i++]) << f;
    EXPECT_FALSE(fs::exists(pack / "screens")) << "sources are expanded, not copied";
}

TEST_F(ScreenSources, FaultySourcesStopTheBuildNamingScreenAndNode) {
    // The extra text goes between the file and the nodes and brings its own leading comma, so
    // passing , "generation": 1 gives {"file": "game/json/s.json", "generation": 1, "nodes":
    // [...]}.
    const auto screen = [](const std::string& nodes, const std::string& rest = "") {
        return "{\"file\": \"game/json/s.json\"" + rest + ", \"nodes\": [" + nodes + "]}";
    };
    const std::string pic = R"("picture": {"file": "img/a.png", "size": [10, 10]})";
    struct Case {
        const char* what;
        std::string source;
        const char* expected;  // part of the log line
    };
    // A row's expected text holds enough of the message to show that its own fault, not another,
    // stopped the build. For instance, a key at 12 cannot fit an animation of length 10, and alpha
    // 0 and 9 at frame 5 contradict each other.
    const std::vector<Case> cases = {
        {"a picture the pack lacks", screen(R"({"name": "lamp", "picture": "img/none.png"})"),
         "screens/s.json: node \"lamp\": picture img/none.png is not in the pack"},
        {"a skeleton the pack lacks",
         screen(R"({"name": "hero", "kind": "skeleton", "skeleton": "sk/h.json"})"),
         "node \"hero\": skeleton sk/h.json"},
        {"a typo in a key", screen(R"({"name": "lamp", "postion": [1, 2]})"),
         "node \"lamp\": unknown key \"postion\""},
        {"an unknown kind", screen(R"({"name": "lamp", "kind": "checkbox"})"), "unknown kind \"checkbox\""},
        {"a node without a name", screen(R"({"pos": [1, 2]})"), "a node has no name"},
        {"z in the second generation", screen(R"({"name": "lamp", "z": 2, )" + pic + "}"),
         "node \"lamp\": \"z\""},
        {"a second-generation kind in the first",
         screen(R"({"name": "fx", "kind": "particle"})", ", \"generation\": 1"),
         "node \"fx\": kind \"particle\" is second-generation only"},
        {"a colour key in the first generation",
         screen(R"({"name": "lamp", "keys": {"a": [{"at": 0, "color": [1, 2, 3]}]}, )" + pic + "}",
                ", \"generation\": 1, \"animations\": [{\"name\": \"a\"}]"),
         "a first-generation key cannot hold \"color\""},
        {"two looks for one picture",
         screen(R"({"name": "a", )" + pic +
                R"(}, {"name": "b", "picture": {"file": "img/a.png", "size": [20, 10]}})"),
         "picture img/a.png is declared differently"},
        {"a zero colour channel",
         screen(R"({"name": "a", "picture": {"file": "img/a.png", "size": [9, 9], "color": [0, 9, 9]}})"),
         "colour of img/a.png"},
        {"a picture without a size", screen(R"({"name": "a", "picture": {"file": "img/a.png"}})"),
         "img/a.png needs a size"},
        {"keys for an animation not declared",
         screen(R"({"name": "a", "keys": {"open": [{"at": 0}]}, )" + pic + "}"),
         "animation \"open\" is not in \"animations\""},
        {"a second-generation animation without length",
         screen(R"({"name": "a", )" + pic + "}", ", \"animations\": [{\"name\": \"open\"}]"),
         "needs a \"length\""},
        {"a key after the end",
         screen(R"({"name": "a", "keys": {"open": [{"at": 12, "alpha": 0}]}, )" + pic + "}",
                ", \"animations\": [{\"name\": \"open\", \"length\": 10}]"),
         "after its end"},
        {"two values at one frame",
         screen(R"({"name": "a", )" + pic + "}",
                ", \"animations\": [{\"name\": \"o\", \"length\": 10, \"keys\": {\"a\": [{\"at\": 5, "
                "\"alpha\": 0}, "
                "{\"at\": 5, \"alpha\": 9}]}}]"),
         "different values at frame 5"},
        {"keys for a repeated name",
         screen(R"({"name": "a", "count": 2, )" + pic + "}",
                ", \"animations\": [{\"name\": \"o\", \"length\": 10, \"keys\": {\"a\": [{\"at\": 5}]}}]"),
         "is used more than once"},
        {"a bad repeat", screen(R"({"name": "a{i}", "count": 0})"), "\"count\" must be"},
        {"an unknown ease",
         screen(R"({"name": "a", "keys": {"o": [{"at": 0, "alpha": 0, "ease": "wobble"}]}, )" + pic + "}",
                ", \"animations\": [{\"name\": \"o\", \"length\": 10}]"),
         "unknown \"ease\""},
        {"a first-generation animated node sharing its name",
         screen(R"({"name": "a", "count": 2, "keys": {"o": [{"at": 0, "alpha": 0}]}, )" + pic + "}",
                ", \"generation\": 1, \"animations\": [{\"name\": \"o\"}]"),
         "node \"a\": an animated node needs a name of its own"},
        {"a class name that is not text", screen(R"({"name": "a", "ctype": 7})"), "\"ctype\" is not a text"},
        {"a picture object on a sheet screen",
         screen(R"({"name": "a", )" + pic + "}", ", \"generation\": 1, \"sheets\": [\"game/json/s.plist\"]"),
         "shows the sheets' frames"},
        {"a sheet away from the layout", screen("", ", \"generation\": 1, \"sheets\": [\"other/s.plist\"]"),
         "a sheet is a .plist in the layout's own folder"},
        {"not JSON", "{\"file\": ", "screens/s.json: line 1"},
        {"two screens writing one layout", screen(R"({"name": "a", )" + pic + "}"), "would overwrite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from no screens keeps a row's second file, t.json, from reaching a later row;
        // removing a folder that is not there is no error.
        fs::remove_all(source / "screens");
        write("screens/s.json", c.source);
        // This row is picked out by its text: the same source under a second name makes both
        // screens claim game/json/s.json. Changing the row's description means changing it here.
        if (std::string(c.what) == "two screens writing one layout") write("screens/t.json", c.source);
        engine::LogSink::takeRecords();
        EXPECT_FALSE(build());
        // A refused build leaves no pack folder behind. No row here is meant to build, so none can
        // remain from an earlier one.
        EXPECT_FALSE(fs::exists(pack));
        EXPECT_EQ(engine::LogSink::countContaining(c.expected), 1u);
    }
}

// A screen starting a skeleton animation, putting on a skin or playing a nested animation that its
// file lacks would show nothing moving; the builder knows those names when it made the files.
TEST_F(ScreenSources, NamesInsideTheFilesAScreenUsesAreChecked) {
    // One skin, "night", and one animation, "idle", are the names the rows below get right or
    // wrong. The loop rewrites only the screen, so this skeleton and the card stay for all rows.
    write("skeletons/hero.json",
          R"({"file": "sk/hero.json", "slots": [{"name": "a", "region": {"size": [8, 8]}}],
                                    "skins": {"night": {"a": {"region": {"size": [8, 8]}}}},
                                    "animations": {"idle": {"length": 1, "motions": [{"turn": "root", "values": [0, 5]}]}}})");
    write("screens/parts/card.json",
          R"({"file": "game/json/card.json", "animations": [{"name": "flip", "length": 5}]})");
    // "open" is declared on every screen, since the nested rows put their keys under it and keys
    // for an undeclared animation would themselves be refused.
    const auto screen = [](const std::string& node) {
        return R"({"file": "game/json/s.json", "animations": [{"name": "open", "length": 10}], "nodes": [)" +
               node + "]}";
    };
    struct Case {
        const char* what;
        std::string node;
        const char* expected;  // empty: builds
    };
    // Good and bad rows differ in a single name, so a refusal points to that name. "default" is
    // accepted although the skeleton lists only "night".
    const std::vector<Case> cases = {
        {"a known animation and skin",
         R"({"name": "h", "kind": "skeleton", "skeleton": "sk/hero.json", "animation": "idle", "skin": "night"})",
         ""},
        {"the default skin",
         R"({"name": "h", "kind": "skeleton", "skeleton": "sk/hero.json", "skin": "default"})", ""},
        {"an unknown animation",
         R"({"name": "h", "kind": "skeleton", "skeleton": "sk/hero.json", "animation": "idel"})",
         "node \"h\": sk/hero.json has no animation \"idel\""},
        {"an unknown skin", R"({"name": "h", "kind": "skeleton", "skeleton": "sk/hero.json", "skin": "day"})",
         "node \"h\": sk/hero.json has no skin \"day\""},
        {"a known nested animation",
         R"({"name": "c", "kind": "layout", "layout": "game/json/card.json",
             "keys": {"open": [{"at": 0, "inner": {"play": "loop", "animation": "flip"}}]}})",
         ""},
        {"an unknown nested animation",
         R"({"name": "c", "kind": "layout", "layout": "game/json/card.json",
             "keys": {"open": [{"at": 0, "inner": {"play": "loop", "animation": "flop"}}]}})",
         "node \"c\": game/json/card.json has no animation \"flop\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("screens/s.json", screen(c.node));
        engine::LogSink::takeRecords();
        // The expected text is empty when its first character is the terminator, so the build must
        // succeed in just those rows.
        EXPECT_EQ(build(), !*c.expected);
        if (*c.expected) {
            EXPECT_EQ(engine::LogSink::countContaining(c.expected), 1u);
        }
    }
}

}  // namespace
