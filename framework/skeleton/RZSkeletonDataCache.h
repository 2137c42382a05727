#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "framework/skeleton/RZSkeletonData.h"

// Parsed skeletons shared per JSON file path (the exact text), for the whole process.
//
// Entries may be added from any thread (the layout preloader parses on its workers); parsing runs
// outside the lock, so two threads may parse the same file at once, but only one entry per path is
// kept. Reference counts belong to the engine thread: entries leave a worker with the cache's
// reference only, and only the engine thread makes nodes on them and drops unused ones.
class RZSkeletonDataCache {
public:
    static RZSkeletonDataCache* getInstance();

    // The entry, or null. No reference is handed out: a node made on it retains it.
    RZSkeletonData* getSkeletonData(const std::string& jsonFile);
    // The entry for the path, parsed now when absent; null (with one log line) when the atlas or
    // the skeleton cannot be read.
    RZSkeletonData* addSkeletonData(const std::string& jsonFile, const std::string& atlasFile);
    // Stores already parsed data under the path, taking ownership; false (and nothing taken) when
    // the path is already present.
    bool addSkeletonData(const std::string& jsonFile, spSkeletonData* skeletonData, spAtlas* atlas);
    // Engine thread: preloads the skeleton in the background (atlas pages as textures, then the
    // data into this cache) and then calls back with (JSON path, atlas path, user data).
    void addSkeletonDataAsync(
        const std::string& jsonFile, const std::string& atlasFile, void* userData,
        const std::function<void(const std::string&, const std::string&, void*)>& callback);

    // Engine thread: drops the cache's reference to the path's entry.
    void removeSkeletonData(const std::string& jsonFile);
    // Engine thread: drops every entry no node holds any more.
    void removeUnusedSkeletonData();
    // Engine thread: drops the cache's reference to every entry.
    void removeAllSkeletonData();

    virtual ~RZSkeletonDataCache();

    RZSkeletonDataCache(const RZSkeletonDataCache&) = delete;
    RZSkeletonDataCache& operator=(const RZSkeletonDataCache&) = delete;

protected:
    RZSkeletonDataCache() = default;

private:
    std::mutex _mutex;
    std::map<std::string, RZSkeletonData*> _entries;
};
