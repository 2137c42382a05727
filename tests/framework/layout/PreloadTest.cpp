#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PreloadFixture.h"
#include "framework/skeleton/RZSkeletonData.h"
#include "skeleton/Atlas.h"

namespace {

using preloadtest::PreloadStage;

using RZLayerJsonPreloadTest = PreloadStage;

// A screen layout holding a skeleton and a nested layout of the other generation: everything both
// files name ends up cached, and the notifications pair up in the order a counting listener needs.
TEST_F(RZLayerJsonPreloadTest, ScreenTreeIsCachedAndItsNotificationsPairUp) {
    int screen = 0;
    preload->asyncPreload("preload/screen2x.json", &screen, recorder());
    // The start is posted at once, before any work.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].what, "start");
    EXPECT_EQ(seen[0].data, &screen);
    EXPECT_EQ(preload->getTaskCount(), 1);

    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(count("start"), 2);
    EXPECT_EQ(count("complete"), 2);
    const int nestedStart = indexOf("start", nullptr);
    const int nestedComplete = indexOf("complete", nullptr);
    const int callback = indexOf("callback preload/screen2x.json", &screen);
    const int complete = indexOf("complete", &screen);
    ASSERT_GE(nestedStart, 0);
    ASSERT_GE(nestedComplete, 0);
    ASSERT_GE(callback, 0);
    // The nested layout starts before its parent completes, so the count never touches zero early.
    EXPECT_LT(nestedStart, complete);
    EXPECT_LT(nestedStart, nestedComplete);
    // The callback comes right before its own complete notification; the nested one has none.
    EXPECT_EQ(callback + 1, complete);
    EXPECT_EQ(count("callback preload/nested1x.json"), 0);
    EXPECT_TRUE(countReachesZeroOnlyAtEnd());

    for (const char* image :
         {"preload/bg.png", "preload/a.png", "preload/b.png", "preload/d.png", "preload/font.png",
          "preload/e.png", "preload/f.png", "skeleton/hero.png", "skeleton/hero2.png"}) {
        EXPECT_TRUE(textureCached(image)) << image;
    }
    EXPECT_FALSE(textureCached("preload/c.png")) << "an editor-only picture was loaded";
    // The skeleton data waits in the cache for the layout (the cache's reference only).
    for (const char* json : {"skeleton/hero.json", "preload/twin.json"}) {
        RZSkeletonData* data = RZSkeletonDataCache::getInstance()->getSkeletonData(json);
        ASSERT_NE(data, nullptr) << json;
        EXPECT_EQ(data->getReferenceCount(), 1u);
    }
    EXPECT_EQ(logged("preload/missing.png"), 1u);
}

// Several preloads in a row: each starts at once and completes once with its own data, and the
// count returns to zero without going below it.
TEST_F(RZLayerJsonPreloadTest, PreloadsInARowEachCompleteOnce) {
    int data[3] = {};
    for (int& d : data) preload->asyncPreload("preload/empty2x.json", &d, recorder());
    EXPECT_EQ(count("start"), 3);
    EXPECT_EQ(preload->getTaskCount(), 3);
    ASSERT_TRUE(runUntilIdle());
    for (int& d : data) {
        EXPECT_EQ(indexOf("complete", &d) - 1, indexOf("callback preload/empty2x.json", &d));
        int completes = 0;
        for (const preloadtest::Seen& s : seen) completes += s.what == "complete" && s.data == &d;
        EXPECT_EQ(completes, 1);
    }
    EXPECT_EQ(preload->getTaskCount(), 0);

    // The check stops with the count at zero and starts again with the next preload.
    preload->asyncPreload("preload/empty2x.json", nullptr, nullptr);
    EXPECT_EQ(preload->getTaskCount(), 1);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(count("complete"), 4);
}

// A layout that nests itself, directly or through another, is refused with a log line instead of
// being preloaded forever; everything else on the way still loads and completes.
TEST_F(RZLayerJsonPreloadTest, LayoutsThatNestThemselvesAreNotFollowed) {
    struct Case {
        const char* file;
        int starts;  // the layout itself and the nested layouts that exist and close no cycle
        std::vector<const char*> images;
    } cases[] = {
        {"preload/self.json", 1, {}},
        {"preload/loopA.json", 3, {"preload/a.png", "preload/b.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        seen.clear();
        logs.clear();
        int tag = 0;
        preload->asyncPreload(c.file, &tag, recorder());
        ASSERT_TRUE(runUntilIdle(600));
        EXPECT_EQ(count("start"), c.starts);
        EXPECT_EQ(count("complete"), c.starts);
        EXPECT_TRUE(countReachesZeroOnlyAtEnd());
        EXPECT_EQ(logged("nests itself"), 1u);
        for (const char* image : c.images) EXPECT_TRUE(textureCached(image)) << image;
    }
    // loopB also names a layout that does not exist: logged and skipped.
    EXPECT_EQ(logged("preload/gone.json"), 1u);
}

// Whatever fails, the preload completes: an undecodable picture counts as done, broken skeleton
// data is logged by the cache and left out, and an unreadable layout completes empty.
TEST_F(RZLayerJsonPreloadTest, FailuresStillComplete) {
    int broken = 0, absent = 0;
    preload->asyncPreload("preload/brokenimage2x.json", &broken, recorder());
    preload->asyncPreload("preload/nothing.json", &absent, recorder());
    ASSERT_TRUE(runUntilIdle());
    EXPECT_GE(indexOf("callback preload/brokenimage2x.json", &broken), 0);
    EXPECT_GE(indexOf("complete", &broken), 0);
    EXPECT_GE(indexOf("callback preload/nothing.json", &absent), 0);
    EXPECT_GE(indexOf("complete", &absent), 0);
    EXPECT_TRUE(textureCached("preload/c.png"));
    EXPECT_FALSE(textureCached("preload/broken.png"));
    EXPECT_EQ(RZSkeletonDataCache::getInstance()->getSkeletonData("preload/badskeleton.json"), nullptr);
    EXPECT_GE(logged("create spine"), 1u);
    EXPECT_EQ(logged("cannot read layout preload/nothing.json"), 1u);
}

// Pictures already cached answer at once, inside the batch's own loop: the preload still waits
// for every answer and completes once.
TEST_F(RZLayerJsonPreloadTest, CachedPicturesStillCompleteOnce) {
    director->getTextureCache()->addImage("preload/a.png");
    director->getTextureCache()->addImage("preload/b.png");
    int tag = 0;
    preload->asyncPreload("preload/loopB.json", &tag, recorder());
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(count("callback preload/loopB.json"), 1);
    EXPECT_EQ(indexOf("callback preload/loopB.json", &tag) + 1, indexOf("complete", &tag));
    EXPECT_TRUE(countReachesZeroOnlyAtEnd());
}

// The skeleton cache's own background load: pages become textures, the data goes into the cache,
// and the callback gets both file names with the caller's data.
TEST_F(RZLayerJsonPreloadTest, SkeletonCacheLoadsInTheBackground) {
    int tag = 0;
    std::vector<std::string> called;
    RZSkeletonDataCache::getInstance()->addSkeletonDataAsync(
        "skeleton/hero.json", "skeleton/hero.atlas", &tag,
        [&](const std::string& json, const std::string& atlas, void* data) {
            called.push_back(json + " " + atlas);
            EXPECT_EQ(data, &tag);
        });
    EXPECT_EQ(indexOf("start", &tag), 0);
    ASSERT_TRUE(runUntilIdle());
    ASSERT_EQ(called, std::vector<std::string>{"skeleton/hero.json skeleton/hero.atlas"});
    EXPECT_EQ(count("complete"), 1);
    RZSkeletonData* data = RZSkeletonDataCache::getInstance()->getSkeletonData("skeleton/hero.json");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getAtlas()->pages.size(), 2u);
    EXPECT_TRUE(textureCached("skeleton/hero.png"));
    EXPECT_TRUE(textureCached("skeleton/hero2.png"));
}

}  // namespace
