#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "SkeletonTestFiles.h"
#include "engine/base/AutoreleasePool.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/skeleton/RZSkeletonDataCache.h"
#include "skeleton/Runtime.h"
#include "support/Headless.h"

using rzskeltest::fixture;

// The layout preloader fills the cache from two workers while the engine thread looks entries up;
// every thread asking for a file must get the one entry stored for it.
TEST(RZSkeletonDataCacheThreads, WorkersAddingTheSameFilesShareOneEntryPerPath) {
    RZSkeletonDataCache* cache = RZSkeletonDataCache::getInstance();
    cache->removeAllSkeletonData();
    std::string dir = rzskeltest::copyHero("rzcache_threads");
    // Three path texts, two of them for the same files.
    const std::vector<std::pair<std::string, std::string>> files = {
        {fixture("hero.json"), fixture("hero.atlas")},
        {dir + "hero.json", dir + "hero.atlas"},
        {dir + "./hero.json", dir + "hero.atlas"},
    };
    constexpr int kWorkers = 4, kRounds = 6;
    std::vector<std::vector<RZSkeletonData*>> got(kWorkers);
    std::atomic<int> ready{0};
    auto work = [&](int worker) {
        ++ready;
        while (ready.load() < kWorkers) std::this_thread::yield();
        for (int round = 0; round < kRounds; ++round) {
            for (size_t i = 0; i < files.size(); ++i) {
                const auto& f = files[(i + worker) % files.size()];
                RZSkeletonData* entry = cache->addSkeletonData(f.first, f.second);
                got[worker].push_back(entry);
                // Reading the shared data is what the workers do next (the preloader lists pages).
                if (entry && entry->getAtlas()->pages.size() != 2u) got[worker].back() = nullptr;
            }
        }
    };
    std::vector<std::thread> threads;
    for (int w = 0; w < kWorkers; ++w) threads.emplace_back(work, w);
    // Meanwhile the engine thread asks too.
    for (int i = 0; i < 200; ++i) (void)cache->getSkeletonData(files[i % files.size()].first);
    for (std::thread& t : threads) t.join();

    std::set<RZSkeletonData*> distinct;
    for (const auto& list : got) {
        ASSERT_EQ(list.size(), size_t(kRounds) * files.size());
        for (RZSkeletonData* entry : list) {
            ASSERT_NE(entry, nullptr);
            distinct.insert(entry);
        }
    }
    ASSERT_EQ(distinct.size(), files.size());
    for (const auto& f : files) {
        RZSkeletonData* entry = cache->getSkeletonData(f.first);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->getReferenceCount(), 1u);
        EXPECT_EQ(distinct.count(entry), 1u);
    }
    // Back on the engine thread, unused entries (all of them) go.
    cache->removeUnusedSkeletonData();
    for (const auto& f : files) EXPECT_EQ(cache->getSkeletonData(f.first), nullptr);
}

// While the preloader's workers fill the cache, the engine thread makes and drops nodes on entries
// already there: only the engine thread touches the entries' reference counts.
TEST(RZSkeletonDataCacheThreads, NodesComeAndGoWhileWorkersAdd) {
    if (!testsupport::host()) GTEST_SKIP() << "no headless GL";
    RZSkeletonDataCache* cache = RZSkeletonDataCache::getInstance();
    cache->removeAllSkeletonData();
    RZSkeletonData* shared = cache->addSkeletonData(fixture("hero.json"), fixture("hero.atlas"));
    ASSERT_NE(shared, nullptr);
    std::string dir = rzskeltest::copyHero("rzcache_nodes_threads");

    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    auto work = [&](int worker) {
        for (int round = 0; !stop.load() || round < 3; ++round) {
            if (cache->addSkeletonData(fixture("hero.json"), fixture("hero.atlas")) != shared) ++wrong;
            std::string json = dir + (worker ? "./hero.json" : "hero.json");
            if (!cache->addSkeletonData(json, dir + "hero.atlas")) ++wrong;
        }
    };
    std::thread a(work, 0), b(work, 1);
    for (int i = 0; i < 50; ++i) {
        RZSkeletonAnimation* node = RZSkeletonAnimation::createWithData(shared);
        node->retain();
        node->playAnimation("idle", true);
        node->update(0.1f);
        engine::AutoreleasePool::getInstance()->clear();
        node->release();
    }
    stop = true;
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(shared->getReferenceCount(), 1u);
    cache->removeUnusedSkeletonData();
    EXPECT_EQ(cache->getSkeletonData(fixture("hero.json")), nullptr);
    EXPECT_EQ(cache->getSkeletonData(dir + "hero.json"), nullptr);
}
