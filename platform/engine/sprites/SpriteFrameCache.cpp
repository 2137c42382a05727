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
    if (!texture) return false;
    return addFrames(plist, texture, "");
}

bool SpriteFrameCache::addFrames(const std::string& plist, Texture2D* texture,
                                 const std::string& textureFile) {
    ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(plist);
    const Value& frames = field(dict, "frames");
    if (frames.getType() != Value::Type::MAP) {
        log("SpriteFrameCache: %s has no frames", plist.c_str());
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
                size_t slash = full.rfind('/');
                if (slash != std::string::npos) pictureName = full.substr(0, slash + 1) + pictureName;
            }
        }
    }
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
        frame->retain();
        _frames.emplace(kv.first, frame);
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    frame->retain();
    auto it = _frames.find(name);
    if (it != _frames.end()) {
        it->second->release();
        it->second = frame;
    } else {
        _frames.emplace(name, frame);
    }
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = _frames.find(name);
    if (it != _frames.end()) return it->second;
    auto alias = _aliases.find(name);
    if (alias == _aliases.end()) return nullptr;
    it = _frames.find(alias->second);
    return it == _frames.end() ? nullptr : it->second;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = _frames.find(name);
    if (it == _frames.end()) return;
    it->second->release();
    _frames.erase(it);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = _frames.begin(); it != _frames.end();) {
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _frames.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeSpriteFrames() {
    for (auto& kv : _frames) kv.second->release();
    _frames.clear();
    _aliases.clear();
}

}  // namespace engine
