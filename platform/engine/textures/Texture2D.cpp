/*
 * Uploads RGBA8888 pixels as a GL texture and summarises them on the CPU: whether all are opaque,
 * a box around the texels that hold something, and a grid of cells marked empty, opaque or
 * partial. initWithImage goes through initWithData, which uploads first and classifies only after
 * that succeeded. Coverage queries then answer from the summary, without reading anything back
 * from GL. Code that changes the pixels later must renew or drop the summary and take a new
 * version, or the queries would describe the old picture.
 */
#include "engine/textures/Texture2D.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/Log.h"
#include "engine/renderer/GLState.h"
#include "engine/textures/Image.h"

namespace engine {
namespace {

// Rows of RGBA8888 `width` pixels wide, `stride` bytes apart: all of alpha 255?
bool allOpaque(const unsigned char* rgba, int width, int height, size_t stride) {
    // Without pixels nothing is known, so the answer is the cautious one.
    if (!rgba) return false;
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = rgba + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x)
            if (row[x * 4 + 3] != 255) return false;
    }
    return true;
}

// The box of texels not all zero, one empty texel of margin added; the whole picture without
// pixels, and an empty box when every texel is empty.
Rect contentBox(const unsigned char* rgba, int width, int height) {
    const Rect whole(0, 0, static_cast<float>(width), static_cast<float>(height));
    if (!rgba) return whole;
    // The box starts inside out, so the first row with content sets all four sides; x1 still at -1
    // after the loop means no such row was found.
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = rgba + static_cast<size_t>(y) * width * 4;
        auto empty = [row](int x) {
            const unsigned char* p = row + static_cast<size_t>(x) * 4;
            // Colour counts as well as alpha: under premultiplied blending a texel of alpha 0 with
            // colour still adds light.
            return (p[0] | p[1] | p[2] | p[3]) == 0;
        };
        int first = 0;
        while (first < width && empty(first)) ++first;
        if (first == width) continue;
        // This scan needs no lower bound, because the texel at `first` is known not to be empty
        // and stops it.
        int last = width - 1;
        while (empty(last)) --last;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        y0 = std::min(y0, y);
        y1 = y;
    }
    if (x1 < 0) return Rect();
    // Linear filtering lets an edge texel bleed into its neighbour, which the margin takes in.
    // Content in columns 3 to 5 of a picture 8 wide gives 2 to 6, a width of 5; at the picture's
    // border the margin is cut off.
    x0 = std::max(0, x0 - 1);
    y0 = std::max(0, y0 - 1);
    x1 = std::min(width - 1, x1 + 1);
    y1 = std::min(height - 1, y1 + 1);
    return Rect(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0 + 1),
                static_cast<float>(y1 - y0 + 1));
}

// Per cell of `cell` x `cell` texels (rows of cells from the top): Empty, Opaque or Partial, from one
// pass over the pixels.
std::vector<uint8_t> coverageCells(const unsigned char* rgba, int width, int height, int cell, int* columns) {
    // Rounded up, so a last, narrower cell covers the remainder: 100 texels in cells of 32 make
    // (100 + 31) / 32 = 4 columns, the last 4 texels wide.
    const int cols = (width + cell - 1) / cell, rows = (height + cell - 1) / cell;
    *columns = cols;
    // Per cell: bit 0, a texel that is not empty; bit 1, a texel that is not opaque.
    std::vector<uint8_t> seen(static_cast<size_t>(cols) * rows, 0);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = rgba + static_cast<size_t>(y) * width * 4;
        uint8_t* cells = seen.data() + static_cast<size_t>(y / cell) * cols;
        for (int cx = 0; cx < cols; ++cx) {
            const int end = std::min(width, (cx + 1) * cell);
            // `any` stays 0 only if every byte is 0, and `all` stays 255 only if every alpha is
            // 255.
            unsigned any = 0, all = 255;
            for (int x = cx * cell; x < end; ++x) {
                const unsigned char* p = row + static_cast<size_t>(x) * 4;
                any |= p[0] | p[1] | p[2] | p[3];
                all &= p[3];
            }
            // Bits are only ever added, so the texel rows of one cell accumulate. An opaque row
            // gives 1 and a transparent one 2; together they make 3, which becomes Partial.
            cells[cx] |= static_cast<uint8_t>((any ? 1 : 0) | (all != 255 ? 2 : 0));
        }
    }
    // The bits are replaced in place by the enum's values. Empty has to be tested first, since an
    // empty cell also carries the "not opaque" bit.
    for (uint8_t& c : seen)
        c = static_cast<uint8_t>(!(c & 1)   ? Texture2D::Coverage::Empty
                                 : !(c & 2) ? Texture2D::Coverage::Opaque
                                            : Texture2D::Coverage::Partial);
    return seen;
}

// Versions are unique across textures, so a cache keyed by a texture's address and version never
// takes a texture made later at a freed one's address for it. Textures are made on the engine
// thread only.
unsigned nextPixelsVersion() {
    static unsigned version = 0;
    return ++version;
}

}  // namespace

