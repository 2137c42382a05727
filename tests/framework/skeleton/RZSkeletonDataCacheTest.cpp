/*
 * Checks the cache that maps a JSON path to one parsed skeleton with its atlas, mostly by
 * following reference counts. The cache holds one reference to each entry and hands out pointers
 * without adding another, so whoever keeps an entry has to retain it. Purging drops the entries
 * nobody else holds, while explicit removal gives up the cache's reference even if there are
 * holders. Failed loads leave log lines and no entry. The cache is a singleton, so it is emptied
 * around each test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "SkeletonTestFiles.h"
#include "engine/director/Director.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"
#include "framework/skeleton/RZSkeletonDataCache.h"
#include "skeleton/Runtime.h"
#include "support/Headless.h"

using rzskeltest::copyHero;
using rzskeltest::fixture;

namespace {

class RZSkeletonDataCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Loading an atlas creates its page textures, which needs a GL context; without one the
        // test is skipped before anything is loaded.
        SKIP_WITHOUT_GL();
        cache->removeAllSkeletonData();
    }
    // Also keeps entries made here from being found by later tests in the same process.
    void TearDown() override { cache->removeAllSkeletonData(); }

    RZSkeletonDataCache* cache = RZSkeletonDataCache::getInstance();
};

}  // namespace

TEST_F(RZSkeletonDataCacheTest, OneEntryPerJsonPathAndTheSecondAddDoesNotParse) {
    // A private copy, because this test deletes the files.
    std::string dir = copyHero("rzcache_once");
    RZSkeletonData* first = cache->addSkeletonData(dir + "hero.json", dir + "hero.atlas");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->getSkeletonData(), nullptr);
    EXPECT_EQ(first->getSkeletonData()->animations.size(), 3u);
    EXPECT_EQ(first->getAtlas()->pages.size(), 2u);
    // The returned pointer is borrowed: a caller that only looks at the entry releases nothing.
    EXPECT_EQ(first->getReferenceCount(), 1u);  // the cache's own
    EXPECT_EQ(cache->getSkeletonData(dir + "hero.json"), first);

    // With the files gone a second parse would fail: the entry comes from the cache.
    std::remove((dir + "hero.json").c_str());
    std::remove((dir + "hero.atlas").c_str());
    EXPECT_EQ(cache->addSkeletonData(dir + "hero.json", dir + "hero.atlas"), first);
    // A cache hit adds no reference either.
    EXPECT_EQ(first->getReferenceCount(), 1u);

    // Keyed by the exact text: the same file reached another way is a second entry.
    RZSkeletonData* viaDot = cache->addSkeletonData(fixture("hero.json"), fixture("hero.atlas"));
    RZSkeletonData* viaOther = cache->addSkeletonData(
        std::string(MIREL_FIXTURES_DIR) + "/skeleton/./hero.json", fixture("hero.atlas"));
    ASSERT_NE(viaDot, nullptr);
    ASSERT_NE(viaOther, nullptr);
    EXPECT_NE(viaDot, viaOther);
    // The bare file name does not match, since lookup neither resolves paths nor compares only
    // their last part.
    EXPECT_EQ(cache->getSkeletonData("hero.json"), nullptr);
}

TEST_F(RZSkeletonDataCacheTest, HeldEntriesSurviveDroppingUnusedOnesAndGoWithTheirTextures) {
    RZSkeletonData* held = cache->addSkeletonData(fixture("hero.json"), fixture("hero.atlas"));
    std::string dir = copyHero("rzcache_unused");
    RZSkeletonData* unused = cache->addSkeletonData(dir + "hero.json", dir + "hero.atlas");
    ASSERT_NE(held, nullptr);
    ASSERT_NE(unused, nullptr);
    auto* page = static_cast<engine::Texture2D*>(spAtlasPage_getTexture(held->getAtlas()->pages[0].get()));
    ASSERT_NE(page, nullptr);
    // Keeps the texture alive past its atlas, so that its count can still be read after the entry
    // is freed.
    page->retain();
    // Includes the test's own reference. The final count must be exactly one lower, so the other
    // entry, freed by the first purge, must not have held this page.
    unsigned withEntry = page->getReferenceCount();

    held->retain();  // what a node made on it does
    // Goes by the count: `held` stands at 2, the cache and the test, and stays; `unused` stands at
    // 1 and is dropped.
    cache->removeUnusedSkeletonData();
    EXPECT_EQ(cache->getSkeletonData(fixture("hero.json")), held);
    EXPECT_EQ(cache->getSkeletonData(dir + "hero.json"), nullptr);
    EXPECT_EQ(held->getReferenceCount(), 2u);

    // Falling back to 1 only makes the entry eligible; releasing it does not take it out of the
    // cache.
    held->release();  // the node goes; the entry stays until the next purge
    EXPECT_EQ(cache->getSkeletonData(fixture("hero.json")), held);
    cache->removeUnusedSkeletonData();
    EXPECT_EQ(cache->getSkeletonData(fixture("hero.json")), nullptr);
    // Freeing the entry disposed its atlas, which let go of the page texture.
    EXPECT_EQ(page->getReferenceCount(), withEntry - 1);
    page->release();
}

TEST_F(RZSkeletonDataCacheTest, RemovingOnePathOrAllDropsOnlyTheCachesReference) {
    RZSkeletonData* entry = cache->addSkeletonData(fixture("hero.json"), fixture("hero.atlas"));
    ASSERT_NE(entry, nullptr);
    // Raises the count to 2, so removing the path leaves 1 and the pointer stays valid for the
    // checks below.
    entry->retain();
    // An unknown path is ignored.
    cache->removeSkeletonData("no/such.json");
    cache->removeSkeletonData(fixture("hero.json"));
    EXPECT_EQ(cache->getSkeletonData(fixture("hero.json")), nullptr);
    EXPECT_EQ(entry->getReferenceCount(), 1u);  // still alive for its holder
    EXPECT_NE(entry->getSkeletonData(), nullptr);

    // Parsed data handed in is stored once; a taken path refuses it (and the caller keeps it).
    EXPECT_TRUE(cache->addSkeletonData("given.json", nullptr, nullptr));
    EXPECT_FALSE(cache->addSkeletonData("given.json", nullptr, nullptr));
    // The path is free again after removal, so this loads a second entry beside the one still
    // held.
    ASSERT_NE(cache->addSkeletonData(fixture("hero.json"), fixture("hero.atlas")), nullptr);
    cache->removeAllSkeletonData();
    EXPECT_EQ(cache->getSkeletonData("given.json"), nullptr);
    EXPECT_EQ(cache->getSkeletonData(fixture("hero.json")), nullptr);
    // The last reference to the first entry; removeAllSkeletonData could not reach it, as it had
    // already left the cache.
    entry->release();
}

TEST_F(RZSkeletonDataCacheTest, FilesThatDoNotMakeASkeletonLogWhyAndAreTriedAgainLater) {
    std::string dir = copyHero("rzcache_broken");
    const std::string json = dir + "hero.json", atlas = dir + "hero.atlas";
    const std::string brokenJson = dir + "broken.json";
    std::ofstream(brokenJson) << "{ \"bones\": [ { \"name\": \"root\" } ], ";
    const std::string noRoot = dir + "nobones.json";
    std::ofstream(noRoot) << "{ \"bones\": [] }";

    // The number of lines shows how far a load got. A missing atlas ends it with one line; in the
    // other cases the skeleton reader fails first and the load then reports its own failure,
    // giving two lines in that order. A missing JSON file counts as a reader error too.
    struct Case {
        const char* what;
        std::string json, atlas;
        std::vector<std::string> lines;  // the reader's own text stands in as "*"
    } cases[] = {
        {"missing atlas",
         json,
         dir + "none.atlas",
         {"create spine atlas failed: " + json + ", " + dir + "none.atlas"}},
        {"JSON that does not parse",
         brokenJson,
         atlas,
         {"create spine read skeleton data file error: *, " + brokenJson + ", " + atlas,
          "create spine data failed: " + brokenJson + ", " + atlas}},
        {"skeleton without bones",
         noRoot,
         atlas,
         {"create spine read skeleton data file error: *, " + noRoot + ", " + atlas,
          "create spine data failed: " + noRoot + ", " + atlas}},
        {"missing JSON file",
         dir + "none.json",
         atlas,
         {"create spine read skeleton data file error: *, " + dir + "none.json, " + atlas,
          "create spine data failed: " + dir + "none.json, " + atlas}},
    };
    for (const Case& c : cases) {
        // A new collector for each case, so lines from the previous one are not counted.
        rzskeltest::LogLines log;
        EXPECT_EQ(cache->addSkeletonData(c.json, c.atlas), nullptr) << c.what;
        EXPECT_EQ(cache->getSkeletonData(c.json), nullptr) << c.what;
        std::vector<std::string> lines = log.take();
        // Has to stop the test on a mismatch, because the loop indexes both lists with the same i.
        ASSERT_EQ(lines.size(), c.lines.size()) << c.what;
        for (size_t i = 0; i < lines.size(); ++i) {
            // Splits the expected line at the star: the head ends in "error: " and the tail starts
            // with the comma before the JSON path. Lines without a star are compared whole.
            size_t star = c.lines[i].find('*');
            if (star == std::string::npos) {
                EXPECT_EQ(lines[i], c.lines[i]) << c.what;
                continue;
            }
            // The reader's message sits between the fixed prefix and the two paths, and says something.
            std::string head = c.lines[i].substr(0, star), tail = c.lines[i].substr(star + 1);
            // Strictly longer means at least one character of reader text. It also keeps the
            // subtraction for the tail below from wrapping around.
            ASSERT_GT(lines[i].size(), head.size() + tail.size()) << c.what << ": " << lines[i];
            EXPECT_EQ(lines[i].substr(0, head.size()), head) << c.what;
            EXPECT_EQ(lines[i].substr(lines[i].size() - tail.size()), tail) << c.what;
        }
    }

    // Nothing was stored, so a mended file is read on the next call.
    std::filesystem::copy_file(fixture("hero.json"), brokenJson,
                               std::filesystem::copy_options::overwrite_existing);
    // Same path as the failed case above; the five bones come from the copied hero file, where the
    // broken text had listed one.
    RZSkeletonData* mended = cache->addSkeletonData(brokenJson, atlas);
    ASSERT_NE(mended, nullptr);
    EXPECT_EQ(mended->getSkeletonData()->bones.size(), 5u);
}
