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
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = rgba + static_cast<size_t>(y) * width * 4;
        auto empty = [row](int x) {
            const unsigned char* p = row + static_cast<size_t>(x) * 4;
            return (p[0] | p[1] | p[2] | p[3]) == 0;
        };
        int first = 0;
        while (first < width && empty(first)) ++first;
        if (first == width) continue;
        int last = width - 1;
        while (empty(last)) --last;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        y0 = std::min(y0, y);
        y1 = y;
    }
    if (x1 < 0) return Rect();
    x0 = std::max(0, x0 - 1);
    y0 = std::max(0, y0 - 1);
    x1 = std::min(width - 1, x1 + 1);
    y1 = std::min(height - 1, y1 + 1);
    return Rect(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0 + 1),
                static_cast<float>(y1 - y0 + 1));
}

// Beyond this many runs a row on average the runs are dropped: such a texture is never cut into
// opaque frames, and its runs would cost more memory than its frames could save time.
constexpr size_t kMaxRunsPerRow = 16;

}  // namespace

void Texture2D::notePixels(const unsigned char* rgba, int width, int height) {
    _rowRuns.clear();
    _runs.clear();
    _opaque = allOpaque(rgba, width, height, static_cast<size_t>(width) * 4);
    // RGBA4444 keeps only the high nibbles, so a texel can only turn empty there: the box stays a
    // safe bound.
    // An opaque picture fills its box: no second pass over its pixels.
    _contentBox = _opaque ? Rect(0, 0, static_cast<float>(width), static_cast<float>(height))
                          : contentBox(rgba, width, height);
    if (_opaque || !rgba || width > 65535) return;
    _rowRuns.reserve(static_cast<size_t>(height) + 1);
    _rowRuns.push_back(0);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = rgba + static_cast<size_t>(y) * width * 4;
        int x = 0;
        while (x < width) {
            while (x < width && row[x * 4 + 3] != 255) ++x;
            const int start = x;
            while (x < width && row[x * 4 + 3] == 255) ++x;
            if (x > start) {
                _runs.push_back(static_cast<uint16_t>(start));
                _runs.push_back(static_cast<uint16_t>(x));
            }
        }
        if (_runs.size() / 2 > kMaxRunsPerRow * static_cast<size_t>(height)) {
            _rowRuns.clear();
            _runs.clear();
            _rowRuns.shrink_to_fit();
            _runs.shrink_to_fit();
            return;
        }
        _rowRuns.push_back(static_cast<uint32_t>(_runs.size()));
    }
}

bool Texture2D::isOpaqueIn(const Rect& texels) const {
    const int x0 = static_cast<int>(std::floor(texels.origin.x));
    const int y0 = static_cast<int>(std::floor(texels.origin.y));
    const int x1 = static_cast<int>(std::ceil(texels.origin.x + texels.size.width));
    const int y1 = static_cast<int>(std::ceil(texels.origin.y + texels.size.height));
    if (x0 < 0 || y0 < 0 || x1 > _pixelsWide || y1 > _pixelsHigh || x0 >= x1 || y0 >= y1) return false;
    if (_opaque) return true;
    if (_drawnInto || _rowRuns.size() != static_cast<size_t>(_pixelsHigh) + 1) return false;
    for (int y = y0; y < y1; ++y) {
        const uint16_t* first = _runs.data() + _rowRuns[y];
        const uint16_t* last = _runs.data() + _rowRuns[y + 1];
        // The run holding x0 is the last one starting at or before it.
        size_t lo = 0, hi = static_cast<size_t>(last - first) / 2;
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (first[mid * 2] <= x0)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo == 0 || first[(lo - 1) * 2 + 1] < x1) return false;
    }
    return true;
}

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
    _premultiplied = image->hasPremultipliedAlpha();
    return true;
}

bool Texture2D::initWithData(const void* data, PixelFormat format, int pixelsWide, int pixelsHigh,
                             const Size& contentSize) {
    if (pixelsWide <= 0 || pixelsHigh <= 0) {
        log("Texture2D: cannot make a %d x %d texture", pixelsWide, pixelsHigh);
        return false;
    }
    if (_name) {
        GLState::deleteTexture(_name);
        _name = 0;
    }
    if (!upload(static_cast<const unsigned char*>(data), format, pixelsWide, pixelsHigh)) return false;
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _contentSize = contentSize;
    _format = format;
    notePixels(static_cast<const unsigned char*>(data), pixelsWide, pixelsHigh);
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
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _antialias ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, _antialias ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (format == PixelFormat::RGBA4444) {
        std::vector<uint16_t> packed;
        if (rgba) {
            packed.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
            for (size_t i = 0; i < packed.size(); ++i) {
                const unsigned char* p = rgba + i * 4;
                packed[i] = static_cast<uint16_t>(((p[0] >> 4) << 12) | ((p[1] >> 4) << 8) |
                                                  ((p[2] >> 4) << 4) | (p[3] >> 4));
            }
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4,
                     rgba ? packed.data() : nullptr);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        log("Texture2D: upload of %d x %d failed (GL error 0x%x)", width, height, error);
        GLState::deleteTexture(_name);
        _name = 0;
        return false;
    }
    return true;
}

void Texture2D::setTexParameters(unsigned minFilter, unsigned magFilter, unsigned wrapS, unsigned wrapT) {
    if (!_name) return;
    GLState::bindTexture2D(_name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrapT));
}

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
    _antialias = true;
    notePixels(image->getData(), image->getWidth(), image->getHeight());
    if (_drawnInto) setDrawnInto();
}

void Texture2D::setDrawnInto() {
    _drawnInto = true;
    _opaque = false;
    _rowRuns.clear();
    _runs.clear();
    _contentBox = Rect(0, 0, static_cast<float>(_pixelsWide), static_cast<float>(_pixelsHigh));
}

void Texture2D::updateSubImage(int x, int y, int width, int height, const void* rgba) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLState::bindTexture2DN(0, _name);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    _contentBox = Rect(0, 0, static_cast<float>(_pixelsWide), static_cast<float>(_pixelsHigh));
    // Written-over pixels are not read back: frames of this texture are no longer known opaque.
    _rowRuns.clear();
    _runs.clear();
    if (_opaque)
        _opaque =
            allOpaque(static_cast<const unsigned char*>(rgba), width, height, static_cast<size_t>(width) * 4);
    GLState::bindTexture2DN(0, 0);
}

}  // namespace engine
