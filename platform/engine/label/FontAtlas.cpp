/*
 * Gives out letters and the page textures that hold their pictures. getLetter answers from the map
 * or, for a TrueType font, calls rasterise, which renders the glyph, reserves room on the last
 * page and copies the coverage there in memory. The copy only widens the page's dirty row range;
 * getPageTexture later sends those rows to GL, so letters can be measured before any texture
 * exists. An atlas without a face skips all this and serves what addLetter, addKerning and
 * setPageTexture stored. Pages with coverage are the ones that this code uploads.
 */
#include "engine/label/FontAtlas.h"

#include <algorithm>
#include <cstring>

#include <GLES2/gl2.h>

#include "engine/base/Log.h"
#include "engine/label/FontFreeType.h"
#include "engine/label/SystemFontLocator.h"
#include "engine/label/TextLayout.h"
#include "engine/renderer/GLState.h"
#include "engine/textures/Texture2D.h"

namespace engine {

namespace {

// The left letter fills the high 32 bits, so the order counts: A then V is 0x0000004100000056, V
// then A a different key.
uint64_t pairKey(char32_t left, char32_t right) {
    return (static_cast<uint64_t>(left) << 32) | static_cast<uint64_t>(right);
}

}  // namespace

FontAtlas::FontAtlas() = default;

FontAtlas::FontAtlas(std::unique_ptr<FontFreeType> font, bool cjkFallback)
    : _font(std::move(font)), _fallbackWanted(cjkFallback) {
    if (_font) {
        _outlineSize = _font->getOutlineSize();
        _ascender = _font->getAscender();
        // The outline adds its size above and below: a line height of 20 with an outline of 2
        // gives 24.
        _lineHeight = static_cast<float>(_font->getLineHeight() + 2 * _outlineSize);
    }
}

FontAtlas::~FontAtlas() {
    for (Page& p : _pages) releaseAndNull(p.texture);
}

bool FontAtlas::wantsFallback(char32_t c) {
    return TextLayout::isCJK(c);
}

const FontLetter* FontAtlas::getLetter(char32_t c) {
    auto found = _letters.find(c);
    // Elements of an unordered_map stay in place when it grows, so this pointer remains valid
    // while further letters are added.
    if (found != _letters.end()) return &found->second;
    if (!_font || _missing.count(c)) return nullptr;
    return rasterise(c);
}

void FontAtlas::addLetter(char32_t c, const FontLetter& letter) {
    _letters[c] = letter;
    // A code point looked up earlier without success must leave the missing set once it has a
    // letter.
    _missing.erase(c);
}

float FontAtlas::getKerning(char32_t left, char32_t right) const {
    // An explicitly added pair wins over the face's own kerning, even when its amount is 0.
    auto found = _kerning.find(pairKey(left, right));
    if (found != _kerning.end()) return found->second;
    return _font ? _font->getKerning(left, right) : 0.f;
}

void FontAtlas::addKerning(char32_t left, char32_t right, float amount) {
    _kerning[pairKey(left, right)] = amount;
}

const FontLetter* FontAtlas::rasterise(char32_t c) {
    const FontFreeType* face = _font.get();
    // The main face comes first; the fallback is asked only for CJK code points that it lacks. If
    // neither can render the letter, it goes into _missing and later calls return early.
    if (!face->hasGlyph(c)) {
        face = wantsFallback(c) ? fallbackFace() : nullptr;
        if (face && !face->hasGlyph(c)) face = nullptr;
    }
    FontFreeType::Glyph glyph;
    if (!face || !face->renderGlyph(c, &glyph)) {
        _missing.insert(c);
        return nullptr;
    }
    const int s = _outlineSize;
    // Fallback letters sit on the main face's baseline so mixed text lines up.
    const int baseline = _ascender + s;
    FontLetter letter;
    letter.advance = glyph.advance + 2.f * static_cast<float>(s);
    const FontFreeType::Bitmap& fill = glyph.fill;
    const FontFreeType::Bitmap& outline = glyph.outline;
    const bool hasFill = fill.width > 0 && fill.height > 0;
    const bool hasOutline = outline.width > 0 && outline.height > 0;
    if (hasFill || hasOutline) {
        // The outline and the fill share one reservation so a letter never spans two pages.
        int w = (hasFill ? fill.width : 0) + (hasOutline ? outline.width + PADDING : 0);
        int h = std::max(hasFill ? fill.height : 0, hasOutline ? outline.height : 0);
        size_t page = 0;
        int x = 0, y = 0;
        if (reserve(w, h, &page, &x, &y)) {
            letter.page = page;
            if (hasOutline) {
                blit(page, x, y, outline.width, outline.height, outline.coverage);
                letter.outlined = true;
                letter.outlineRect =
                    Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(outline.width),
                         static_cast<float>(outline.height));
                letter.outlineOffsetX = static_cast<float>(outline.left + s);
                letter.outlineOffsetY = static_cast<float>(baseline - outline.top);
                x += outline.width + PADDING;
            }
            if (hasFill) {
                blit(page, x, y, fill.width, fill.height, fill.coverage);
                letter.drawable = true;
                letter.rect = Rect(static_cast<float>(x), static_cast<float>(y),
                                   static_cast<float>(fill.width), static_cast<float>(fill.height));
                letter.offsetX = static_cast<float>(fill.left + s);
                letter.offsetY = static_cast<float>(baseline - fill.top);
            }
        } else {
            log("FontAtlas: letter U+%04X of %s is too large for a page", static_cast<unsigned>(c),
                face->getPath().c_str());
        }
    }
    // Blank and oversized letters are stored too, undrawable but with their advance, so text keeps
    // its spacing and the log line above comes once per letter.
    return &(_letters[c] = letter);
}

