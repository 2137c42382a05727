#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/Data.h"

typedef struct FT_FaceRec_* FT_Face;
typedef struct FT_StrokerRec_* FT_Stroker;

namespace engine {

// One TrueType (or OpenType, or collection) face at one pixel size, read whole through
// FileUtils::getDataFromFile; FreeType reads the bytes in place, so they live as long as the face.
// Faces of one file share its bytes while any of them is alive.
// Engine thread only (FreeType faces are not shared between threads).
class FontFreeType {
public:
    // An 8-bit coverage picture of one glyph. left/top place its top-left corner relative to the
    // pen position on the baseline (top counts upwards).
    struct Bitmap {
        int width = 0;
        int height = 0;
        int left = 0;
        int top = 0;
        std::vector<uint8_t> coverage;  // width * height, rows top first
    };
    struct Glyph {
        float advance = 0.f;  // pen advance in pixels
        Bitmap fill;
        Bitmap outline;  // empty without an outline size
    };

    ~FontFreeType();
    FontFreeType(const FontFreeType&) = delete;
    FontFreeType& operator=(const FontFreeType&) = delete;

    // Null, with a log line, when the file is missing, empty or not a font FreeType reads.
    // `outlineSize` > 0 makes renderGlyph also stroke an outline of that width (pixels).
    static std::unique_ptr<FontFreeType> open(const std::string& path, int faceIndex, float pixelSize,
                                              int outlineSize);

    bool hasGlyph(char32_t c) const;
    // Rasterises the glyph, and its stroked shape when the face has an outline size. False when the
    // face lacks the glyph or FreeType fails; blank glyphs (spaces) succeed with empty pictures.
    bool renderGlyph(char32_t c, Glyph* out) const;
    // Pair kerning in pixels from the font's kerning table (0 without one).
    float getKerning(char32_t left, char32_t right) const;

    // Baseline below the top of a line, and the distance between baselines, in whole pixels.
    int getAscender() const { return _ascender; }
    int getLineHeight() const { return _lineHeight; }
    int getOutlineSize() const { return _outlineSize; }
    float getPixelSize() const { return _pixelSize; }
    const std::string& getPath() const { return _path; }

private:
    FontFreeType() = default;
    bool toBitmap(void* glyph, Bitmap* out) const;

    std::string _path;
    // Shared by every face of the same file (a CJK font is several megabytes).
    std::shared_ptr<const Data> _bytes;
    float _pixelSize = 0.f;
    FT_Face _face = nullptr;
    FT_Stroker _stroker = nullptr;
    int _outlineSize = 0;
    int _ascender = 0;
    int _lineHeight = 0;
};

}  // namespace engine
