#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/json/Json.h"
#include "framework/layout/PreloadInfo.h"
#include "framework/layout/PreloadJsonResourceInfo.h"
#include "framework/layout/RZLayerJsonPreload.h"
#include "framework/layout/RZLayerJsonPreloadWalk.h"
#include "support/Golden.h"

namespace {

// The workers never outlive the test program: they are stopped before it exits.
class StopPreloadWorkers : public ::testing::Environment {
public:
    void TearDown() override { RZLayerJsonPreload::shutdown(); }
};
const ::testing::Environment* const kStopWorkers =
    ::testing::AddGlobalTestEnvironment(new StopPreloadWorkers);

class PreloadWalk : public ::testing::Test {
protected:
    void SetUp() override {
        savedPaths = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->addSearchPath(std::string(MIREL_FIXTURES_DIR) + "/", true);
        engine::LogSink::setCapture(true);
        engine::LogSink::takeRecords();
    }
    void TearDown() override {
        engine::LogSink::setCapture(false);
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths);
    }
    std::vector<std::string> savedPaths;
};

// What the worker-side walk lists for a layout file, as the preloader's worker would parse it.
struct Listed {
    std::set<std::string> images;
    std::map<std::string, std::string> skeletons;
    std::set<std::string> layouts;
};

Listed walk(const std::string& path) {
    PreloadInfo request;
    request.path = path;
    PreloadJsonResourceInfo info(&request);
    Json* root = RZLayerJsonPreloadWalk::readJsonFromFile(path);
    EXPECT_NE(root, nullptr) << path;
    if (root) {
        if (Json_getItem(root, "widgetTree"))
            RZLayerJsonPreloadWalk::parseJsonPreloadRoot1x(&info, root);
        else
            RZLayerJsonPreloadWalk::parseJsonPreloadRoot2x(&info, root);
        Json_dispose(root);
    }
    return {info.images, info.skeletons, info.layouts};
}

TEST_F(PreloadWalk, ListsWhatEachLayoutNeeds) {
    struct Case {
        const char* file;
        std::set<std::string> images;
        std::map<std::string, std::string> skeletons;
        std::set<std::string> layouts;
    } cases[] = {
        // Second generation: background, sprite, button images, the bitmap font's picture, the
        // skeleton's atlas pages and the texture key frames; nothing of the editor-only subtree
        // nor of a timeline of another property; missing files are left out.
        {"preload/screen2x.json",
         {"preload/bg.png", "preload/a.png", "preload/b.png", "preload/font.png", "preload/d.png",
          "skeleton/hero.png", "skeleton/hero2.png"},
         {{"skeleton/hero.json", "skeleton/hero.atlas"}},
         {"preload/nested1x.json"}},
        // First generation: two skeletons on one atlas list its pages once; a skeleton without
        // an atlas is skipped.
        {"preload/nested1x.json",
         {"preload/e.png", "preload/f.png", "preload/font.png", "skeleton/hero.png", "skeleton/hero2.png"},
         {{"skeleton/hero.json", "skeleton/hero.atlas"}, {"preload/twin.json", "skeleton/hero.atlas"}},
         {}},
        // With sprite sheets, the sheet pictures (beside the layout) replace the named images.
        {"preload/sheet1x.json",
         {"preload/sheet.png", "skeleton/hero.png", "skeleton/hero2.png"},
         {{"skeleton/hero.json", "skeleton/hero.atlas"}},
         {}},
        {"preload/loopB.json", {"preload/b.png"}, {}, {"preload/./loopA.json", "preload/empty2x.json"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Listed got = walk(c.file);
        EXPECT_EQ(got.images, c.images);
        EXPECT_EQ(got.skeletons, c.skeletons);
        EXPECT_EQ(got.layouts, c.layouts);
    }
}

TEST_F(PreloadWalk, MissingFilesAreLoggedOncePerLayout) {
    walk("preload/screen2x.json");
    walk("preload/loopB.json");
    size_t missingImage = 0, missingLayout = 0;
    for (const engine::LogRecord& r : engine::LogSink::takeRecords()) {
        if (r.tag != "RZUtils") continue;
        // screen2x names the missing picture at two nodes.
        missingImage += r.message.find("preload/missing.png") != std::string::npos;
        missingLayout += r.message.find("preload/gone.json") != std::string::npos;
    }
    EXPECT_EQ(missingImage, 1u);
    EXPECT_EQ(missingLayout, 1u);
}

TEST_F(PreloadWalk, AtlasPagesAreNonEmptyLinesAfterAnEmptyOne) {
    const std::string dir = testsupport::freshTempDir("preload_atlas");
    for (const char* page : {"p1.png", "p2.png", "p3.png"}) std::ofstream(dir + page) << "x";
    struct Case {
        const char* name;
        std::string text;
        std::set<std::string> pages;
    } cases[] = {
        {"leading empty line", "\np1.png\nformat: RGBA8888\nr\n  xy: 0, 0\n", {"p1.png"}},
        {"two pages", "\np1.png\nsize: 4,4\n\np2.png\nformat: RGBA8888\n", {"p1.png", "p2.png"}},
        {"carriage returns", "\r\np1.png\r\nformat: RGBA8888\r\n\r\np2.png\r\n", {"p1.png", "p2.png"}},
        // The first line of the file is never a page.
        {"first line is a page name", "p1.png\nformat: RGBA8888\n\np2.png\n", {"p2.png"}},
        // Only lines ended by a line feed count.
        {"last line unended", "\np1.png\n\np2.png", {"p1.png"}},
        {"page file missing", "\np1.png\n\nnothere.png\n", {"p1.png"}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string atlas = dir + "a.atlas";
        std::ofstream(atlas, std::ios::binary | std::ios::trunc) << c.text;
        engine::FileUtils::getInstance()->purgeCachedEntries();
        PreloadInfo request;
        PreloadJsonResourceInfo info(&request);
        EXPECT_TRUE(RZLayerJsonPreloadWalk::parseAtlasFile(atlas, &info));
        std::set<std::string> expected;
        for (const std::string& page : c.pages) expected.insert(dir + page);
        EXPECT_EQ(info.images, expected);
    }
    PreloadInfo request;
    PreloadJsonResourceInfo info(&request);
    EXPECT_TRUE(RZLayerJsonPreloadWalk::parseAtlasFile(dir + "absent.atlas", &info));
    EXPECT_TRUE(info.images.empty());
}

}  // namespace
