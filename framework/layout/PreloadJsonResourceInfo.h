#pragma once

#include <map>
#include <set>
#include <string>

struct PreloadInfo;

// What one request found: images to load as textures, skeletons (JSON -> atlas) to parse into the
// skeleton-data cache and nested layouts to preload on their own. Filled by the worker that made
// it, then used by one thread at a time as it is handed back and forth through the queues.
class PreloadJsonResourceInfo {
public:
    explicit PreloadJsonResourceInfo(PreloadInfo* request) : request(request) {}

    // The path goes in only when the file exists; a missing one is logged once for this request.
    void addImage(const char* path);
    void addImage(const std::string& path);
    // True when both files exist; the pair then goes in unless the JSON path is already listed
    // (it keeps its atlas). A missing file is logged once for this request.
    bool addSkeleton(const std::string& jsonPath, const std::string& atlasPath);
    // The nested layout goes in when the file exists; a missing one is logged once.
    void addLayout(const std::string& path);

    PreloadInfo* request;
    std::set<std::string> images;
    std::map<std::string, std::string> skeletons;
    std::set<std::string> layouts;
    // Set once the request's skeleton data is in the cache.
    bool done = false;

private:
    bool exists(const char* kind, const std::string& path);

    std::set<std::string> _reported;
};
