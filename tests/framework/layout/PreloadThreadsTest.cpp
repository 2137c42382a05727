#include <gtest/gtest.h>

#include "PreloadFixture.h"

namespace {

using RZLayerJsonPreloadThreads = preloadtest::PreloadStage;

// A hundred rounds of two preloads at a time so both workers parse at once, with the caches emptied
// every other round so textures and skeleton data are made again while the workers run. Every
// round must pair its notifications and leave everything cached.
TEST_F(RZLayerJsonPreloadThreads, RepeatedPreloadsPairUpAndFillTheCaches) {
    constexpr int kRounds = 100;
    int screen = 0, loop = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        seen.clear();
        if (round % 2 == 0) clearCaches();
        preload->asyncPreload("preload/screen2x.json", &screen, recorder());
        preload->asyncPreload("preload/loopA.json", &loop, recorder());
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(count("start"), 5);  // screen2x, nested1x, loopA, loopB, empty2x
        EXPECT_EQ(count("complete"), 5);
        EXPECT_EQ(count("callback preload/screen2x.json"), 1);
        EXPECT_EQ(count("callback preload/loopA.json"), 1);
        EXPECT_TRUE(countReachesZeroOnlyAtEnd());
        EXPECT_TRUE(textureCached("skeleton/hero2.png"));
        EXPECT_TRUE(textureCached("preload/f.png"));
        EXPECT_NE(RZSkeletonDataCache::getInstance()->getSkeletonData("preload/twin.json"), nullptr);
    }
}

// Stopping the workers with requests still queued loses nothing: the next preload starts them
// again and every queued request completes.
TEST_F(RZLayerJsonPreloadThreads, StoppedWorkersStartAgainWithTheNextPreload) {
    preload->stopWorkers();
    EXPECT_EQ(preload->getWorkerCount(), 0);
    int tags[4] = {};
    for (int& tag : tags) preload->asyncPreload("preload/screen2x.json", &tag, recorder());
    EXPECT_EQ(preload->getWorkerCount(), RZLayerJsonPreload::kWorkerCount);
    RZLayerJsonPreload::shutdown();
    EXPECT_EQ(preload->getWorkerCount(), 0);
    preload->asyncPreload("preload/empty2x.json", nullptr, recorder());
    ASSERT_TRUE(runUntilIdle());
    for (int& tag : tags)
        EXPECT_EQ(indexOf("callback preload/screen2x.json", &tag) + 1, indexOf("complete", &tag));
    EXPECT_EQ(count("start"), 9);  // four screens with their nested layouts, and one more
    EXPECT_TRUE(countReachesZeroOnlyAtEnd());
}

}  // namespace
