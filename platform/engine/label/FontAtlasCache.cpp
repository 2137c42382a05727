/*
 * Finds or builds the shared atlas for a font, keyed by a string that holds whatever changes its
 * letters: the file and face, size and outline, or image offset. TrueType requests resolve to a
 * font file and meet in openTrueType; bitmap fonts are parsed, given their page textures and
 * filled letter by letter. The map owns one reference to each atlas and the getters return the
 * pointer without adding another. A caller that keeps an atlas must therefore retain it, or
 * removeUnusedFontAtlases and purgeCachedData may free it.
 */
#include "engine/label/FontAtlasCache.h"

#include <cmath>
#include <map>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/files/FileUtils.h"
#include "engine/label/BMFontConfiguration.h"
#include "engine/label/FontAtlas.h"
#include "engine/label/FontFreeType.h"
#include "engine/label/SystemFontLocator.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"

namespace engine {

namespace {

// Lives for the process: atlases hold GL textures, which must not be deleted by static
// destructors after the context is gone.
std::map<std::string, FontAtlas*>& atlases() {
    static auto* cache = new std::map<std::string, FontAtlas*>();
    return *cache;
}

// Sizes are keyed in steps of 1/64, so tiny float differences share an atlas: 12.5 and 12.505 with
// an outline of 2 both give "800|2".
std::string sizeKey(float size, int outlineSize) {
    return std::to_string(std::lround(size * 64.f)) + "|" + std::to_string(outlineSize);
}

FontAtlas* remember(const std::string& key, FontAtlas* atlas) {
    atlases()[key] = atlas;  // the cache's reference is the one `new` gave
    return atlas;
}

FontAtlas* openTrueType(const std::string& key, const std::string& file, int faceIndex, float size,
                        int outlineSize) {
    auto found = atlases().find(key);
    if (found != atlases().end()) return found->second;
    std::unique_ptr<FontFreeType> face = FontFreeType::open(file, faceIndex, size, outlineSize);
    // Failures are not cached, so a later request tries to open the file again.
    if (!face) return nullptr;
    return remember(key, new FontAtlas(std::move(face), true));
}

}  // namespace

FontAtlas* FontAtlasCache::getFontAtlasTTF(const std::string& fontFile, float size, int outlineSize) {
    if (fontFile.empty()) return nullptr;
    std::string full = FileUtils::getInstance()->fullPathForFilename(fontFile);
    if (full.empty()) {
        log("FontAtlasCache: font file not found: %s", fontFile.c_str());
        return nullptr;
    }
    // The resolved path goes into the key, so different names for one file share an atlas.
    return openTrueType("ttf|" + full + "|" + sizeKey(size, outlineSize), full, 0, size, outlineSize);
}

FontAtlas* FontAtlasCache::getFontAtlasSystem(const std::string& family, float size, int outlineSize) {
    SystemFontLocator::Match match;
    if (!SystemFontLocator::find(family, &match)) return nullptr;
    return openTrueType(
        "ttf|" + match.file + "#" + std::to_string(match.faceIndex) + "|" + sizeKey(size, outlineSize),
        match.file, match.faceIndex, size, outlineSize);
}

std::string FontAtlasCache::pageImagePath(const std::string& fntFile, const std::string& pageFile) {
    if (!pageFile.empty()) {
        size_t slash = fntFile.find_last_of('/');
        std::string candidate =
            (slash == std::string::npos ? std::string() : fntFile.substr(0, slash + 1)) + pageFile;
        // The page name is taken relative to the .fnt's folder: "fonts/a.fnt" with "a_0.png" gives
        // "fonts/a_0.png". If that does not exist, the result is "fonts/a.png".
        if (FileUtils::getInstance()->isFileExist(candidate)) return candidate;
    }
    std::string path = fntFile;
    size_t at = path.find(".fnt");
    if (at != std::string::npos) path.replace(at, 4, ".png");
    return path;
}

FontAtlas* FontAtlasCache::getFontAtlasFNT(const std::string& fntFile, const Vec2& imageOffset) {
    // The offset is added to the letter rects below, so the same font at another offset needs its
    // own atlas.
    const std::string key =
        "fnt|" + fntFile + "|" + std::to_string(imageOffset.x) + "," + std::to_string(imageOffset.y);
    auto found = atlases().find(key);
    if (found != atlases().end()) return found->second;
    Data data = FileUtils::getInstance()->getDataFromFile(fntFile);
    if (data.isNull()) return nullptr;  // getDataFromFile has said why
    BMFontConfiguration config;
    std::string error;
    if (!config.parse(std::string(reinterpret_cast<const char*>(data.getBytes()), data.getSize()), &error)) {
        log("FontAtlasCache: %s is not a bitmap font: %s", fntFile.c_str(), error.c_str());
        return nullptr;
    }
    auto* atlas = new FontAtlas();
    atlas->setLineHeight(static_cast<float>(config.lineHeight));
    // Pages by their place in the atlas; a font without page lines still has its page 0.
    std::map<int, size_t> pageIndex;
    // The empty name makes pageImagePath go straight to the image named after the .fnt.
    if (config.pageFiles.empty()) config.pageFiles[0] = std::string();
    TextureCache* textures = Director::getInstance()->getTextureCache();
    for (const auto& page : config.pageFiles) {
        const std::string image = pageImagePath(fntFile, page.second);
        Texture2D* texture = textures ? textures->addImage(image) : nullptr;
        if (!texture)
            log("FontAtlasCache: page %d of %s (%s) cannot be loaded", page.first, fntFile.c_str(),
                image.c_str());
        // Page ids may have gaps while atlas pages are numbered from 0: ids 0 and 5 become pages 0
        // and 1. A page whose image failed is still added, as null, so the numbers after it hold.
        pageIndex[page.first] = atlas->getPageCount();
        atlas->setPageTexture(atlas->getPageCount(), texture);
    }
    for (const BMFontConfiguration::Char& c : config.chars) {
        FontLetter letter;
        letter.advance = static_cast<float>(c.xadvance);
        auto page = pageIndex.find(c.page);
        // A letter without a picture or a loaded page is not drawn but keeps its advance, so the
        // text around it stays in place.
        letter.drawable =
            c.width > 0 && c.height > 0 && page != pageIndex.end() && atlas->getPageTexture(page->second);
        letter.page = page != pageIndex.end() ? page->second : 0;
        letter.rect = Rect(static_cast<float>(c.x) + imageOffset.x, static_cast<float>(c.y) + imageOffset.y,
                           static_cast<float>(c.width), static_cast<float>(c.height));
        letter.offsetX = static_cast<float>(c.xoffset);
        letter.offsetY = static_cast<float>(c.yoffset);
        // If the file repeats an id, the last entry wins.
        atlas->addLetter(c.id, letter);
    }
    for (const BMFontConfiguration::Kerning& k : config.kernings) {
        atlas->addKerning(k.first, k.second, static_cast<float>(k.amount));
    }
    return remember(key, atlas);
}

void FontAtlasCache::removeUnusedFontAtlases() {
    for (auto it = atlases().begin(); it != atlases().end();) {
        // A count of 1 means that only the cache's own reference is left. Anything else is still
        // in use and stays.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = atlases().erase(it);
        } else {
            ++it;
        }
    }
}

void FontAtlasCache::purgeCachedData() {
    // Atlases retained elsewhere live on after this, but the next request for the same font builds
    // a new one.
    for (auto& entry : atlases()) entry.second->release();
    atlases().clear();
}

}  // namespace engine
