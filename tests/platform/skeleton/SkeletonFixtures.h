#pragma once

#include <string>

#include "engine/base/Log.h"
#include "skeleton/Runtime.h"

namespace skeletontest {

inline std::string fixture(const char* name) {
    return std::string(MIREL_FIXTURES_DIR) + "/skeleton/" + name;
}

// The two-page atlas and the skeleton that uses it, freed together.
struct Hero {
    spAtlas* atlas = nullptr;
    spSkeletonData* data = nullptr;

    explicit Hero(float scale = 1.f) {
        atlas = spAtlas_createFromFile(fixture("hero.atlas").c_str(), nullptr);
        if (!atlas) return;
        spSkeletonJson* json = spSkeletonJson_create(atlas);
        json->scale = scale;
        data = spSkeletonJson_readSkeletonDataFile(json, fixture("hero.json").c_str());
        spSkeletonJson_dispose(json);
    }
    ~Hero() {
        spSkeletonData_dispose(data);
        spAtlas_dispose(atlas);
    }
    Hero(const Hero&) = delete;
    Hero& operator=(const Hero&) = delete;
};

// Captures engine log lines for the life of the object.
struct LogCapture {
    LogCapture() {
        engine::LogSink::setCapture(true);
        engine::LogSink::takeRecords();
    }
    ~LogCapture() { engine::LogSink::setCapture(false); }
    size_t lines() { return engine::LogSink::takeRecords().size(); }
};

}  // namespace skeletontest
