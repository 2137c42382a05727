#pragma once

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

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

    // Pictures the pack builder packed into sheets: the index {"pictures": {file: sheet plist}}
    // replaces the one read before. A missing or unreadable index logs one line and leaves none,
    // so every picture loads from its own file.
    bool addPictureSheets(const std::string& indexFile);
    // Forgets the index (frames already made stay): pictures load from their own files again.
    void removePictureSheets();
    // The frame of a packed picture by its file name, its sheet read on first use (again after
    // the frames were purged). Null for a picture in no sheet, and when its sheet cannot be read
    // or lacks it (the sheet's fault logged once): the caller loads the file itself.
    SpriteFrame* getPictureFrame(const std::string& file);
    // The page picture of the sheet holding the file, for preloading; null when in none. Reads only
    // what addPictureSheets wrote, so a preloading thread may ask.
    const std::string* getPictureSheetPage(const std::string& file) const;
    void removeSpriteFrameByName(const std::string& name);
    // Frames only the cache holds.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();
    size_t getSpriteFrameCount() const { return _frames.size(); }

private:
    SpriteFrameCache() = default;
    // `fileLayerSpoke`: a list the file layer could not read (it logs that itself) adds no line here.
    bool addFrames(const std::string& plist, Texture2D* texture, const std::string& textureFile,
                   bool fileLayerSpoke = false);

    std::map<std::string, SpriteFrame*> _frames;  // retained
    std::map<std::string, std::string> _aliases;

    struct PictureSheet {
        std::string plist, page;
    };
    std::vector<PictureSheet> _pictureSheets;
    std::unordered_map<std::string, size_t> _sheetOfPicture;  // file -> _pictureSheets index
    std::set<size_t> _brokenSheets;                           // could not be read: not tried again
    std::set<std::string> _framesMissing;                     // named by the index, not in its sheet
};

}  // namespace engine
