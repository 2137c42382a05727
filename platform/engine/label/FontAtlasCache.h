#pragma once

#include <string>

#include "engine/math/Vec2.h"

namespace engine {

class FontAtlas;

// One atlas per font file (or system family), size and outline, shared by every label that uses
// it. The cache holds one reference to each; labels retain what they draw with. Engine thread only.
class FontAtlasCache {
public:
    // A TrueType file read through FileUtils::getDataFromFile; null when it cannot be read as a font.
    static FontAtlas* getFontAtlasTTF(const std::string& fontFile, float size, int outlineSize);
    // fontconfig's match for the family (the default family for ""); null only when there is no font.
    static FontAtlas* getFontAtlasSystem(const std::string& family, float size, int outlineSize);
    // A bitmap font; null when the .fnt cannot be read or parsed. Page images come through the
    // director's texture cache, each letter's rectangle moved by `imageOffset`.
    static FontAtlas* getFontAtlasFNT(const std::string& fntFile, const Vec2& imageOffset);

    // Drops the atlases no label holds.
    static void removeUnusedFontAtlases();
    // Drops every atlas (labels keep theirs alive until they let go).
    static void purgeCachedData();

    // The image a bitmap font's page is drawn from: the page's file, relative to the .fnt's folder,
    // when it names a file that exists; otherwise the .fnt path with its first ".fnt" made ".png".
    static std::string pageImagePath(const std::string& fntFile, const std::string& pageFile);
};

}  // namespace engine