Texture2D::~Texture2D() {
    if (_name) GLState::deleteTexture(_name);
}

bool Texture2D::initWithImage(Image* image, PixelFormat format) {
    if (!image || !image->getData() || image->getWidth() <= 0 || image->getHeight() <= 0) {
        log("Texture2D: no image to make a texture of");
        return false;
    }
    if (!initWithData(image->getData(), format, image->getWidth(), image->getHeight(),
                      Size(static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight()))))
        return false;
    // initWithData leaves this flag alone, so it is taken from the image here, once the upload has
    // succeeded.
    _premultiplied = image->hasPremultipliedAlpha();
    return true;
}

bool Texture2D::initWithData(const void* data, PixelFormat format, int pixelsWide, int pixelsHigh,
                             const Size& contentSize) {
    if (pixelsWide <= 0 || pixelsHigh <= 0) {
        log("Texture2D: cannot make a %d x %d texture", pixelsWide, pixelsHigh);
        return false;
    }
    // Initialising again replaces the texture: the old name goes before a new one is made, and
    // size and format are recorded only after the upload worked.
    if (_name) {
        GLState::deleteTexture(_name);
        _name = 0;
    }
    if (!upload(static_cast<const unsigned char*>(data), format, pixelsWide, pixelsHigh)) return false;
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _contentSize = contentSize;
    _format = format;
    // Classified from the 8-bit source even when the upload packed it to RGBA4444.
    classify(static_cast<const unsigned char*>(data), pixelsWide, pixelsHigh);
    // The mark outlives a new init, and a texture that is rendered into cannot keep a summary of
    // its first pixels.
    if (_drawnInto) setDrawnInto();
    return true;
}

bool Texture2D::upload(const unsigned char* rgba, PixelFormat format, int width, int height) {
    GLuint name = 0;
    glGenTextures(1, &name);
    if (!name) {
        log("Texture2D: no texture name (no GL context?)");
        return false;
    }
    _name = name;
    GLState::bindTexture2D(_name);
    // Rows are packed tightly. With GL's default alignment of 4, an RGBA4444 row of 3 texels (6
    // bytes) would be read as 8 and the picture would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _antialias ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, _antialias ? GL_LINEAR : GL_NEAREST);
    // OpenGL ES 2 samples a texture whose sides are not powers of two only with clamped edges and
    // a filter without mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (format == PixelFormat::RGBA4444) {
        std::vector<uint16_t> packed;
        if (rgba) {
            packed.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
            for (size_t i = 0; i < packed.size(); ++i) {
                const unsigned char* p = rgba + i * 4;
                // The high nibble of each channel is kept, red on top: (255, 128, 0, 255) becomes
                // 0xF80F.
                packed[i] = static_cast<uint16_t>(((p[0] >> 4) << 12) | ((p[1] >> 4) << 8) |
                                                  ((p[2] >> 4) << 4) | (p[3] >> 4));
            }
        }
        // A null pointer still allocates storage of this size, with undefined contents.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4,
                     rgba ? packed.data() : nullptr);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }
    // glTexImage2D reports failure, such as lack of memory, only through the error flag; the name
    // is then given up, so a failed upload leaves _name at 0.
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        log("Texture2D: upload of %d x %d failed (GL error 0x%x)", width, height, error);
        GLState::deleteTexture(_name);
        _name = 0;
        return false;
    }
    return true;
}

// Sets the current GL texture only: _antialias is not updated, so a later upload picks its filters
// from that flag again and clamps the edges.
void Texture2D::setTexParameters(unsigned minFilter, unsigned magFilter, unsigned wrapS, unsigned wrapT) {
    if (!_name) return;
    GLState::bindTexture2D(_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrapT));
}

