/*
 * Keeps sprite frames by name, filled from sheet lists or one at a time, and holds a reference to
 * each. Lookups try the frame names first and then the aliases. A second, lazy route serves
 * pictures asked for by file name: addPictureSheets only records which sheet holds which picture,
 * and getPictureFrame loads a sheet through addFrames when one of its pictures is first wanted.
 * Sheets and pictures that fail are remembered until the index is replaced or removed.
 */
#include "engine/sprites/SpriteFrameCache.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/files/FileUtils.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"
#include "engine/value/GeometryFromString.h"
#include "engine/value/Value.h"

namespace engine {
namespace {

// An absent key gives a shared empty value, so callers can chain a type test or conversion without
// checking first. Otherwise the reference points into the map and lives only as long as it does.
const Value& field(const ValueMap& map, const char* key) {
    static const Value none;
    auto it = map.find(key);
    return it == map.end() ? none : it->second;
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache* instance = new SpriteFrameCache();
    return instance;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    return addFrames(plist, nullptr, "");
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    return addFrames(plist, nullptr, textureFile);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    // addFrames reads a null texture as a request to load the picture the list names, so null is
    // stopped here.
    if (!texture) return false;
    return addFrames(plist, texture, "");
}

// A given texture wins over textureFile, which wins over the name in the metadata. All checks come
// before the first insertion, so a false return leaves the frames and aliases as they were. With
// fileLayerSpoke set, an empty dictionary is not logged a second time.
bool SpriteFrameCache::addFrames(const std::string& plist, Texture2D* texture, const std::string& textureFile,
                                 bool fileLayerSpoke) {
    ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(plist);
    const Value& frames = field(dict, "frames");
    if (frames.getType() != Value::Type::MAP) {
        if (!fileLayerSpoke || !dict.empty()) log("SpriteFrameCache: %s has no frames", plist.c_str());
        return false;
    }
    int format = 0;
    std::string pictureName = textureFile;
    const Value& metadata = field(dict, "metadata");
    if (metadata.getType() == Value::Type::MAP) {
        format = field(metadata.asValueMap(), "format").asInt();
        if (pictureName.empty()) {
            pictureName = field(metadata.asValueMap(), "textureFileName").asString();
            if (!pictureName.empty()) {
                // Named relative to the list.
                std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
                // The slash is kept: a list at ui/menu.plist naming menu.png gives ui/menu.png.
                // Without a slash the name stays as written.
                size_t slash = full.rfind('/');
                if (slash != std::string::npos) pictureName = full.substr(0, slash + 1) + pictureName;
            }
        }
    }
    // A list without metadata still has format 0 and is refused here.
    if (format != 2 && format != 3) {
        log("SpriteFrameCache: %s is sheet format %d; formats 2 and 3 are read", plist.c_str(), format);
        return false;
    }
    if (!texture) {
        if (pictureName.empty()) {
            log("SpriteFrameCache: %s names no picture", plist.c_str());
            return false;
        }
        texture = Director::getInstance()->getTextureCache()->addImage(pictureName);
        if (!texture) {
            log("SpriteFrameCache: picture %s of %s cannot be loaded", pictureName.c_str(), plist.c_str());
            return false;
        }
    }
    for (const auto& kv : frames.asValueMap()) {
        // A name already in the cache keeps its present frame, and the aliases of the skipped
        // entry are not read either.
        if (kv.second.getType() != Value::Type::MAP || _frames.count(kv.first)) continue;
        const ValueMap& f = kv.second.asValueMap();
        Rect rect;
        Vec2 offset;
        bool rotated = false;
        Size source;
        if (format == 2) {
            rect = RectFromString(field(f, "frame").asString());
            offset = PointFromString(field(f, "offset").asString());
            rotated = field(f, "rotated").asBool();
            source = SizeFromString(field(f, "sourceSize").asString());
        } else {
            rect = RectFromString(field(f, "textureRect").asString());
            offset = PointFromString(field(f, "spriteOffset").asString());
            rotated = field(f, "textureRotated").asBool();
            source = SizeFromString(field(f, "spriteSourceSize").asString());
            const Value& aliases = field(f, "aliases");
            if (aliases.getType() == Value::Type::VECTOR)
                for (const Value& alias : aliases.asValueVector()) _aliases[alias.asString()] = kv.first;
        }
        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, rect, rotated, offset, source);
        // The factory's reference is autoreleased; this one belongs to the cache and is given back
        // by the remove methods.
        frame->retain();
        _frames.emplace(kv.first, frame);
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Retained before the old frame is released: if the same frame is added again under its name,
    // releasing first could destroy it.
    frame->retain();
    auto it = _frames.find(name);
    if (it != _frames.end()) {
        it->second->release();
        it->second = frame;
    } else {
        _frames.emplace(name, frame);
    }
}

// Aliases are followed one step, and one whose frame has been removed gives null. The result is
// not retained for the caller, who must do so to keep it beyond its removal.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = _frames.find(name);
    if (it != _frames.end()) return it->second;
    auto alias = _aliases.find(name);
    if (alias == _aliases.end()) return nullptr;
    it = _frames.find(alias->second);
    return it == _frames.end() ? nullptr : it->second;
}

// Forgets the index and the recorded failures. Frames already loaded from those sheets stay in the
// cache.
void SpriteFrameCache::removePictureSheets() {
    _pictureSheets.clear();
    _sheetOfPicture.clear();
    _brokenSheets.clear();
    _framesMissing.clear();
}

bool SpriteFrameCache::addPictureSheets(const std::string& indexFile) {
    // Cleared before anything is checked, so a failed call leaves no index rather than the
    // previous one.
    removePictureSheets();
    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(indexFile)) {
        log("SpriteFrameCache: no picture sheet index %s; pictures load from their own files",
            indexFile.c_str());
        return false;
    }
    const ValueMap index = files->getValueMapFromFile(indexFile);
    const Value& pictures = field(index, "pictures");
    if (pictures.getType() != Value::Type::MAP) {
        // An unreadable list was reported by the file layer.
        if (!index.empty())
            log("SpriteFrameCache: no picture sheets in %s; pictures load from their own files",
                indexFile.c_str());
        return false;
    }
    // Maps each list to its place in _pictureSheets, so pictures of one sheet share a single
    // entry.
    std::map<std::string, size_t> sheetIndex;
    for (const auto& kv : pictures.asValueMap()) {
        const std::string plist = kv.second.asString();
        // The ending takes 6 characters, so 7 is the shortest name with something before it:
        // a.plist passes and gives the page a.png.
        if (plist.size() < 7 || plist.compare(plist.size() - 6, 6, ".plist") != 0) continue;
        auto made = sheetIndex.emplace(plist, _pictureSheets.size());
        if (made.second) _pictureSheets.push_back({plist, plist.substr(0, plist.size() - 6) + ".png"});
        _sheetOfPicture.emplace(kv.first, made.first->second);
    }
    return true;
}

