#pragma once

#include <functional>
#include <string>
#include <vector>

class PreloadJsonResourceInfo;

// One preload request: made on the engine thread, owned by the preloader until it completes.
struct PreloadInfo {
    // The layout file, or the skeleton JSON of a skeleton request; empty for a skeleton-data step.
    std::string path;
    // Empty for a layout request.
    std::string atlasPath;
    // Handed back to the callback and carried by both notifications; null for nested layouts.
    void* userData = nullptr;
    std::function<void(const std::string&, void*)> callback;
    // Null for a new request; for a skeleton-data step, the result whose skeletons are parsed.
    PreloadJsonResourceInfo* resourceInfo = nullptr;
    // Full paths of the layouts that nest this one, outermost first. A nested layout already on
    // this chain would nest itself and is refused, so a cycle cannot queue requests forever.
    std::vector<std::string> nestedFrom;
};
