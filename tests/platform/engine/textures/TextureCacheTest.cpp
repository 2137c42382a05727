/*
 * Tests TextureCache's direct and background loading against small PNG files in a temporary
 * folder. The fixture owns a private cache and supplies both things background loading needs: a
 * scheduler hook that the cache switches on and off, and a frame function that runs one cache step
 * per frame while the hook is on. Tests queue requests, step frames until the answers arrive, then
 * compare callback counts, frame numbers and cache contents. Textures are made on the test's own
 * thread, which acts as the engine thread, while files are loaded on another.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>

#include "PngFixtures.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/files/FileUtils.h"
#include "engine/textures/Image.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"
#include "host/HeadlessHost.h"
#include "support/Golden.h"

using namespace engine;

namespace {

// The cache's loader thread runs in most of these, hence the suite name.
class TextureCacheThreads : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_GL();
        dir = testsupport::freshTempDir("texture_cache");
        // Forty good files whose red value is their own number, f0 to f39.
        for (int i = 0; i < 40; ++i)
            ASSERT_TRUE(pngfixtures::write(dir + "f" + std::to_string(i) + ".png",
                                           pngfixtures::solidRGBA(4, 4, static_cast<uint8_t>(i), 0, 0, 255)));
        // These files exist but hold only the first four signature bytes, so lookup succeeds and
        // decoding fails. That separates them from missing files, which fail at once.
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(pngfixtures::write(dir + "bad" + std::to_string(i) + ".png", {0x89, 'P', 'N', 'G'}));
        // The search paths belong to a shared instance, so they are saved here for TearDown to put
        // back.
        savedPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->addSearchPath(dir, true);
        // The flag gates the cache step in the frame function, and the list keeps every change for
        // later checks.
        cache.setAsyncStepScheduler([this](bool on) {
            scheduledChanges.push_back(on);
            scheduled = on;
        });
        // The counter goes up before the cache step, so every callback run by that step records
        // the same frame number.
        testsupport::host()->setFrameFunction([this] {
            ++frame;
            if (scheduled) cache.addImageAsyncCallBack(1.f / 60);
        });
    }
    // gtest runs this even when SetUp skipped or failed, so the host may be absent. The frame
    // function captures the fixture and has to be replaced before the fixture is destroyed.
    void TearDown() override {
        if (!testsupport::host()) return;
        testsupport::useDirectorFrames();
        FileUtils::getInstance()->setSearchPaths(savedPaths);
    }
    // Steps frames until `done` holds; the loader runs on its own, so frames give it time.
    bool stepUntil(const std::function<bool()>& done, int maxFrames = 20000) {
        // The limit keeps a lost answer from hanging the test: 20000 frames at 200 microseconds
        // each give the loader at least four seconds.
        for (int i = 0; i < maxFrames && !done(); ++i) {
            testsupport::stepFrames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    }

    std::string dir;
    std::vector<std::string> savedPaths;
    TextureCache cache;
    bool scheduled = false;
    std::vector<bool> scheduledChanges;
    int frame = 0;
};

TEST_F(TextureCacheThreads, SyncLoadsAreCachedByFullPathAndDroppedWhenUnused) {
    // The bare name is found through the search path added in SetUp, so it and the full path must
    // lead to one texture.
    Texture2D* a = cache.addImage("f1.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cache.addImage(dir + "f1.png"), a);
    EXPECT_EQ(cache.getTextureForKey(dir + "f1.png"), a);
    EXPECT_EQ(cache.getTextureForKey("f1.png"), a);  // a key resolves to its full path
    LogSink::setCapture(true);
    EXPECT_EQ(cache.addImage("absent.png"), nullptr);
    EXPECT_EQ(cache.addImage("bad0.png"), nullptr);
    // One log line for the absent file and one for the undecodable one.
    EXPECT_EQ(LogSink::takeRecords().size(), 2u);
    LogSink::setCapture(false);

    Image image;
    ASSERT_TRUE(image.initWithImageFile(dir + "f2.png"));
    Texture2D* keyed = cache.addImage(&image, "_O_GN_VH");
    ASSERT_NE(keyed, nullptr);
    // Adding under a key already in use returns the first texture instead of making another.
    EXPECT_EQ(cache.addImage(&image, "_O_GN_VH"), keyed);
    EXPECT_EQ(cache.getTextureForKey("_O_GN_VH"), keyed);

    Texture2D* held = cache.addImage("f3.png");
    // Adds a reference beside the cache's own, which is what marks the texture as used.
    held->retain();
    EXPECT_EQ(cache.getTextureCount(), 3u);
    // The three entries are f1, the keyed picture and f3. Only f3 is referenced from outside, so
    // the other two go.
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.getTextureCount(), 1u);
    EXPECT_EQ(cache.getTextureForKey("f3.png"), held);
    cache.removeTextureForKey("f3.png");
    EXPECT_EQ(cache.getTextureForKey("f3.png"), nullptr);
    // Removal gives up just the cache's reference, so the texture lives on until the release
    // below.
    EXPECT_EQ(held->getReferenceCount(), 1u);
    held->release();
    Texture2D* again = cache.addImage("f4.png");
    cache.removeTexture(again);
    EXPECT_EQ(cache.getTextureCount(), 0u);
}

// Every request gets exactly one answer on the engine thread: cached and missing ones at once,
// queued ones one per frame, undecodable ones through the failure callback.
TEST_F(TextureCacheThreads, AsyncLoadsAnswerEveryRequestExactlyOnce) {
    for (int i = 0; i < 10; ++i) ASSERT_NE(cache.addImage("f" + std::to_string(i) + ".png"), nullptr);
    enum Kind { Missing, Cached, Fresh, Undecodable };
    struct Request {
        std::string path;
        Kind kind;
        int callbacks = 0;
        int failures = 0;
        Texture2D* texture = nullptr;
        int frame = -1;
        bool engineThread = true;
    };
    // Sized once and never grown, because the callbacks keep pointers to its elements.
    std::vector<Request> requests(200);
    // The mix is 20 missing, 9 undecodable, 36 cached and 135 fresh. Indices such as 27 and 47 are
    // undecodable, and since 27 % 5 and 47 % 5 are both 2, they all ask for bad2.png.
    for (int i = 0; i < 200; ++i) {
        Request& r = requests[static_cast<size_t>(i)];
        if (i < 20) {
            r.path = "missing" + std::to_string(i) + ".png", r.kind = Missing;
        } else if (i % 20 == 7) {
            r.path = "bad" + std::to_string(i % 5) + ".png", r.kind = Undecodable;
        } else {
            int f = i % 40;  // every file asked for several times
            r.path = "f" + std::to_string(f) + ".png", r.kind = f < 10 ? Cached : Fresh;
        }
    }
    const std::thread::id engine = std::this_thread::get_id();
    // Should end at 56, the 20 missing plus the 36 cached, as no frame is stepped while the
    // requests are queued.
    int answeredBeforeReturn = 0;
    for (Request& r : requests) {
        Request* p = &r;
        cache.addImageAsync(
            r.path,
            [this, p, engine](Texture2D* t) {
                ++p->callbacks, p->texture = t, p->frame = frame;
                p->engineThread = std::this_thread::get_id() == engine;
            },
            [this, p, engine] {
                ++p->failures, p->frame = frame;
                p->engineThread = std::this_thread::get_id() == engine;
            });
        if (r.callbacks + r.failures > 0) ++answeredBeforeReturn;
        if (r.kind == Missing) {
            EXPECT_EQ(r.failures, 1) << r.path << " answered before returning";
        } else if (r.kind == Cached) {
            EXPECT_EQ(r.callbacks, 1) << r.path << " answered before returning";
        }
    }
    int immediate = 0;
    for (const Request& r : requests) immediate += r.kind == Missing || r.kind == Cached;
    EXPECT_EQ(answeredBeforeReturn, immediate);
    EXPECT_TRUE(stepUntil([&] {
        for (const Request& r : requests)
            if (r.callbacks + r.failures == 0) return false;
        return true;
    }));
    // A duplicate answer arriving late would push a request's count above one in the checks below.
    testsupport::stepFrames(5);  // nothing more may arrive
    std::map<int, int> perFrame;
    for (const Request& r : requests) {
        EXPECT_EQ(r.callbacks + r.failures, 1) << r.path;
        EXPECT_TRUE(r.engineThread) << r.path;
        if (r.kind == Missing || r.kind == Undecodable) {
            EXPECT_EQ(r.failures, 1) << r.path;
        } else {
            ASSERT_EQ(r.callbacks, 1) << r.path;
            EXPECT_NE(r.texture, nullptr) << r.path;
            // Requests for the same file must share one texture, however many were queued before
            // it was loaded.
            EXPECT_EQ(r.texture, cache.getTextureForKey(r.path)) << r.path;
        }
        // Only queued requests count here; the immediate ones were all answered in one frame,
        // before any stepping.
        if (r.kind == Fresh || r.kind == Undecodable) ++perFrame[r.frame];
    }
    for (const auto& kv : perFrame)
        EXPECT_EQ(kv.second, 1) << "frame " << kv.first << " answered more than one";
    EXPECT_EQ(cache.getPendingAsyncCount(), 0u);
    EXPECT_FALSE(scheduled);
    // A set, since files are asked for repeatedly. It ends with 39 names: f7 comes only from the
    // loads up front, and f27 is never requested because its indices fall to the undecodable kind.
    std::set<std::string> loadable;  // what was loaded up front, and every good file asked for
    for (int i = 0; i < 10; ++i) loadable.insert("f" + std::to_string(i) + ".png");
    for (const Request& r : requests)
        if (r.kind == Cached || r.kind == Fresh) loadable.insert(r.path);
    EXPECT_EQ(cache.getTextureCount(), loadable.size());
    ASSERT_FALSE(scheduledChanges.empty());
    EXPECT_TRUE(scheduledChanges.front());
}

TEST_F(TextureCacheThreads, UndecodableFilesGetTheFailureCallbackLaterAndTheShortFormNothing) {
    int failures = 0, callbacks = 0;
    cache.addImageAsync(
        "bad1.png", [&](Texture2D*) { ++callbacks; }, [&] { ++failures; });
    EXPECT_EQ(failures, 0);  // the file exists: the answer comes from a later frame
    EXPECT_TRUE(stepUntil([&] { return failures == 1; }));
    cache.addImageAsync("bad2.png", [&](Texture2D*) { ++callbacks; });
    // Without a failure callback nothing signals the end of this load, so the test waits for the
    // pending count to drop.
    EXPECT_TRUE(stepUntil([&] { return cache.getPendingAsyncCount() == 0; }));
    cache.addImageAsync("nowhere.png", [&](Texture2D*) { ++callbacks; });  // missing, short form: nothing
    testsupport::stepFrames(3);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(failures, 1);

    // A callback may queue the next load.
    Texture2D* second = nullptr;
    // The outer callback queues another load from inside the cache's own step, so the step must
    // cope with its queue growing under it. Both callbacks write to locals, hence the wait before
    // the test ends.
    cache.addImageAsync(
        "f20.png", [&](Texture2D*) { cache.addImageAsync("f21.png", [&](Texture2D* t) { second = t; }); });
    EXPECT_TRUE(stepUntil([&] { return second != nullptr; }));
    EXPECT_FALSE(scheduled);
}

// The director's own cache steps its loads on the director's scheduler without any wiring.
TEST_F(TextureCacheThreads, TheDirectorsCacheAnswersThroughTheDirectorsFrames) {
    // Replaces the fixture's frame function, so the private cache plays no part here.
    testsupport::useDirectorFrames();
    TextureCache* directors = Director::getInstance()->getTextureCache();
    Texture2D* loaded = nullptr;
    directors->addImageAsync("f30.png", [&](Texture2D* t) { loaded = t; });
    EXPECT_EQ(directors->getPendingAsyncCount(), 1u);
    EXPECT_TRUE(stepUntil([&] { return loaded != nullptr; }));
    EXPECT_EQ(directors->getPendingAsyncCount(), 0u);
    EXPECT_EQ(directors->getTextureForKey("f30.png"), loaded);
    // The director's cache outlives this test, so its texture is taken out again.
    directors->removeTexture(loaded);
}

TEST_F(TextureCacheThreads, OffTheEngineThreadOnlyCachedTexturesComeBack) {
    Texture2D* cached = cache.addImage("f5.png");
    ASSERT_NE(cached, nullptr);
    Texture2D* fromWorkerCached = nullptr;
    // A non-null marker that is never dereferenced: finding null afterwards proves that the
    // worker's call returned null.
    Texture2D* fromWorkerUncached = reinterpret_cast<Texture2D*>(1);
    Texture2D* lookup = nullptr;
    std::thread worker([&] {
        fromWorkerCached = cache.addImage("f5.png");
        fromWorkerUncached = cache.addImage("f6.png");
        lookup = cache.getTextureForKey("f5.png");
    });
    // Joining first makes the worker's writes to these locals visible and complete before they are
    // compared.
    worker.join();
    EXPECT_EQ(fromWorkerCached, cached);
    EXPECT_EQ(fromWorkerUncached, nullptr);
    EXPECT_EQ(lookup, cached);
    // The refused call must not have left an entry behind.
    EXPECT_EQ(cache.getTextureForKey("f6.png"), nullptr);
}

}  // namespace
