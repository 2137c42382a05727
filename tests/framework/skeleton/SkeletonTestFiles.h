#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/skeleton/RZSkeletonDataCache.h"
#include "support/Golden.h"

namespace rzskeltest {

inline std::string fixture(const char* name) {
    return std::string(MIREL_FIXTURES_DIR) + "/skeleton/" + name;
}

// A private copy of the hero skeleton (JSON, atlas and both pages) in a fresh folder, so a test may
// break or delete the files. Returns the folder (ending in "/").
inline std::string copyHero(const std::string& name) {
    std::string dir = testsupport::freshTempDir(name);
    for (const char* file : {"hero.json", "hero.atlas", "hero.png", "hero2.png"}) {
        std::filesystem::copy_file(fixture(file), dir + file);
    }
    return dir;
}

// Captures log lines for the life of the object.
struct LogLines {
    LogLines() {
        engine::LogSink::setCapture(true);
        engine::LogSink::takeRecords();
    }
    ~LogLines() { engine::LogSink::setCapture(false); }
    // Messages logged under the tag since the last call.
    std::vector<std::string> take(const char* tag = "RZUtils") {
        std::vector<std::string> out;
        for (const engine::LogRecord& r : engine::LogSink::takeRecords()) {
            if (r.tag == tag && r.priority == engine::LogPriority::Debug) out.push_back(r.message);
        }
        return out;
    }
};

// A node on the hero fixture, kept alive by the test; the cache is emptied around it.
class HeroNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_GL();
        RZSkeletonDataCache::getInstance()->removeAllSkeletonData();
        node = make();
        ASSERT_NE(node, nullptr);
    }
    void TearDown() override {
        for (engine::Ref* n : made) n->release();
        RZSkeletonDataCache::getInstance()->removeAllSkeletonData();
    }
    // Holds a created node for the test (released by TearDown) and ends the frame, so the node's
    // life is the test's alone.
    template <typename T>
    T* keep(T* n) {
        if (n) {
            n->retain();
            made.push_back(n);
        }
        engine::AutoreleasePool::getInstance()->clear();
        return n;
    }
    // Another node on the same files, released by TearDown.
    RZSkeletonAnimation* make() {
        RZSkeletonAnimation* n = RZSkeletonAnimation::createWithFile(json, atlas);
        keep(n);
        return n;
    }

    std::string json = fixture("hero.json"), atlas = fixture("hero.atlas");
    RZSkeletonAnimation* node = nullptr;
    std::vector<engine::Ref*> made;
};

}  // namespace rzskeltest
