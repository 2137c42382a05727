#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "SkeletonFixtures.h"
#include "engine/director/Director.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"
#include "support/Headless.h"

using skeletontest::fixture;

// Preloader workers parse atlases and skeletons while other workers do the same.
TEST(SkeletonParseThreads, TwoThreadsParseTheFixturesAtOnce) {
    std::atomic<int> good{0}, bad{0};
    auto work = [&] {
        for (int i = 0; i < 25; ++i) {
            spAtlas* atlas = spAtlas_createFromFile(fixture("hero.atlas").c_str(), nullptr);
            spSkeletonJson* json = spSkeletonJson_create(atlas);
            spSkeletonData* data = spSkeletonJson_readSkeletonDataFile(json, fixture("hero.json").c_str());
            bool ok = atlas && data && data->bones.size() == 5 && data->animations.size() == 3 &&
                      atlas->pages.size() == 2 && atlas->pages[0]->width == 64;
            // A broken document on the same thread leaves its error to this thread only.
            spSkeletonData* broken = spSkeletonJson_readSkeletonData(json, "{\"bones\": []}");
            ok = ok && !broken && json->error.find("no bones") != std::string::npos;
            (ok ? good : bad)++;
            spSkeletonJson_dispose(json);
            spSkeletonData_dispose(data);
            spAtlas_dispose(atlas);
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(good.load(), 50);
    EXPECT_EQ(bad.load(), 0);
}

// A worker decodes the page pictures; the engine thread uploads them when they are first needed.
TEST(SkeletonParseThreads, PagesReadOnAWorkerGetTheirTexturesOnTheEngineThread) {
    if (!testsupport::host()) GTEST_SKIP() << "no headless GL";
    spAtlas* atlas = nullptr;
    std::thread worker([&] { atlas = spAtlas_createFromFile(fixture("hero.atlas").c_str(), nullptr); });
    worker.join();
    ASSERT_NE(atlas, nullptr);
    spAtlasPage* page = atlas->pages[1].get();
    EXPECT_EQ(page->rendererObject, nullptr);
    EXPECT_NE(page->pendingImage, nullptr);
    EXPECT_EQ(page->width, 32);
    EXPECT_FLOAT_EQ(atlas->regions[5]->v2, 0.5f);  // UVs from the decoded size

    auto* texture = static_cast<engine::Texture2D*>(spAtlasPage_getTexture(page));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(page->pendingImage, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 32);
    EXPECT_EQ(texture,
              engine::Director::getInstance()->getTextureCache()->getTextureForKey(fixture("hero2.png")));
    EXPECT_EQ(spAtlasPage_getTexture(page), texture);
    spAtlas_dispose(atlas);
}