const FontFreeType* FontAtlas::fallbackFace() {
    if (_fallbackWanted) {
        // Cleared before the search so that a failed search or open is not repeated for each
        // further CJK letter.
        _fallbackWanted = false;
        SystemFontLocator::Match match;
        if (SystemFontLocator::find(SystemFontLocator::CJK_FAMILY, &match) &&
            match.file != _font->getPath()) {
            _fallback = FontFreeType::open(match.file, match.faceIndex, _font->getPixelSize(), _outlineSize);
        }
    }
    return _fallback.get();
}

bool FontAtlas::reserve(int w, int h, size_t* page, int* x, int* y) {
    // The largest picture side that fits is 508: 512 less PADDING on both sides.
    if (w + 2 * PADDING > PAGE_SIZE || h + 2 * PADDING > PAGE_SIZE) return false;
    if (!_pages.empty()) {
        Page& p = _pages.back();
        // Only the last page is tried; gaps left on earlier pages and shelves are not filled
        // again. A picture 26 wide at x 2 moves the cursor to 30.
        if (p.cursorX + w + PADDING > PAGE_SIZE) {
            // Next shelf.
            p.shelfY += p.shelfHeight + PADDING;
            p.shelfHeight = 0;
            p.cursorX = PADDING;
        }
        if (p.shelfY + h + PADDING <= PAGE_SIZE) {
            *page = _pages.size() - 1;
            *x = p.cursorX;
            *y = p.shelfY;
            p.cursorX += w + PADDING;
            // The shelf grows to its tallest picture, and the next shelf starts below that.
            p.shelfHeight = std::max(p.shelfHeight, h);
            return true;
        }
    }
    Page fresh;
    fresh.coverage.assign(static_cast<size_t>(PAGE_SIZE) * PAGE_SIZE, 0);
    fresh.shelfY = PADDING;
    fresh.shelfHeight = h;
    fresh.cursorX = PADDING + w + PADDING;
    _pages.push_back(std::move(fresh));
    *page = _pages.size() - 1;
    *x = PADDING;
    *y = PADDING;
    return true;
}

void FontAtlas::blit(size_t page, int x, int y, int w, int h, const std::vector<uint8_t>& coverage) {
    Page& p = _pages[page];
    for (int row = 0; row < h; ++row) {
        std::memcpy(&p.coverage[static_cast<size_t>(y + row) * PAGE_SIZE + static_cast<size_t>(x)],
                    &coverage[static_cast<size_t>(row) * static_cast<size_t>(w)], static_cast<size_t>(w));
    }
    // An empty range means the page has no pending rows, so the new rows replace it; otherwise the
    // range is widened to cover both.
    if (p.dirtyBottom <= p.dirtyTop) {
        p.dirtyTop = y;
        p.dirtyBottom = y + h;
    } else {
        p.dirtyTop = std::min(p.dirtyTop, y);
        p.dirtyBottom = std::max(p.dirtyBottom, y + h);
    }
}

const std::vector<uint8_t>* FontAtlas::getPageCoverage(size_t page) const {
    if (page >= _pages.size() || _pages[page].coverage.empty()) return nullptr;
    return &_pages[page].coverage;
}

Texture2D* FontAtlas::getPageTexture(size_t page) {
    if (page >= _pages.size()) return nullptr;
    // Bitmap-font pages have no coverage and skip the upload.
    if (!_pages[page].coverage.empty()) upload(page);
    return _pages[page].texture;
}

void FontAtlas::setPageTexture(size_t page, Texture2D* texture) {
    if (_pages.size() <= page) _pages.resize(page + 1);
    setRetained(_pages[page].texture, texture);
}

void FontAtlas::upload(size_t index) {
    Page& p = _pages[index];
    if (p.texture && p.dirtyBottom <= p.dirtyTop) return;
    // White, premultiplied by coverage: the vertex colour alone decides the letter's colour.
    const int top = p.texture ? p.dirtyTop : 0;
    const int rows = p.texture ? p.dirtyBottom - p.dirtyTop : PAGE_SIZE;
    std::vector<uint8_t> rgba(static_cast<size_t>(rows) * PAGE_SIZE * 4);
    const uint8_t* src = &p.coverage[static_cast<size_t>(top) * PAGE_SIZE];
    for (size_t k = 0, count = static_cast<size_t>(rows) * PAGE_SIZE; k < count; ++k) {
        // The same value goes into all four channels: coverage 128 becomes (128, 128, 128, 128),
        // which is half-transparent white, premultiplied.
        std::memset(&rgba[k * 4], src[k], 4);
    }
    if (!p.texture) {
        auto* texture = new Texture2D();
        if (!texture->initWithData(rgba.data(), Texture2D::PixelFormat::RGBA8888, PAGE_SIZE, PAGE_SIZE,
                                   Size(PAGE_SIZE, PAGE_SIZE))) {
            log("FontAtlas: cannot make a page texture");
            texture->release();
            // The dirty range is left as it is and the texture stays null, so the next
            // getPageTexture tries again.
            return;
        }
        texture->setPremultipliedAlpha(true);
        // The page takes over the reference from new and gives it up in the destructor.
        p.texture = texture;
    } else {
        GLState::bindTexture2D(p.texture->getName());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, PAGE_SIZE, rows, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
    p.dirtyTop = p.dirtyBottom = 0;
}

}  // namespace engine