// The flag is stored even before there is a texture, because upload reads it when choosing the
// filters.
void Texture2D::setAntiAliasTexParameters() {
    _antialias = true;
    if (!_name) return;
    GLState::bindTexture2D(_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void Texture2D::setAliasTexParameters() {
    _antialias = false;
    if (!_name) return;
    GLState::bindTexture2D(_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// Puts new pixels under a new GL name while the recorded size stays. Coordinates computed from
// that size remain valid fractions: texel 64 of a recorded 128 is 0.5, which samples the middle of
// a 256-wide replacement. A GL name copied earlier no longer refers to this texture.
void Texture2D::rz_replaceTextureFromImage(Image* image) {
    if (!image || !image->getData()) {
        log("Texture2D: no image to replace the pixels with");
        return;
    }
    if (_name) {
        GLState::deleteTexture(_name);
        _name = 0;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    _name = name;
    GLState::bindTexture2D(_name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image->getWidth(), image->getHeight(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image->getData());
    // Keeps the flag in step with the linear filters set above.
    _antialias = true;
    if (image->getWidth() == _pixelsWide && image->getHeight() == _pixelsHigh) {
        classify(image->getData(), image->getWidth(), image->getHeight());
    } else {
        // Texture coordinates still count the recorded size, which boxes and cells of these pixels
        // would not match: only the opacity, which has no size, is known.
        forgetPixels();
        _opaque = allOpaque(image->getData(), image->getWidth(), image->getHeight(),
                            static_cast<size_t>(image->getWidth()) * 4);
    }
    if (_drawnInto) setDrawnInto();
}

// Null pixels give a texture that is not opaque, has the whole picture as its box and no cells,
// which getCoverage reports as Partial.
void Texture2D::classify(const unsigned char* rgba, int width, int height) {
    _pixelsVersion = nextPixelsVersion();
    _opaque = allOpaque(rgba, width, height, static_cast<size_t>(width) * 4);
    // RGBA4444 keeps only the high nibbles, so a texel can only turn empty there: the box and the
    // empty and opaque cells stay safe.
    // An opaque picture fills its box: no second pass over its pixels.
    _contentBox = _opaque ? Rect(0, 0, static_cast<float>(width), static_cast<float>(height))
                          : contentBox(rgba, width, height);
    _cells.clear();
    _cellColumns = 0;
    if (rgba && !_opaque) _cells = coverageCells(rgba, width, height, kCoverageCell, &_cellColumns);
}

// Leaves _opaque to the caller, which may still know it; the new version tells caches that what
// they derived is out of date.
void Texture2D::forgetPixels() {
    _pixelsVersion = nextPixelsVersion();
    _contentBox = Rect(0, 0, static_cast<float>(_pixelsWide), static_cast<float>(_pixelsHigh));
    _cells.clear();
    _cellColumns = 0;
}

// The ranges are half-open and clipped to the texture. The answer is by whole cells, so a range of
// opaque texels inside a mixed cell still gives Partial.
Texture2D::Coverage Texture2D::getCoverage(int x0, int y0, int x1, int y1) const {
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    x1 = std::min(_pixelsWide, x1);
    y1 = std::min(_pixelsHigh, y1);
    if (x0 >= x1 || y0 >= y1) return Coverage::Empty;
    // Must come before the test for missing cells, as an opaque picture is stored without any.
    if (_opaque) return Coverage::Opaque;
    if (_cells.empty()) return Coverage::Partial;  // unknown pixels
    // The end is exclusive, hence the - 1: with cells of 32, texels 10 to 64 touch cells 0 and 1,
    // not 2.
    const int cx0 = x0 / kCoverageCell, cx1 = (x1 - 1) / kCoverageCell;
    const int cy0 = y0 / kCoverageCell, cy1 = (y1 - 1) / kCoverageCell;
    const auto first = static_cast<Coverage>(_cells[static_cast<size_t>(cy0) * _cellColumns + cx0]);
    // The first cell sets the expected answer; any cell that differs, such as an opaque one after
    // an empty one, makes the range Partial.
    if (first == Coverage::Partial) return first;
    for (int cy = cy0; cy <= cy1; ++cy) {
        const uint8_t* row = _cells.data() + static_cast<size_t>(cy) * _cellColumns;
        for (int cx = cx0; cx <= cx1; ++cx)
            if (static_cast<Coverage>(row[cx]) != first) return Coverage::Partial;
    }
    return first;
}

bool Texture2D::isOpaqueIn(const Rect& texels) const {
    // Rounded outwards so that every texel touched is tested: an origin of 3.25 and a width of 4.5
    // cover texels 3 up to 8.
    const int x0 = static_cast<int>(std::floor(texels.origin.x));
    const int y0 = static_cast<int>(std::floor(texels.origin.y));
    const int x1 = static_cast<int>(std::ceil(texels.origin.x + texels.size.width));
    const int y1 = static_cast<int>(std::ceil(texels.origin.y + texels.size.height));
    // Unlike getCoverage, a rectangle reaching past the edge is refused, not clipped.
    if (x0 < 0 || y0 < 0 || x1 > _pixelsWide || y1 > _pixelsHigh || x0 >= x1 || y0 >= y1) return false;
    return getCoverage(x0, y0, x1, y1) == Coverage::Opaque;
}

// Drawing on the GPU changes pixels the CPU never sees, so opacity, box and cells are all dropped.
void Texture2D::setDrawnInto() {
    _drawnInto = true;
    _opaque = false;
    forgetPixels();
}

void Texture2D::updateSubImage(int x, int y, int width, int height, const void* rgba) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLState::bindTexture2DN(0, _name);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // The patch alone cannot renew the box or the cells, so they fall back to "unknown".
    forgetPixels();
    // An opaque texture stays so only if the patch is opaque too; one that was not opaque stays
    // that way, since the texels outside the patch are not looked at.
    if (_opaque)
        _opaque =
            allOpaque(static_cast<const unsigned char*>(rgba), width, height, static_cast<size_t>(width) * 4);
    // Texture unit 0 is left with nothing bound, so later drawing has to bind its own texture.
    GLState::bindTexture2DN(0, 0);
}

}  // namespace engine
