#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/Geometry.h"

namespace engine {

class Image;

// A GL texture made from an image (or empty, for render textures). Engine thread only.
class Texture2D : public Ref {
public:
    enum class PixelFormat { RGBA8888, RGBA4444 };

    Texture2D() = default;
    ~Texture2D() override;

    // Uploads the image (rows as stored, top first for decoded files) with linear filtering and
    // clamped edges; the image's premultiplied flag carries over.
    bool initWithImage(Image* image, PixelFormat format = PixelFormat::RGBA8888);
    // RGBA8888 `data` (null: uninitialised storage) of width x height, stored in `format`.
    bool initWithData(const void* data, PixelFormat format, int pixelsWide, int pixelsHigh,
                      const Size& contentSize);

    unsigned getName() const { return _name; }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    const Size& getContentSize() const { return _contentSize; }
    PixelFormat getPixelFormat() const { return _format; }
    bool hasPremultipliedAlpha() const { return _premultiplied; }
    // Every pixel fully opaque, found when the pixels were sent (false for empty storage, such as
    // a render texture's): the renderer draws such quads first, front to back, without blending.
    bool isOpaque() const { return _opaque; }
    // Every texel of the rectangle (texels, rows from the top; widened to whole texels) fully
    // opaque, judged from the coverage cells below: a frame of a sheet is opaque by its own pixels
    // even where the sheet as a whole is not. False when unknown, outside the texture, or when a
    // cell the rectangle touches holds a texel that is not opaque (a frame off the cell grid may be
    // judged translucent beside transparent padding; it then only blends).
    bool isOpaqueIn(const Rect& texels) const;
    // The texels (x, y, width, height; rows from the top) outside which every texel is 0 in all four
    // channels, with a margin of one such texel where there is room, so bilinear samples outside it
    // read only empty texels: a quad drawn with a blend that keeps what is below may be cut to it
    // without changing a pixel. The whole texture when unknown (no pixels, or pixels written over).
    const Rect& getContentBox() const { return _contentBox; }
    // What the texels [x0, x1) x [y0, y1) hold, known to the precision of cells of kCoverageCell x
    // kCoverageCell texels, classified once when the pixels are sent: Empty when every texel there
    // is 0 in all four channels, Opaque when every one has alpha 255, else Partial (also whenever the
    // pixels are unknown). The box is clamped into the texture, as clamped sampling reads the edge
    // texels for coordinates beyond it; an empty box is Empty.
    enum class Coverage : uint8_t { Empty, Opaque, Partial };
    static constexpr int kCoverageCell = 4;
    Coverage getCoverage(int x0, int y0, int x1, int y1) const;
    // Changes whenever the pixels (so the opacity, content box or coverage) may have changed, and
    // differs from every other texture's, for caches built from them.
    unsigned getPixelsVersion() const { return _pixelsVersion; }
    // The texture is drawn into (a render texture's colour attachment): from now on its pixels are
    // unknown here, so it is never taken as opaque and its content box is the whole texture.
    void setDrawnInto();
    void setPremultipliedAlpha(bool premultiplied) { _premultiplied = premultiplied; }

    void setTexParameters(unsigned minFilter, unsigned magFilter, unsigned wrapS, unsigned wrapT);
    void setAntiAliasTexParameters();  // linear
    void setAliasTexParameters();      // nearest

    // New pixels under a new GL name: the old name is deleted, the image (RGBA8888, this texture's
    // size, rows in its own order) uploaded with linear filters and clamped edges. The recorded
    // size, format and premultiplied flag stay as they were.
    void rz_replaceTextureFromImage(Image* image);
    // Writes RGBA8888 rows (byte-aligned, in the texture's own row order) over the width x height
    // block at (x, y); the rest of the texture is kept.
    void updateSubImage(int x, int y, int width, int height, const void* rgba);

    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

private:
    bool upload(const unsigned char* rgba, PixelFormat format, int width, int height);
    // Opacity, content box and coverage cells of RGBA8888 rows of this texture's size.
    void classify(const unsigned char* rgba, int width, int height);
    void forgetPixels();

    unsigned _name = 0;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    Size _contentSize;
    PixelFormat _format = PixelFormat::RGBA8888;
    bool _premultiplied = false;
    bool _antialias = true;
    bool _opaque = false;
    bool _drawnInto = false;
    Rect _contentBox;
    // One Coverage per cell, rows from the top; empty when the texture is opaque or unknown.
    std::vector<uint8_t> _cells;
    int _cellColumns = 0;
    unsigned _pixelsVersion = 0;
};

}  // namespace engine
