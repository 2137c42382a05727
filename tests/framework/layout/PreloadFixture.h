#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/CustomEventListener.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/files/FileUtils.h"
#include "engine/node/Scene.h"
#include "engine/textures/TextureCache.h"
#include "framework/layout/RZLayerJsonPreload.h"
#include "framework/skeleton/RZSkeletonDataCache.h"
#include "support/Headless.h"

namespace preloadtest {

// What a listener or a callback saw, in order.
struct Seen {
    std::string what;  // "start", "complete" or "callback <path>"
    void* data;
};

// A running director on the headless host with the fixtures folder on the search path, the two
// notifications recorded, and empty texture and skeleton caches around each test.
class PreloadStage : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_GL();
        director = engine::Director::getInstance();
        director->resetForTests();
        testsupport::useDirectorFrames();
        director->runWithScene(engine::Scene::create());
        savedPaths = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->addSearchPath(std::string(MIREL_FIXTURES_DIR) + "/", true);
        clearCaches();
        engine::EventDispatcher* events = director->getEventDispatcher();
        listeners.push_back(events->addCustomEventListener(RZLayerJsonPreload::START_NOTIFICATION,
                                                           [this](engine::EventCustom* e) {
                                                               seen.push_back({"start", e->getUserData()});
                                                           }));
        listeners.push_back(events->addCustomEventListener(RZLayerJsonPreload::COMPLETE_NOTIFICATION,
                                                           [this](engine::EventCustom* e) {
                                                               seen.push_back({"complete", e->getUserData()});
                                                           }));
        engine::LogSink::setCapture(true);
        engine::LogSink::takeRecords();
        preload = RZLayerJsonPreload::getInstance();
        testsupport::stepFrames(1);
    }
    void TearDown() override {
        if (!director) return;
        // Nothing may be left running into the next test.
        EXPECT_TRUE(runUntilIdle()) << "preloads still running";
        engine::LogSink::setCapture(false);
        for (engine::EventListener* l : listeners) director->getEventDispatcher()->removeEventListener(l);
        director->resetForTests();
        clearCaches();
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths);
    }

    void clearCaches() {
        director->getTextureCache()->removeAllTextures();
        RZSkeletonDataCache::getInstance()->removeAllSkeletonData();
    }

    RZLayerJsonPreload::Callback recorder() {
        return [this](const std::string& path, void* data) { seen.push_back({"callback " + path, data}); };
    }

    int count(const std::string& what) const {
        int n = 0;
        for (const Seen& s : seen) n += s.what == what;
        return n;
    }
    // Index of the first record matching both, or -1.
    int indexOf(const std::string& what, void* data) const {
        for (size_t i = 0; i < seen.size(); ++i) {
            if (seen[i].what == what && seen[i].data == data) return static_cast<int>(i);
        }
        return -1;
    }
    // A listener counting starts minus completes (as the scene change does) reaches zero only with
    // the last notification, never on the way.
    bool countReachesZeroOnlyAtEnd() const {
        int open = 0, notifications = 0, total = count("start") + count("complete");
        for (const Seen& s : seen) {
            if (s.what != "start" && s.what != "complete") continue;
            open += s.what == "start" ? 1 : -1;
            ++notifications;
            if (open < 0 || (open == 0 && notifications < total)) return false;
        }
        return open == 0;
    }
    bool idle() const {
        return count("start") == count("complete") && preload->getTaskCount() == 0 &&
               director->getTextureCache()->getPendingAsyncCount() == 0;
    }
    // Steps frames, giving the workers and the texture loader time, until every started preload has
    // completed. The task count must never go below zero on the way.
    bool runUntilIdle(int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (idle()) return true;
            testsupport::stepFrames(1);
            EXPECT_GE(preload->getTaskCount(), 0);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return idle();
    }
    bool textureCached(const std::string& path) const {
        return director->getTextureCache()->getTextureForKey(path) != nullptr;
    }
    // Framework log lines so far that contain `needle`.
    size_t logged(const std::string& needle) {
        for (engine::LogRecord& r : engine::LogSink::takeRecords()) logs.push_back(std::move(r));
        size_t n = 0;
        for (const engine::LogRecord& r : logs)
            n += r.tag == "RZUtils" && r.message.find(needle) != std::string::npos;
        return n;
    }

    engine::Director* director = nullptr;
    RZLayerJsonPreload* preload = nullptr;
    std::vector<Seen> seen;
    std::vector<engine::EventListener*> listeners;
    std::vector<std::string> savedPaths;
    std::vector<engine::LogRecord> logs;
};

}  // namespace preloadtest
