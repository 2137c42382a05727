#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>

#include "engine/base/Ref.h"

namespace engine {

// A decoded picture: always RGBA8888, rows top first (the way files store them).
//
// Alpha: PNGs with alpha (RGBA, grey + alpha, palette with transparency) are premultiplied while
// decoding and marked premultiplied; PNGs without alpha and JPEGs get alpha 255 and are marked not
// premultiplied. A thread that holds the straight-alpha switch (setPremultiplyAlphaOff ... On)
// decodes PNGs with alpha as they are stored, still marked premultiplied; other threads decoding
// at the same time premultiply as usual and never wait for the switch.
// TIFFs (what particle editors embed) come out of libtiff with alpha already multiplied in, and are
// marked premultiplied when they have alpha, switch or not.
//
// Decoding is safe on any thread; an image made on a worker leaves it with its one reference.
class Image : public Ref {
public:
    enum class Format { UNKNOWN, PNG, JPG, TIFF, RAW };

    // Pictures are refused, from the size in their header and before any pixel is allocated, when a
    // side is longer than any phone's texture can be or the whole would take more than 64 MB: a few
    // hundred bytes of file can declare a picture of gigabytes.
    static constexpr int kMaxSide = 8192;
    static constexpr long long kMaxPixels = 4096LL * 4096LL;
    // Whether a picture of that size may be decoded.
    static bool isSizeAllowed(long long width, long long height);

    Image() = default;
    ~Image() override;

    // Reads the file through the installed file layer. False, with one log line, when the file is
    // missing, not a PNG, JPEG or TIFF, truncated, corrupt or too large (see kMaxPixels).
    bool initWithImageFile(const std::string& path);
    bool initWithImageData(const unsigned char* data, size_t length);
    // Copies width x height RGBA8888 pixels (rows in whatever order the caller has them, as a
    // read-back does); a null `data` gives a transparent black image of that size.
    bool initWithRawData(const unsigned char* data, size_t length, int width, int height,
                         int bitsPerComponent = 8, bool premultiplied = false);

    unsigned char* getData() const { return _data; }
    size_t getDataLen() const { return _dataLen; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    bool hasPremultipliedAlpha() const { return _premultiplied; }
    bool hasAlpha() const { return _hasAlpha; }
    Format getFileType() const { return _fileType; }
    int getBitPerPixel() const { return 32; }

    // PNG or JPEG by the extension (".png", ".jpg", ".jpeg", any case). `toRGB` drops alpha (JPEG
    // always does); JPEG quality 90. Written whole through the file layer.
    bool saveToFile(const std::string& path, bool toRGB = true) const;

    // The straight-alpha switch. Called in pairs on one thread; pairs may nest.
    static void setPremultiplyAlphaOff();
    static void setPremultiplyAlphaOn();
    // True while no thread holds the switch.
    static std::atomic<bool> s_premultiplyAlpha;
    static std::recursive_mutex s_premultiplyAlphaMutex;

    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

private:
    bool decodePNG(const unsigned char* data, size_t length);
    bool decodeJPEG(const unsigned char* data, size_t length);
    bool decodeTIFF(const unsigned char* data, size_t length);
    void reset();

    unsigned char* _data = nullptr;
    size_t _dataLen = 0;
    int _width = 0;
    int _height = 0;
    bool _premultiplied = false;
    bool _hasAlpha = false;
    Format _fileType = Format::UNKNOWN;
    std::string _source;  // for log lines
};

}  // namespace engine
