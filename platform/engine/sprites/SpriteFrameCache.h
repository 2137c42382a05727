#pragma once

#include <map>
#include <string>

namespace engine {

class SpriteFrame;
class Texture2D;

// Sprite frames by name, from sheet property lists (formats 2 and 3: "frame"/"offset"/"rotated"/
// "sourceSize" and "textureRect"/"spriteOffset"/"textureRotated"/"spriteSourceSize"). The
// sheet's picture is "metadata"."textureFileName" beside the list unless the caller names one.
// Engine thread only.
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // False, with one log line, when the list cannot be read or its picture cannot be loaded. Frames
    // already cached under a name keep it.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    // Frames only the cache holds.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();
    size_t getSpriteFrameCount() const { return _frames.size(); }

private:
    SpriteFrameCache() = default;
    bool addFrames(const std::string& plist, Texture2D* texture, const std::string& textureFile);

    std::map<std::string, SpriteFrame*> _frames;  // retained
    std::map<std::string, std::string> _aliases;
};

}  // namespace engine
