#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/Geometry.h"

namespace engine {

class FontFreeType;
class Texture2D;

// Where one letter's picture is and how it sits on a line.
struct FontLetter {
    float advance = 0.f;
    bool drawable = false;  // false for blank letters (spaces): nothing to draw
    size_t page = 0;
    Rect rect;            // in page pixels, origin at the page's top-left
    float offsetX = 0.f;  // the picture's left edge right of the pen position
    float offsetY = 0.f;  // the picture's top edge below the top of the line
    // The stroked shape drawn under the letter, for fonts with an outline.
    bool outlined = false;
    Rect outlineRect;
    float outlineOffsetX = 0.f;
    float outlineOffsetY = 0.f;
};

// The letters of one font at one size (and outline), with the textures they are drawn from.
//
// TrueType atlases rasterise a letter the first time it is asked for, into pages of their own: white
// premultiplied by coverage, so the vertex colour alone tints them. Bitmap-font atlases are filled
// with addLetter and take their page textures as given.
//
// An outline of size s widens every letter's cell by s on each side: advances and the line height
// grow by 2 s, so outlined text never overlaps its neighbours or the lines around it.
//
// Engine thread only.
class FontAtlas : public Ref {
public:
    static constexpr int PAGE_SIZE = 512;
    // Free pixels kept around each picture so linear filtering never reads a neighbour.
    static constexpr int PADDING = 2;

    // Letters come only from addLetter.
    FontAtlas();
    ~FontAtlas() override;

    // Takes the face. With `cjkFallback`, CJK code points the font lacks are drawn from the system's
    // CJK font (SystemFontLocator::CJK_FAMILY) at the same size and outline, opened when first
    // needed.
    FontAtlas(std::unique_ptr<FontFreeType> font, bool cjkFallback);

    // Null when the font has no such letter: the letter then draws nothing and takes no room.
    const FontLetter* getLetter(char32_t c);
    void addLetter(char32_t c, const FontLetter& letter);

    float getKerning(char32_t left, char32_t right) const;
    void addKerning(char32_t left, char32_t right, float amount);

    float getLineHeight() const { return _lineHeight; }
    void setLineHeight(float height) { _lineHeight = height; }
    int getOutlineSize() const { return _outlineSize; }
    bool isTrueType() const { return _font != nullptr; }

    // Page textures. A TrueType atlas uploads letters added since the last call first (so it needs
    // the GL context); a bitmap font's pages are the ones set.
    size_t getPageCount() const { return _pages.size(); }
    Texture2D* getPageTexture(size_t page);
    // Retained. Bitmap fonts only.
    void setPageTexture(size_t page, Texture2D* texture);
    // A TrueType page's coverage (PAGE_SIZE x PAGE_SIZE, rows top first); null for other pages.
    const std::vector<uint8_t>* getPageCoverage(size_t page) const;

    // The CJK fallback applies to the code points TextLayout::isCJK names.
    static bool wantsFallback(char32_t c);

private:
    struct Page {
        Texture2D* texture = nullptr;
        std::vector<uint8_t> coverage;  // TrueType pages only
        // Shelf packing: the current shelf's top, height and next free x.
        int shelfY = 0;
        int shelfHeight = 0;
        int cursorX = 0;
        // Rows touched since the last upload.
        int dirtyTop = 0;
        int dirtyBottom = 0;
    };

    const FontLetter* rasterise(char32_t c);
    const FontFreeType* fallbackFace();
    // Reserves room for a w x h picture; false when it cannot fit even an empty page.
    bool reserve(int w, int h, size_t* page, int* x, int* y);
    void blit(size_t page, int x, int y, int w, int h, const std::vector<uint8_t>& coverage);
    void upload(size_t page);

    std::unique_ptr<FontFreeType> _font;
    std::unique_ptr<FontFreeType> _fallback;
    bool _fallbackWanted = false;
    int _ascender = 0;
    int _outlineSize = 0;
    float _lineHeight = 0.f;
    std::unordered_map<char32_t, FontLetter> _letters;
    // Code points known to be missing, so a missing letter is looked up in FreeType once.
    std::unordered_set<char32_t> _missing;
    std::unordered_map<uint64_t, float> _kerning;
    std::vector<Page> _pages;
};

}  // namespace engine
