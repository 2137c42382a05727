/*
 * Turns characters of a font file into coverage pictures, advances and kerning at one pixel size,
 * using FreeType. Opening takes the file's bytes from a store shared between faces, builds a face
 * over them, picks the Unicode map and sets the size, and only then reads the line metrics, which
 * depend on that size. Rendering copies the glyph out of the face, strokes a second copy when
 * there is a stroker, and hands each copy to a converter that frees it.
 */
#include "engine/label/FontFreeType.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"

namespace engine {

namespace {

// One library for the process. Faces are engine-thread objects, so only its creation needs to be
// safe; it lives until exit because faces may be alive in static caches until then.
FT_Library library() {
    // A failed start stays null for the rest of the process, so every later open returns null and
    // the log line appears once.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            log("FontFreeType: FreeType failed to initialise");
            return static_cast<FT_Library>(nullptr);
        }
        return l;
    }();
    return lib;
}

// Rounds 26.6 fixed point (64 units to a pixel) to the nearest pixel, halves upwards: 95 gives 127
// >> 6 = 1, 96 gives 128 >> 6 = 2.
int roundedPixels(FT_Pos value26_6) {
    return static_cast<int>((value26_6 + 32) >> 6);
}

// The bytes of font files that some face still uses, by name as asked for.
std::shared_ptr<const Data> fileBytes(const std::string& path) {
    static std::mutex lock;
    static std::map<std::string, std::weak_ptr<const Data>> files;
    // Held through the read below, so two callers asking for one file cannot both load it.
    std::lock_guard<std::mutex> guard(lock);
    auto found = files.find(path);
    if (found != files.end()) {
        if (auto alive = found->second.lock()) return alive;
    }
    auto data = std::make_shared<Data>(FileUtils::getInstance()->getDataFromFile(path));
    if (data->isNull()) return nullptr;  // getDataFromFile has said why
    // The entries are weak and do not keep bytes alive; names whose bytes are gone are swept here,
    // when a new file is loaded. A failed read has returned above without an entry, so the next
    // request tries again.
    for (auto it = files.begin(); it != files.end();)
        it = it->second.expired() ? files.erase(it) : std::next(it);
    files[path] = data;
    return data;
}

}  // namespace

FontFreeType::~FontFreeType() {
    // Members are destroyed after this body, so the face is closed while the bytes it reads still
    // exist.
    if (_stroker) FT_Stroker_Done(_stroker);
    if (_face) FT_Done_Face(_face);
}

std::unique_ptr<FontFreeType> FontFreeType::open(const std::string& path, int faceIndex, float pixelSize,
                                                 int outlineSize) {
    FT_Library lib = library();
    // The negated comparison also refuses a NaN size.
    if (!lib || path.empty() || !(pixelSize > 0.f)) return nullptr;
    std::unique_ptr<FontFreeType> font(new FontFreeType());
    font->_path = path;
    font->_pixelSize = pixelSize;
    font->_bytes = fileBytes(path);
    if (!font->_bytes) return nullptr;
    if (FT_New_Memory_Face(lib, font->_bytes->getBytes(), static_cast<FT_Long>(font->_bytes->getSize()),
                           faceIndex, &font->_face) != 0) {
        font->_face = nullptr;
        log("FontFreeType: %s is not a font FreeType can read", path.c_str());
        return nullptr;
    }
    FT_Face face = font->_face;
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        log("FontFreeType: %s has no Unicode character map", path.c_str());
        return nullptr;
    }
    // At 72 dpi a point is a pixel, so the size goes in as pixels times 64: 12.5 px becomes 800.
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(pixelSize * 64.f)), 72, 72) != 0) {
        log("FontFreeType: %s cannot be sized to %g px", path.c_str(), pixelSize);
        return nullptr;
    }
    font->_ascender = roundedPixels(face->size->metrics.ascender);
    font->_lineHeight = roundedPixels(face->size->metrics.height);
    if (font->_lineHeight <= 0) font->_lineHeight = static_cast<int>(std::ceil(pixelSize));
    if (outlineSize > 0) {
        if (FT_Stroker_New(lib, &font->_stroker) != 0) {
            // Not fatal: _outlineSize stays 0 and the font renders fills only.
            font->_stroker = nullptr;
            log("FontFreeType: no stroker for the outline of %s", path.c_str());
        } else {
            font->_outlineSize = outlineSize;
            FT_Stroker_Set(font->_stroker, static_cast<FT_Fixed>(outlineSize) * 64, FT_STROKER_LINECAP_ROUND,
                           FT_STROKER_LINEJOIN_ROUND, 0);
        }
    }
    return font;
}