// Null tells the caller to load the picture's own file. Cached frames are tried before the
// recorded failures. No sheet is marked as loaded, so once its frames have been removed, the next
// request reads it again.
SpriteFrame* SpriteFrameCache::getPictureFrame(const std::string& file) {
    if (_sheetOfPicture.empty()) return nullptr;
    auto sheet = _sheetOfPicture.find(file);
    if (sheet == _sheetOfPicture.end()) return nullptr;
    auto found = _frames.find(file);
    if (found != _frames.end()) return found->second;
    if (_brokenSheets.count(sheet->second) || _framesMissing.count(file)) return nullptr;
    const PictureSheet& packed = _pictureSheets[sheet->second];
    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(packed.plist) || !files->isFileExist(packed.page)) {
        log("SpriteFrameCache: sheet %s or its page is missing; its pictures load from their own files",
            packed.plist.c_str());
        // Recorded so that the sheet's other pictures return at once, without new file checks or
        // another log line.
        _brokenSheets.insert(sheet->second);
        return nullptr;
    }
    // One line says why a sheet gives no frames: the file layer's or the frame cache's.
    if (!addFrames(packed.plist, nullptr, "", true)) {
        _brokenSheets.insert(sheet->second);
        return nullptr;
    }
    found = _frames.find(file);
    if (found != _frames.end()) return found->second;
    log("SpriteFrameCache: %s has no frame %s; its own file is loaded",
        _pictureSheets[sheet->second].plist.c_str(), file.c_str());
    // The sheet itself is fine, so only this picture is marked; its neighbours are still served.
    _framesMissing.insert(file);
    return nullptr;
}

// Loads nothing. The pointer leads into _pictureSheets and is invalid once the index is replaced
// or removed.
const std::string* SpriteFrameCache::getPictureSheetPage(const std::string& file) const {
    auto sheet = _sheetOfPicture.find(file);
    return sheet == _sheetOfPicture.end() ? nullptr : &_pictureSheets[sheet->second].page;
}

// Takes a frame's own name, not an alias. Aliases of the frame remain and work again if a frame of
// that name returns.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = _frames.find(name);
    if (it == _frames.end()) return;
    it->second->release();
    _frames.erase(it);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = _frames.begin(); it != _frames.end();) {
        // A count of 1 is the cache's own reference, so nobody else holds the frame.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _frames.erase(it);
        } else {
            ++it;
        }
    }
}

// The picture sheet index is kept, so getPictureFrame can load its sheets afresh.
void SpriteFrameCache::removeSpriteFrames() {
    for (auto& kv : _frames) kv.second->release();
    _frames.clear();
    _aliases.clear();
}

}  // namespace engine
