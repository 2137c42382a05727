#include "framework/layout/PreloadJsonResourceInfo.h"

#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "framework/layout/PreloadInfo.h"

using engine::logPrint;
using engine::LogPriority;

bool PreloadJsonResourceInfo::exists(const char* kind, const std::string& path) {
    // No name is no file, not a missing one.
    if (path.empty()) return false;
    if (engine::FileUtils::getInstance()->isFileExist(path)) return true;
    // A layout that names the same missing file at many nodes says so once.
    if (_reported.insert(path).second) {
        logPrint(LogPriority::Debug, "RZUtils", "preload: missing %s \"%s\" in %s", kind, path.c_str(),
                 request ? request->path.c_str() : "");
    }
    return false;
}

void PreloadJsonResourceInfo::addImage(const char* path) {
    if (path) addImage(std::string(path));
}

void PreloadJsonResourceInfo::addImage(const std::string& path) {
    if (images.count(path)) return;
    if (!exists("image", path)) return;
    // A picture packed into a sheet is drawn from the sheet's page: that is the texture to load.
    const std::string* page = engine::SpriteFrameCache::getInstance()->getPictureSheetPage(path);
    images.insert(page && engine::FileUtils::getInstance()->isFileExist(*page) ? *page : path);
}

bool PreloadJsonResourceInfo::addSkeleton(const std::string& jsonPath, const std::string& atlasPath) {
    if (!exists("skeleton", jsonPath) || !exists("atlas", atlasPath)) return false;
    skeletons.emplace(jsonPath, atlasPath);
    return true;
}

void PreloadJsonResourceInfo::addLayout(const std::string& path) {
    if (layouts.count(path)) return;
    if (exists("layout", path)) layouts.insert(path);
}