bool FontFreeType::hasGlyph(char32_t c) const {
    return FT_Get_Char_Index(_face, c) != 0;
}

// Takes over the glyph and frees it on every path, so the caller must not touch it afterwards. On
// success FreeType has already replaced the outline with a bitmap glyph; on failure the outline is
// still ours to free.
bool FontFreeType::toBitmap(void* glyphPtr, Bitmap* out) const {
    FT_Glyph glyph = static_cast<FT_Glyph>(glyphPtr);
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
        FT_Done_Glyph(glyph);
        return false;
    }
    FT_BitmapGlyph bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
    const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
    out->width = static_cast<int>(bitmap.width);
    out->height = static_cast<int>(bitmap.rows);
    out->left = bitmapGlyph->left;
    out->top = bitmapGlyph->top;
    out->coverage.assign(static_cast<size_t>(out->width) * static_cast<size_t>(out->height), 0);
    // A blank glyph has no pixels to copy, so it passes whatever its pixel mode.
    bool ok = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY || out->coverage.empty();
    if (ok) {
        for (int y = 0; y < out->height; ++y) {
            // pitch is negative for bottom-up bitmaps; rows are copied top first either way.
            const unsigned char* row =
                bitmap.pitch >= 0
                    ? bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch
                    : bitmap.buffer + static_cast<ptrdiff_t>(out->height - 1 - y) * -bitmap.pitch;
            std::memcpy(&out->coverage[static_cast<size_t>(y) * static_cast<size_t>(out->width)], row,
                        static_cast<size_t>(out->width));
        }
    }
    FT_Done_Glyph(glyph);
    return ok;
}

bool FontFreeType::renderGlyph(char32_t c, Glyph* out) const {
    *out = Glyph();
    FT_UInt index = FT_Get_Char_Index(_face, c);
    if (index == 0) return false;
    // Embedded bitmaps are passed over because the stroker can only work on outlines.
    if (FT_Load_Glyph(_face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
    out->advance = static_cast<float>(roundedPixels(_face->glyph->advance.x));
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(_face->glyph, &glyph) != 0) return false;
    FT_Glyph stroked = nullptr;
    if (_stroker && glyph->format == FT_GLYPH_FORMAT_OUTLINE && FT_Glyph_Copy(glyph, &stroked) == 0) {
        // Stroke both sides; the fill drawn over it leaves the outer half visible.
        if (FT_Glyph_Stroke(&stroked, _stroker, 1) != 0) {
            FT_Done_Glyph(stroked);
            stroked = nullptr;
        }
    }
    bool ok = toBitmap(glyph, &out->fill);
    // A failed outline is dropped without failing the glyph; the result speaks for the fill alone.
    if (stroked && !toBitmap(stroked, &out->outline)) out->outline = Bitmap();
    return ok;
}

float FontFreeType::getKerning(char32_t left, char32_t right) const {
    if (!FT_HAS_KERNING(_face)) return 0.f;
    FT_UInt a = FT_Get_Char_Index(_face, left);
    FT_UInt b = FT_Get_Char_Index(_face, right);
    if (a == 0 || b == 0) return 0.f;
    FT_Vector delta{0, 0};
    if (FT_Get_Kerning(_face, a, b, FT_KERNING_DEFAULT, &delta) != 0) return 0.f;
    return static_cast<float>(roundedPixels(delta.x));
}

}  // namespace engine
