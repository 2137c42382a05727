/*
 * Keeps one parsed skeleton per JSON path and hands the same object to everyone who asks for that
 * path. A request looks the path up under the mutex, parses atlas and JSON with the mutex free,
 * then locks again to store the result or give way to an entry stored meanwhile. The map owns one
 * reference per entry, which the remove methods give back. Callers get a bare pointer and must
 * retain it to keep the data alive.
 */
#include "framework/skeleton/RZSkeletonDataCache.h"

#include "engine/base/Log.h"
#include "framework/layout/RZLayerJsonPreload.h"
#include "skeleton/Atlas.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonJson.h"

using engine::logPrint;
using engine::LogPriority;

RZSkeletonDataCache* RZSkeletonDataCache::getInstance() {
    // Made on first use and kept for the process; workers may be the first to ask.
    static RZSkeletonDataCache* s_instance = new RZSkeletonDataCache();
    return s_instance;
}

RZSkeletonDataCache::~RZSkeletonDataCache() {
    removeUnusedSkeletonData();
}

RZSkeletonData* RZSkeletonDataCache::getSkeletonData(const std::string& jsonFile) {
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _entries.find(jsonFile);
    return it == _entries.end() ? nullptr : it->second;
}

RZSkeletonData* RZSkeletonDataCache::addSkeletonData(const std::string& jsonFile,
                                                     const std::string& atlasFile) {
    // getSkeletonData takes and drops the lock itself; std::mutex is not recursive, so it must not
    // be called with _mutex held. The JSON path alone is the key, so a hit ignores atlasFile.
    if (RZSkeletonData* found = getSkeletonData(jsonFile)) return found;

    // Parsing is slow and thread-safe, so it runs without the lock.
    spAtlas* atlas = spAtlas_createFromFile(atlasFile.c_str(), nullptr);
    if (!atlas) {
        logPrint(LogPriority::Debug, "RZUtils", "create spine atlas failed: %s, %s", jsonFile.c_str(),
                 atlasFile.c_str());
        return nullptr;
    }
    spSkeletonJson* json = spSkeletonJson_create(atlas);
    if (!json) {
        spAtlas_dispose(atlas);
        logPrint(LogPriority::Debug, "RZUtils", "create spine json failed: %s, %s", jsonFile.c_str(),
                 atlasFile.c_str());
        return nullptr;
    }
    spSkeletonData* data = spSkeletonJson_readSkeletonDataFile(json, jsonFile.c_str());
    // Logged before json is disposed, because the text belongs to it. An error text alone does not
    // fail the call; null data does.
    if (!json->error.empty()) {
        logPrint(LogPriority::Debug, "RZUtils", "create spine read skeleton data file error: %s, %s, %s",
                 json->error.c_str(), jsonFile.c_str(), atlasFile.c_str());
    }
    spSkeletonJson_dispose(json);
    if (!data) {
        // No RZSkeletonData owns the atlas yet, so this path has to free it by hand.
        spAtlas_dispose(atlas);
        logPrint(LogPriority::Debug, "RZUtils", "create spine data failed: %s, %s", jsonFile.c_str(),
                 atlasFile.c_str());
        return nullptr;
    }

    auto* made = new RZSkeletonData(data, atlas);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        auto inserted = _entries.emplace(jsonFile, made);
        if (inserted.second) return made;
        // Another thread stored the same file while this one parsed: its entry is the one shared,
        // and this copy goes. A copy parsed off the engine thread holds no texture, only its own
        // decoded pictures, so freeing it here is safe on any thread.
        made->release();
        return inserted.first->second;
    }
}

bool RZSkeletonDataCache::addSkeletonData(const std::string& jsonFile, spSkeletonData* skeletonData,
                                          spAtlas* atlas) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_entries.count(jsonFile)) return false;
    _entries.emplace(jsonFile, new RZSkeletonData(skeletonData, atlas));
    return true;
}

void RZSkeletonDataCache::addSkeletonDataAsync(
    const std::string& jsonFile, const std::string& atlasFile, void* userData,
    const std::function<void(const std::string&, const std::string&, void*)>& callback) {
    RZLayerJsonPreload::Callback done;
    if (callback) {
        // The paths and the callback are captured by value because the preload may finish after
        // this method's arguments are gone. An empty callback leaves `done` empty.
        done = [callback, jsonFile, atlasFile](const std::string&, void* data) {
            callback(jsonFile, atlasFile, data);
        };
    }
    RZLayerJsonPreload::getInstance()->asyncPreloadSpine(jsonFile, atlasFile, userData, done);
}

void RZSkeletonDataCache::removeSkeletonData(const std::string& jsonFile) {
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _entries.find(jsonFile);
    if (it == _entries.end()) return;
    // Nodes that retained the entry keep drawing it. A later add of the same path parses a second,
    // separate copy.
    it->second->release();
    _entries.erase(it);
}

void RZSkeletonDataCache::removeUnusedSkeletonData() {
    std::lock_guard<std::mutex> lock(_mutex);
    for (auto it = _entries.begin(); it != _entries.end();) {
        // A count of 1 is the map's own reference; an entry with one node on it counts 2 and
        // stays.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
}

void RZSkeletonDataCache::removeAllSkeletonData() {
    std::lock_guard<std::mutex> lock(_mutex);
    for (auto& entry : _entries) entry.second->release();
    _entries.clear();
}
