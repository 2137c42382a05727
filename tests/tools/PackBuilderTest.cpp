/*
 * Builds resource packs from a small source tree and checks the result on disk, and for some files
 * through the engine's own loaders. The fixture lays out sources and output under one temporary
 * root; a test then writes a manifest, calls build() and inspects the output folder. Two concerns
 * run through the tests: a build yields either a complete pack or none, and it replaces only an
 * empty folder or a pack the builder made itself. The decipher switch and the log capture belong
 * to the whole process, so they are turned off again after use.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/ResourceCipher.h"
#include "core/ResourceKeySetting.h"
#include "core/TQDecryptFileUtils.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/textures/Image.h"
#include "engine/value/Value.h"
#include "tools/PackBuilder.h"

namespace fs = std::filesystem;

namespace {

// Each manifest from writeManifest copies this font into the pack, so the builds that should
// succeed need it installed at this path.
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string readRaw(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A small source tree of its own in a temporary folder: one copied file, a font, a picture, a
// sound, an atlas with its page, and one enciphered file.
class PackBuilderRun : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/mirel_pack_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        _root = pattern;
        _source = _root / "resources";
        // The parent folder "out" is not created here, so a first build has to make it along with
        // the pack.
        _out = _root / "out" / "pack";
        fs::create_directories(_source / "notes");
        write("notes/readme.txt", "plain text\n");
        // The page is 64 x 32. Region a fills its left half; b is 32 x 16 but rotated, so on the
        // page it takes 16 x 32 pixels starting at x = 32.
        write("art/hero.atlas",
              "\nhero.png\nsize: 64,32\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
              "a\n  rotate: false\n  xy: 0, 0\n  size: 32, 32\n  orig: 32, 32\n  offset: 0, 0\n"
              "  index: -1\nb\n  rotate: true\n  xy: 32, 0\n  size: 32, 16\n  orig: 32, 16\n"
              "  offset: 0, 0\n  index: -1\n");
        engine::LogSink::setCapture(true);
    }
    void TearDown() override {
        TQDecryptFileUtils::getInstance()->setDecryptEnabled(false, nullptr);
        engine::LogSink::takeRecords();
        engine::LogSink::setCapture(false);
        // With an error code, remove_all reports a failure instead of throwing out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(_root, ec);
    }

    void write(const std::string& name, const std::string& text) {
        fs::create_directories((_source / name).parent_path());
        std::ofstream(_source / name, std::ios::binary) << text;
    }

    // The manifest with `extra` spliced into its object (e.g. "\"sounds\": [...],").
    void writeManifest(const std::string& pictures, const std::string& extra = "") {
        // The extra text goes in front of the fixed lists, so it has to end with a comma, and a
        // list it names comes before the fixed one of the same name.
        write("manifest.json",
              "{" + extra +
                  "\"labelFont\": \"fonts/f.ttf\","
                  "\"systemFiles\": [{\"file\": \"fonts/f.ttf\", \"from\": \"" +
                  kFont +
                  "\"}],"
                  "\"pictures\": [" +
                  pictures +
                  "],"
                  "\"atlases\": [\"art/hero.atlas\"],"
                  "\"sounds\": [{\"file\": \"sfx/beep.wav\", \"frequency\": 660, \"milliseconds\": 50}]}");
    }

    // The output path is the same on each call, so a second build in a test meets whatever the
    // first one left there.
    bool build() {
        return PackBuilder::build(_source.string(), _out.string(), ResourceKeySetting::defaultKey());
    }

    // The colour is passed as JSON text and not as numbers, so a case can also give a list of the
    // wrong length.
    static std::string picture(const std::string& file, const std::string& color = "[200, 100, 50]",
                               const std::string& shape = "ellipse", int w = 40, int h = 30) {
        return "{\"file\": \"" + file + "\", \"width\": " + std::to_string(w) +
               ", \"height\": " + std::to_string(h) + ", \"shape\": \"" + shape + "\", \"color\": " + color +
               "}";
    }

    fs::path _root, _source, _out;
};

TEST_F(PackBuilderRun, MakesEveryListedFileAndEnciphersTheMarkedOnes) {
    writeManifest(picture("art/ball.png"), "\"encipher\": [\"art/ball.png\", \"notes/readme.txt\"],");
    ASSERT_TRUE(build());
    // The manifest names neither notes/readme.txt as a file to make nor art/hero.png at all: the
    // first is copied because it lies in the source tree, the second is drawn from the atlas.
    for (const char* file : {"notes/readme.txt", "art/hero.atlas", "art/hero.png", "art/ball.png",
                             "fonts/f.ttf", "sfx/beep.wav", ".mirel_pack"})
        EXPECT_TRUE(fs::is_regular_file(_out / file)) << file;
    EXPECT_FALSE(fs::exists(_out / "manifest.json"));
    EXPECT_FALSE(fs::exists(_out.string() + ".part"));

    // The raw read shows the stored form, which has to end with the cipher's marker; the engine's
    // read further down has to give the plain text back.
    const std::string stored = readRaw(_out / "notes/readme.txt");
    EXPECT_TRUE(
        ResourceCipher::endsWithMarker(reinterpret_cast<const unsigned char*>(stored.data()), stored.size()));
    ASSERT_TRUE(
        TQDecryptFileUtils::getInstance()->setDecryptEnabled(true, ResourceKeySetting::defaultKey().c_str()));
    engine::Data text =
        engine::FileUtils::getInstance()->getDataFromFile((_out / "notes/readme.txt").string());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.getBytes()), text.getSize()), "plain text\n");

    // This picture is enciphered too, so it loads only while deciphering is on.
    auto* ball = new engine::Image();
    ASSERT_TRUE(ball->initWithImageFile((_out / "art/ball.png").string()));
    EXPECT_EQ(ball->getWidth(), 40);
    EXPECT_EQ(ball->getHeight(), 30);
    ball->release();

    // The atlas page is as large as its size line says; the turned region stands on its side.
    auto* page = new engine::Image();
    // The atlas page is not on the encipher list, so this load also shows that a plain file still
    // opens while deciphering is on.
    ASSERT_TRUE(page->initWithImageFile((_out / "art/hero.png").string()));
    EXPECT_EQ(page->getWidth(), 64);
    EXPECT_EQ(page->getHeight(), 32);
    // Pixels are four bytes each, stored row by row, with alpha last: (40, 30) is at (30 * 64 +
    // 40) * 4 + 3 = 7843.
    auto alphaAt = [&](int x, int y) { return page->getData()[(y * page->getWidth() + x) * 4 + 3]; };
    // Turned, b covers x 32 to 47 and y 0 to 31. Drawn unturned it would cover x 32 to 63 and y 0
    // to 15, and both of these checks would fail.
    EXPECT_EQ(alphaAt(40, 30), 255);  // inside b's 16 x 32 footprint
    EXPECT_EQ(alphaAt(50, 5), 0);     // beyond it
    page->release();
}

// Screens that pack their pictures get a sheet each and one for the pictures they share; a picture
// that a screen not packing also shows, a full-screen background, a particle texture and an
// excepted file stay loose; every loose file stays in the pack, and the index names the rest.
TEST_F(PackBuilderRun, ScreensThatPackTheirPicturesShareSheetsAndTheIndexNamesThem) {
    writeManifest(picture("art/ball.png"));
    const auto node = [](const std::string& name, const std::string& file, int w, int h) {
        return "{\"name\": \"" + name + "\", \"picture\": {\"file\": \"" + file + "\", \"size\": [" +
               std::to_string(w) + ", " + std::to_string(h) + "], \"shape\": \"ellipse\"}}";
    };
    // Writes one screen source. The packs text is raw JSON and has to bring its own trailing
    // comma, because the node list follows it. The manifest does not mention the screens; the
    // builder finds them in the source tree.
    const auto screen = [&](const std::string& name, const std::string& packs,
                            const std::vector<std::string>& nodes) {
        std::string text = "{\"file\": \"game/json/" + name + ".json\"," + packs + " \"nodes\": [";
        for (size_t i = 0; i < nodes.size(); ++i) text += (i ? ", " : "") + nodes[i];
        write("screens/" + name + ".json", text + "]}");
    };
    const std::string shared = node("s", "art/shared.png", 30, 20);
    // Only a1 and a2 are left for a's own sheet: a3 is excepted, bg is a full-screen background,
    // with_c is also shown by c, and the two shared pictures go to the common sheet.
    screen("a", "\"packPictures\": {\"except\": [\"art/a3.png\"]},",
           {node("a1", "art/a1.png", 40, 30), node("a2", "art/a2.png", 50, 20),
            node("a3", "art/a3.png", 20, 20), node("bg", "art/bg.png", 1363, 768), shared,
            node("w", "art/with_c.png", 16, 16), node("sh2", "art/shared2.png", 24, 24)});
    // The node names sh2 and sh2b differ but their file is the same, so sharing has to be decided
    // by file and not by node name.
    screen("b", "\"packPictures\": true,",
           {shared, node("b1", "art/b1.png", 60, 60), node("sh2b", "art/shared2.png", 24, 24)});
    // c does not ask for packing, which keeps with_c loose even though a does pack its pictures.
    screen("c", "", {node("c1", "art/c1.png", 30, 30), node("w", "art/with_c.png", 16, 16)});
    ASSERT_TRUE(build());

    const engine::ValueMap index =
        engine::FileUtils::getInstance()->getValueMapFromFile((_out / "picture_sheets.plist").string());
    ASSERT_TRUE(index.count("pictures"));
    const engine::ValueMap& packed = index.at("pictures").asValueMap();
    // A screen's sheet takes its name from the screen's output path: game/json/a.json becomes
    // sheets/game_json_a.plist.
    const std::map<std::string, std::string> want = {
        {"art/a1.png", "sheets/game_json_a.plist"},
        {"art/a2.png", "sheets/game_json_a.plist"},
        {"art/shared.png", "sheets/shared.plist"},
        {"art/shared2.png", "sheets/shared.plist"},
    };
    // b's own sheet would hold b1 alone: a lone picture stays loose.
    EXPECT_EQ(packed.size(), want.size());
    // Together with the equal sizes above, finding each wanted entry proves that the index holds
    // nothing else.
    for (const auto& w : want) {
        ASSERT_TRUE(packed.count(w.first)) << w.first;
        EXPECT_EQ(packed.at(w.first).asString(), w.second) << w.first;
    }
    for (const char* loose : {"art/a3.png", "art/bg.png", "art/with_c.png", "art/b1.png", "art/c1.png"})
        EXPECT_FALSE(packed.count(loose)) << loose;
    for (const char* file : {"sheets/game_json_a.plist", "sheets/game_json_a.png", "sheets/shared.plist",
                             "sheets/shared.png", "art/a1.png", "art/shared.png", "art/bg.png"})
        EXPECT_TRUE(fs::is_regular_file(_out / file)) << file;
    const engine::ValueMap sheet =
        engine::FileUtils::getInstance()->getValueMapFromFile((_out / "sheets/shared.plist").string());
    ASSERT_TRUE(sheet.count("frames"));
    // Two screens show each of the two shared pictures, yet each gets a single frame.
    EXPECT_EQ(sheet.at("frames").asValueMap().size(), 2u);
    EXPECT_NE(readRaw(_out / "pack.json").find("sheets/shared.png"), std::string::npos);
}

TEST_F(PackBuilderRun, RebuildingReplacesThePackWithoutLeftovers) {
    writeManifest(picture("art/ball.png"));
    ASSERT_TRUE(build());
    // One file disappears from the source tree and one picture from the manifest. Both would
    // survive if the second build wrote over the old pack instead of replacing it.
    fs::remove(_source / "notes/readme.txt");
    writeManifest(picture("art/cube.png", "[10, 20, 30]", "rect"));
    ASSERT_TRUE(build());
    EXPECT_FALSE(fs::exists(_out / "notes/readme.txt"));
    EXPECT_FALSE(fs::exists(_out / "art/ball.png"));
    EXPECT_TRUE(fs::exists(_out / "art/cube.png"));
}

TEST_F(PackBuilderRun, RefusesFaultyManifestsAndLeavesNoPack) {
    const std::string ok = picture("art/ball.png");
    struct Case {
        const char* what;
        std::string pictures;
        std::string extra;
    };
    // Each case spoils one thing in a manifest that otherwise builds, so a refusal points to that
    // one fault. The value ok serves the cases whose fault lies outside a single picture.
    const std::vector<Case> cases = {
        {"a path leaving the pack", picture("../ball.png"), ""},
        {"an absolute path", picture("/tmp/ball.png"), ""},
        {"a dot part", picture("art/./ball.png"), ""},
        {"a zero channel", picture("art/ball.png", "[200, 0, 50]"), ""},
        {"a channel above 255", picture("art/ball.png", "[256, 10, 50]"), ""},
        {"two channels", picture("art/ball.png", "[200, 10]"), ""},
        {"an unknown shape", picture("art/ball.png", "[200, 100, 50]", "star"), ""},
        {"an empty size", picture("art/ball.png", "[200, 100, 50]", "rect", 0, 10), ""},
        {"a huge size", picture("art/ball.png", "[200, 100, 50]", "rect", 10, 100000), ""},
        {"a picture over a source file", picture("notes/readme.txt"), ""},
        {"a picture listed twice", ok + "," + ok, ""},
        {"a picture over an atlas page", picture("art/hero.png"), ""},
        {"enciphering a file not in the pack", ok, "\"encipher\": [\"art/none.png\"],"},
        {"enciphering a file twice", ok, "\"encipher\": [\"art/ball.png\", \"art/ball.png\"],"},
        {"a missing system file", ok,
         "\"systemFiles\": [{\"file\": \"x.ttf\", \"from\": \"/nonexistent/x.ttf\"}],"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Keys given twice: the reader takes the first, so the case's own list wins.
        writeManifest(c.pictures, c.extra);
        // The cases share one source tree and one output path, so a pack or staging folder left by
        // one of them would also disturb the next.
        EXPECT_FALSE(build());
        EXPECT_FALSE(fs::exists(_out));
        EXPECT_FALSE(fs::exists(_out.string() + ".part"));
    }
    // The region starts at 8 and is 16 wide, so it ends at 24 on a page of 16. This comes after
    // the loop because the spoiled atlas would make every case fail for the wrong reason.
    write("art/hero.atlas",
          "\nhero.png\nsize: 16,16\nformat: RGBA8888\na\n  rotate: false\n  xy: 8, 8\n  size: 16, 16\n");
    writeManifest(ok);
    EXPECT_FALSE(build()) << "a region outside its page";
    write("manifest.json", "{ not json");
    EXPECT_FALSE(build());
    fs::remove(_source / "manifest.json");
    EXPECT_FALSE(build());
}

TEST_F(PackBuilderRun, NeverReplacesAFolderItDidNotMake) {
    // The manifest is valid, so the refusal below can come only from what is already in the output
    // folder.
    writeManifest(picture("art/ball.png"));
    fs::create_directories(_out);
    std::ofstream(_out / "precious.txt") << "keep";
    EXPECT_FALSE(build());
    EXPECT_EQ(readRaw(_out / "precious.txt"), "keep");

    // Nor the sources, or a folder that holds them.
    EXPECT_FALSE(PackBuilder::build(_source.string(), _root.string(), ResourceKeySetting::defaultKey()));
    EXPECT_FALSE(PackBuilder::build(_source.string(), _source.string(), ResourceKeySetting::defaultKey()));
    EXPECT_TRUE(fs::exists(_source / "manifest.json"));

    // An empty folder is fine to fill.
    fs::remove(_out / "precious.txt");
    EXPECT_TRUE(build());
}

// The staging folder beside the output is removed before and after a build, and a pack made
// inside its own sources would copy itself; neither may cost a file the builder did not make.
TEST_F(PackBuilderRun, LeavesFoldersBesideAndAboveThePackAlone) {
    writeManifest(picture("art/ball.png"));
    // The builder stages its work under the output path plus ".part", so this is exactly the
    // folder it would want to use.
    const fs::path beside = _out.string() + ".part";
    fs::create_directories(beside);
    std::ofstream(beside / "precious.txt") << "keep";
    EXPECT_FALSE(build());
    EXPECT_EQ(readRaw(beside / "precious.txt"), "keep");
    // Cleared so that a finished pack can be renamed to this path at the end of the test.
    fs::remove_all(beside);

    // Sources that sit where the staging folder would go.
    const fs::path stagedSources = _root / "out" / "staged.part";
    fs::create_directories(stagedSources.parent_path());
    fs::rename(_source, stagedSources);
    // For the output "staged" the staging folder would be "staged.part", which is where the
    // sources now are; clearing it would wipe them out.
    EXPECT_FALSE(PackBuilder::build(stagedSources.string(), (_root / "out" / "staged").string(),
                                    ResourceKeySetting::defaultKey()));
    EXPECT_TRUE(fs::exists(stagedSources / "manifest.json"));
    EXPECT_TRUE(fs::exists(stagedSources / "notes/readme.txt"));
    // The remaining steps build from the usual place, so the sources have to move back first.
    fs::rename(stagedSources, _source);

    // A pack inside its sources.
    EXPECT_FALSE(
        PackBuilder::build(_source.string(), (_source / "pack").string(), ResourceKeySetting::defaultKey()));
    EXPECT_FALSE(fs::exists(_source / "pack"));
    EXPECT_FALSE(fs::exists(_source / "pack.part"));

    // A staging folder left by a build that was stopped midway is the builder's own.
    ASSERT_TRUE(build());
    // Renaming a finished pack imitates an interrupted build: the folder holds the builder's own
    // files, and nothing is left at the output path. Unlike the folder with precious.txt, this one
    // may be removed.
    fs::rename(_out, beside);
    EXPECT_TRUE(build());
    EXPECT_FALSE(fs::exists(beside));
}

TEST(PackBuilderPaths, OnlyRelativePathsInsideThePackAreAccepted) {
    // Dots count only when they are a whole part of the path: "a/../b.png" is refused, while
    // "..a.png" is an ordinary name. A doubled or trailing slash leaves an empty part and is
    // refused as well, as is a backslash.
    const struct {
        const char* path;
        bool ok;
    } cases[] = {{"a.png", true},      {"game/json/a.json", true}, {"", false},      {"/abs.png", false},
                 {"../up.png", false}, {"a/../b.png", false},      {"a//b", false},  {"./a.png", false},
                 {"dir/", false},      {"a\\b.png", false},        {"..a.png", true}};
    for (const auto& c : cases) EXPECT_EQ(PackBuilder::isPackPath(c.path), c.ok) << c.path;
}

TEST(PackBuilderCommand, WrongArgumentsPrintUsage) {
    // As with the enciphering tool, 2 means wrong arguments and 1 means that the build failed.
    EXPECT_EQ(PackBuilder::run({}), 2);
    EXPECT_EQ(PackBuilder::run({"only-one"}), 2);
    // This test has no fixture, so it has to switch the log capture on and off itself.
    engine::LogSink::setCapture(true);
    EXPECT_EQ(PackBuilder::run({"/nonexistent/source", "/tmp/mirel_pack_never_made"}), 1);
    engine::LogSink::takeRecords();
    engine::LogSink::setCapture(false);
    EXPECT_FALSE(fs::exists("/tmp/mirel_pack_never_made"));
}

}  // namespace
