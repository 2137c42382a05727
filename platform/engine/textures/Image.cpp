/*
 * Decodes PNG, JPEG and TIFF bytes into one buffer of 8-bit RGBA rows, top row first, and encodes
 * that buffer back to PNG or JPEG. The first bytes of the data choose the decoder; each decoder
 * checks the size against the same budget before it allocates pixels, and fills the fields only
 * once decoding has succeeded, so a failure leaves the Image empty. The codec libraries work
 * through the small callbacks and structs below, which read from memory and turn library errors
 * into one log line. A process-wide switch, held by one thread at a time, lets that thread decode
 * PNG files without multiplying alpha in.
 */
#include "engine/textures/Image.h"

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <strings.h>
#include <algorithm>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/base/Log.h"
#include "engine/files/Data.h"
#include "engine/files/FileUtils.h"

namespace engine {

// Set means decoders multiply alpha in. It is cleared and set again only by a thread that has the
// mutex below.
std::atomic<bool> Image::s_premultiplyAlpha{true};
// Recursive, so that one thread can nest Off/On pairs and can still try the lock in
// decodeStraightHere while it holds the switch.
std::recursive_mutex Image::s_premultiplyAlphaMutex;

namespace {

// Holds of the straight-alpha switch and the thread that has them; written only with the mutex held.
int g_straightHolds = 0;
std::thread::id g_straightOwner;

// Multiplies colour by alpha in place, rounding to nearest: colour 200 at alpha 200 gives (40000 +
// 127) / 255 = 157, where plain division would give 156. Alpha 255 would leave the colour as it
// is, so those pixels are skipped; alpha 0 gives black.
void premultiply(unsigned char* p, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i, p += 4) {
        unsigned a = p[3];
        if (a == 255) continue;
        p[0] = static_cast<unsigned char>((p[0] * a + 127) / 255);
        p[1] = static_cast<unsigned char>((p[1] * a + 127) / 255);
        p[2] = static_cast<unsigned char>((p[2] * a + 127) / 255);
    }
}

// True when the calling thread holds the switch, so this decode keeps straight alpha.
bool decodeStraightHere() {
    // With the flag set no hold is in effect, so the usual decode returns here without touching
    // the mutex.
    if (Image::s_premultiplyAlpha.load(std::memory_order_acquire)) return false;
    if (!Image::s_premultiplyAlphaMutex.try_lock()) return false;  // another thread holds it
    // With the mutex ours, a clear flag can only be our own hold (a holder keeps the mutex until
    // it sets the flag again).
    bool straight = !Image::s_premultiplyAlpha.load(std::memory_order_acquire);
    // Gives back only the level taken by the try above; a hold from setPremultiplyAlphaOff stays
    // in place.
    Image::s_premultiplyAlphaMutex.unlock();
    return straight;
}

// ---- PNG ----------------------------------------------------------------------------------------
// libpng reports errors by longjmp; everything that must survive the jump lives in this struct.

struct PngRead {
    // The caller's bytes, read in place and not freed here. The offset never passes size, which
    // pngReadData relies on.
    const unsigned char* data;
    size_t size;
    size_t offset;
    unsigned char* pixels;
    png_bytep* rows;
    char error[200];
};

// Keeps the message for the log line and jumps to the setjmp in decodePNG. It must not return,
// because libpng does not expect its error handler to come back.
void pngError(png_structp png, png_const_charp message) {
    auto* r = static_cast<PngRead*>(png_get_error_ptr(png));
    std::snprintf(r->error, sizeof r->error, "%s", message ? message : "error");
    png_longjmp(png, 1);
}

void pngIgnoreWarning(png_structp, png_const_charp) {}

// Feeds libpng from memory. The test subtracts instead of adding, so a huge count cannot wrap:
// with size 100 and offset 96, a request for 8 finds 4 left and ends the decode through pngError.
void pngReadData(png_structp png, png_bytep out, png_size_t count) {
    auto* r = static_cast<PngRead*>(png_get_io_ptr(png));
    if (r->size - r->offset < count) png_error(png, "file is truncated");
    std::memcpy(out, r->data + r->offset, count);
    r->offset += count;
}

struct PngWrite {
    unsigned char* data;
    size_t size;
    size_t capacity;
    bool failed;
    char error[200];
};

// Appends to a buffer that doubles from 4096 until the new bytes fit: 4090 bytes held and 10 more
// need 4100, so the capacity becomes 8192.
void pngWriteData(png_structp png, png_bytep in, png_size_t count) {
    auto* w = static_cast<PngWrite*>(png_get_io_ptr(png));
    if (w->size + count > w->capacity) {
        size_t cap = w->capacity ? w->capacity : 4096;
        while (cap < w->size + count) cap *= 2;
        // The old pointer stays in w->data until realloc has succeeded, so on failure the handler
        // in saveToFile still has the old block to free.
        auto* grown = static_cast<unsigned char*>(std::realloc(w->data, cap));
        if (!grown) png_error(png, "out of memory");
        w->data = grown;
        w->capacity = cap;
    }
    std::memcpy(w->data + w->size, in, count);
    w->size += count;
}

// Nothing is buffered beyond memory, but libpng needs a function here: given null it would install
// its own, which treats the io pointer as a FILE.
void pngFlush(png_structp) {}

// The writing counterpart of pngError; the jump lands in the PNG branch of saveToFile.
void pngWriteError(png_structp png, png_const_charp message) {
    auto* w = static_cast<PngWrite*>(png_get_error_ptr(png));
    std::snprintf(w->error, sizeof w->error, "%s", message ? message : "error");
    w->failed = true;
    png_longjmp(png, 1);
}

// ---- JPEG ---------------------------------------------------------------------------------------

struct JpegError {
    // Must stay the first member: libjpeg only knows a pointer to this part, and the callbacks
    // cast it back to JpegError.
    jpeg_error_mgr pub;
    jmp_buf jump;
    bool truncated;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default handler, which would end the process. The text is formatted before
// the jump, because the landing code destroys cinfo and then logs the message.
void jpegErrorExit(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

// libjpeg passes a negative level for warnings and zero or more for trace messages. The two
// warnings tested here end the decode; the others are dropped and decoding goes on.
void jpegEmitMessage(j_common_ptr cinfo, int level) {
    // Warnings only; a file cut short, or a scan that stops before the picture is full, means the
    // picture is not all there, and decoding the rest would only fill it with grey.
    if (level < 0 && (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER)) {
        auto* e = reinterpret_cast<JpegError*>(cinfo->err);
        e->truncated = true;
        std::snprintf(e->message, sizeof e->message, "JPEG data ends early");
        std::longjmp(e->jump, 1);
    }
}

// Keeps libjpeg from printing to stderr; messages reach the log through JpegError instead.
void jpegSilent(j_common_ptr) {}

struct JpegRead {
    unsigned char* pixels;
};

// Progressive files keep every coefficient of the picture while decoding; a picture within the
// pixel budget needs well under this.
constexpr long kJpegMemoryLimit = 256L << 20;

// ---- TIFF ---------------------------------------------------------------------------------------

struct TiffSource {
    const unsigned char* data;
    toff_t size;
    toff_t offset;
    char error[200];
};

// Gives what is left when fewer bytes remain than asked for: size 100, offset 90 and count 20 give
// 10, and the next call gives 0. The offset test must come first, since tiffSeek can leave the
// offset past the end and the unsigned subtraction would then wrap.
tmsize_t tiffRead(thandle_t handle, void* out, tmsize_t count) {
    auto* s = static_cast<TiffSource*>(handle);
    if (count <= 0 || s->offset >= s->size) return 0;
    toff_t n = std::min<toff_t>(static_cast<toff_t>(count), s->size - s->offset);
    std::memcpy(out, s->data + s->offset, static_cast<size_t>(n));
    s->offset += n;
    return static_cast<tmsize_t>(n);
}

// The file is opened for reading only, so writing is refused by reporting zero bytes written.
tmsize_t tiffWrite(thandle_t, void*, tmsize_t) {
    return 0;
}

toff_t tiffSeek(thandle_t handle, toff_t offset, int whence) {
    auto* s = static_cast<TiffSource*>(handle);
    toff_t base = whence == SEEK_CUR ? s->offset : whence == SEEK_END ? s->size : 0;
    // Offsets past the end are allowed (reads there give nothing); only wrapping is refused.
    if (offset > ~static_cast<toff_t>(0) - base) return static_cast<toff_t>(-1);
    s->offset = base + offset;
    return s->offset;
}

// Nothing to release: the bytes belong to the caller of decodeTIFF and the TiffSource lives on its
// stack.
int tiffClose(thandle_t) {
    return 0;
}

toff_t tiffSize(thandle_t handle) {
    return static_cast<TiffSource*>(handle)->size;
}

// Zero tells libtiff that no mapping is available, so it goes through tiffRead.
int tiffMap(thandle_t, void**, toff_t*) {
    return 0;
}

void tiffUnmap(thandle_t, void*, toff_t) {}

int tiffError(TIFF*, void* user, const char* module, const char* format, va_list args) {
    auto* s = static_cast<TiffSource*>(user);
    // Only the first error is kept, since later ones often just follow from it.
    if (s->error[0] == '\0') {
        char text[160];
        std::vsnprintf(text, sizeof text, format, args);
        std::snprintf(s->error, sizeof s->error, "%s%s%s", module ? module : "", module ? ": " : "", text);
    }
    // Non-zero marks the message as handled, so libtiff does not pass it on to its global handler,
    // which would print it.
    return 1;
}

int tiffWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// Compares the end of the path without regard to case, so "shot.PNG" matches ".png".
bool hasExtension(const std::string& path, const char* ext) {
    size_t n = std::strlen(ext);
    return path.size() >= n && strcasecmp(path.c_str() + path.size() - n, ext) == 0;
}

}  // namespace

Image::~Image() {
    reset();
}

void Image::reset() {
    // free, not delete: every buffer that reaches _data comes from malloc or calloc, and a new way
    // of filling it must keep to that. _source is left alone here, because initWithImageFile sets
    // it just before a call that resets.
    std::free(_data);
    _data = nullptr;
    _dataLen = 0;
    _width = _height = 0;
    _premultiplied = _hasAlpha = false;
    _fileType = Format::UNKNOWN;
}

// Waits until no other thread holds the switch, then keeps the mutex locked on return. Each call
// needs its own setPremultiplyAlphaOn on the same thread; until the last of them, another thread
// calling this blocks.
void Image::setPremultiplyAlphaOff() {
    s_premultiplyAlphaMutex.lock();
    ++g_straightHolds;
    g_straightOwner = std::this_thread::get_id();
    s_premultiplyAlpha.store(false, std::memory_order_release);
}

void Image::setPremultiplyAlphaOn() {
    // Unlocking a mutex this thread does not hold is undefined; an unpaired On is refused.
    if (!s_premultiplyAlphaMutex.try_lock()) {
        log("Image: setPremultiplyAlphaOn without setPremultiplyAlphaOff on this thread");
        return;
    }
    // The try also succeeds when nobody holds the switch, so the mutex alone proves nothing; the
    // count and the owner tell a real hold from an unpaired call.
    bool ours = g_straightHolds > 0 && g_straightOwner == std::this_thread::get_id();
    if (!ours) {
        s_premultiplyAlphaMutex.unlock();
        log("Image: setPremultiplyAlphaOn without setPremultiplyAlphaOff on this thread");
        return;
    }
    // Only the outermost On restores the flag: after two Offs the first On leaves the count at 1
    // and alpha still straight, the second brings it to 0. The flag is set before the mutex is
    // released, which decodeStraightHere depends on.
    if (--g_straightHolds == 0) {
        g_straightOwner = std::thread::id();
        s_premultiplyAlpha.store(true, std::memory_order_release);
    }
    s_premultiplyAlphaMutex.unlock();  // the try above
    s_premultiplyAlphaMutex.unlock();  // the hold taken by the matching Off
}

// An unreadable file returns before anything is reset, so the picture held earlier stays; a file
// that is read but cannot be decoded leaves the Image empty. The path is stored first so that the
// decoders' log lines can name it.
bool Image::initWithImageFile(const std::string& path) {
    Data data = FileUtils::getInstance()->getDataFromFile(path);
    if (data.isNull()) return false;  // the file layer has said why
    _source = path;
    return initWithImageData(data.getBytes(), data.getSize());
}

bool Image::initWithImageData(const unsigned char* data, size_t length) {
    reset();
    if (_source.empty()) _source = "image data";
    // Four bytes are the least the JPEG and TIFF signature tests below look at; the PNG test
    // checks for its eight itself.
    if (!data || length < 4) {
        log("Image: cannot decode %s: no data", _source.c_str());
        return false;
    }
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (length >= 8 && std::memcmp(data, kPng, 8) == 0) return decodePNG(data, length);
    if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return decodeJPEG(data, length);
    // Both TIFF byte orders: "II" stores the number 42 low byte first, "MM" high byte first.
    if ((data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0) ||
        (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42))
        return decodeTIFF(data, length);
    log("Image: cannot decode %s: not a PNG, JPEG or TIFF file", _source.c_str());
    return false;
}

// Takes long long so that the unsigned sizes read from file headers arrive without turning
// negative. The sides are tested before the product, so the multiplication only sees values
// already within kMaxSide.
bool Image::isSizeAllowed(long long width, long long height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

// Copies the pixels, so the caller keeps its own buffer. Null data gives a picture of zero bytes,
// that is, fully transparent black, and length is then ignored. Bytes beyond the need are ignored
// too: 2 x 3 takes the first 24.
bool Image::initWithRawData(const unsigned char* data, size_t length, int width, int height,
                            int bitsPerComponent, bool premultiplied) {
    reset();
    if (!isSizeAllowed(width, height) || bitsPerComponent != 8) {
        log("Image: raw data of %d x %d at %d bits is not an RGBA8888 picture", width, height,
            bitsPerComponent);
        return false;
    }
    size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (data && length < bytes) {
        log("Image: raw data holds %zu bytes, %d x %d RGBA needs %zu", length, width, height, bytes);
        return false;
    }
    _data = static_cast<unsigned char*>(data ? std::malloc(bytes) : std::calloc(bytes, 1));
    if (!_data) return false;
    if (data) std::memcpy(_data, data, bytes);
    _dataLen = bytes;
    _width = width;
    _height = height;
    _hasAlpha = true;
    _premultiplied = premultiplied;
    _fileType = Format::RAW;
    return true;
}

bool Image::decodePNG(const unsigned char* data, size_t length) {
    PngRead r{data, length, 0, nullptr, nullptr, {0}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, pngError, pngIgnoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        if (png) png_destroy_read_struct(&png, nullptr, nullptr);
        log("Image: cannot decode %s: out of memory", _source.c_str());
        return false;
    }
    png_uint_32 width = 0, height = 0;
    bool alpha = false;
    // Errors raised from here on, by libpng or by the checks below, land in this block. The rows
    // and pixels pointers start as null, so freeing them is harmless when the failure came before
    // their allocation.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::free(r.rows);
        std::free(r.pixels);
        log("Image: cannot decode %s: %s", _source.c_str(), r.error);
        return false;
    }
    png_set_read_fn(png, &r, pngReadData);
    // libpng's own limit only has to stay out of the way of the budget check below.
    png_set_user_limits(png, 1u << 20, 1u << 20);
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    if (!isSizeAllowed(width, height)) {
        // Writes the message itself and jumps directly, because png_error takes only a fixed
        // string and the log should show the size.
        std::snprintf(r.error, sizeof r.error, "%u x %u is too large", static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
        png_longjmp(png, 1);
    }
    int depth = png_get_bit_depth(png, info);
    int type = png_get_color_type(png, info);
    bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Transparency can come from an alpha channel or from a tRNS chunk, which names transparent
    // colours or gives palette entries an alpha.
    alpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || transparency;
    // These requests bring every colour type to 8-bit RGBA. A 2-bit grey picture without tRNS, for
    // example, is widened to 8 bits, spread to three channels and given a filler byte of 255,
    // making 4 bytes per pixel.
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (transparency) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Must be asked for before png_read_update_info; png_read_image then runs all the passes of an
    // interlaced file over the same rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    size_t rowBytes = png_get_rowbytes(png, info);
    // The row buffer is laid out from this number and the rest of the class counts on 4 bytes per
    // pixel, so another layout ends the decode before memory is taken.
    if (rowBytes != static_cast<size_t>(width) * 4) png_error(png, "unexpected row layout");
    r.pixels = static_cast<unsigned char*>(std::malloc(rowBytes * height));
    r.rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!r.pixels || !r.rows) png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < height; ++y) r.rows[y] = r.pixels + rowBytes * y;
    png_read_image(png, r.rows);
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(r.rows);

    // From here the Image owns the pixels, and reset frees them.
    _data = r.pixels;
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    _dataLen = rowBytes * height;
    _fileType = Format::PNG;
    _hasAlpha = alpha;
    if (alpha) {
        if (!decodeStraightHere())
            premultiply(_data, static_cast<size_t>(_width) * static_cast<size_t>(_height));
        _premultiplied = true;
    } else {
        _premultiplied = false;
    }
    return true;
}

bool Image::decodeJPEG(const unsigned char* data, size_t length) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    std::memset(&err, 0, sizeof err);
    JpegRead r{nullptr};
    // jpeg_std_error fills in every handler, so the replacements have to come after it.
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jpegErrorExit;
    err.pub.emit_message = jpegEmitMessage;
    err.pub.output_message = jpegSilent;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(r.pixels);
        log("Image: cannot decode %s: %s", _source.c_str(), err.message);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // libjpeg reads the caller's bytes in place, so they must stay valid until the decode is
    // finished.
    jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(length));
    // cinfo.mem exists only once jpeg_create_decompress has run, and the limit has to be there
    // before decoding allocates its large buffers.
    cinfo.mem->max_memory_to_use = kJpegMemoryLimit;
    jpeg_read_header(&cinfo, TRUE);
    if (!isSizeAllowed(cinfo.image_width, cinfo.image_height)) {
        std::snprintf(err.message, sizeof err.message, "%u x %u is too large", cinfo.image_width,
                      cinfo.image_height);
        std::longjmp(err.jump, 1);
    }
    // Has to follow jpeg_read_header, which sets a default output format, and precede
    // jpeg_start_decompress. This libjpeg-turbo format writes 4 bytes per pixel with the last one
    // 255, so the result is opaque.
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    size_t rowBytes = static_cast<size_t>(cinfo.output_width) * 4;
    r.pixels = static_cast<unsigned char*>(std::malloc(rowBytes * cinfo.output_height));
    if (!r.pixels) {
        std::snprintf(err.message, sizeof err.message, "out of memory");
        std::longjmp(err.jump, 1);
    }
    // jpeg_read_scanlines advances output_scanline, which both ends the loop and picks the next
    // row's place in the buffer.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = r.pixels + rowBytes * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    int width = static_cast<int>(cinfo.output_width), height = static_cast<int>(cinfo.output_height);
    jpeg_destroy_decompress(&cinfo);
    if (err.truncated) {
        std::free(r.pixels);
        log("Image: cannot decode %s: JPEG data ends early", _source.c_str());
        return false;
    }
    _data = r.pixels;
    _width = width;
    _height = height;
    _dataLen = rowBytes * static_cast<size_t>(height);
    _fileType = Format::JPG;
    _hasAlpha = false;
    _premultiplied = false;
    return true;
}

bool Image::decodeTIFF(const unsigned char* data, size_t length) {
    TiffSource source{data, static_cast<toff_t>(length), 0, {0}};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) {
        log("Image: cannot decode %s: out of memory", _source.c_str());
        return false;
    }
    // The handlers belong to this one open and get this call's source, so decodes on several
    // threads do not mix their messages.
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffWarning, &source);
    // No single allocation inside libtiff may exceed the bytes of the largest picture allowed,
    // whatever sizes a file claims.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kMaxPixels * 4));
    // "m": the bytes are read through the procedures, never mapped.
    TIFF* tiff = TIFFClientOpenExt(_source.c_str(), "rm", &source, tiffRead, tiffWrite, tiffSeek, tiffClose,
                                   tiffSize, tiffMap, tiffUnmap, options);
    TIFFOpenOptionsFree(options);
    if (!tiff) {
        log("Image: cannot decode %s: %s", _source.c_str(),
            source.error[0] ? source.error : "not a TIFF file");
        return false;
    }
    uint32_t width = 0, height = 0;
    uint16_t extraCount = 0;
    uint16_t* extraTypes = nullptr;
    // A missing tag leaves the zero set above, which isSizeAllowed then refuses.
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    const bool alpha =
        TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) == 1 && extraCount > 0;
    if (!isSizeAllowed(width, height)) {
        TIFFClose(tiff);
        log("Image: cannot decode %s: %u x %u is too large", _source.c_str(), width, height);
        return false;
    }
    const size_t pixels = static_cast<size_t>(width) * height;
    auto* raster = static_cast<uint32_t*>(std::malloc(pixels * 4));
    // TIFFRGBAImageOK requires a buffer of 1024 characters for its reason.
    char why[1024] = {0};
    // Evaluated left to right: no read without a raster, and none for a layout libtiff cannot turn
    // into RGBA. The orientation asks for the top row first, as the other decoders deliver it.
    bool ok = raster && TIFFRGBAImageOK(tiff, why) == 1 &&
              TIFFReadRGBAImageOriented(tiff, width, height, raster, ORIENTATION_TOPLEFT, 0) == 1;
    TIFFClose(tiff);
    if (!ok) {
        std::free(raster);
        log("Image: cannot decode %s: %s", _source.c_str(),
            !raster           ? "out of memory"
            : why[0]          ? why
            : source.error[0] ? source.error
                              : "TIFF data is damaged");
        return false;
    }
    // Each pixel is one word with red in its lowest byte, alpha in its highest.
    _data = reinterpret_cast<unsigned char*>(raster);
    // Works in place, since each word is copied to p before its four bytes are overwritten. The
    // word 0x80302010 becomes the bytes 10, 20, 30, 80 in hex, whichever byte order the machine
    // uses.
    for (size_t i = 0; i < pixels; ++i) {
        const uint32_t p = raster[i];
        _data[i * 4 + 0] = static_cast<unsigned char>(TIFFGetR(p));
        _data[i * 4 + 1] = static_cast<unsigned char>(TIFFGetG(p));
        _data[i * 4 + 2] = static_cast<unsigned char>(TIFFGetB(p));
        _data[i * 4 + 3] = static_cast<unsigned char>(TIFFGetA(p));
    }
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    _dataLen = pixels * 4;
    _fileType = Format::TIFF;
    _hasAlpha = alpha;
    // libtiff hands out alpha already multiplied in, whichever way the file stored it.
    _premultiplied = alpha;
    return true;
}

// Encodes the whole picture in memory before writing, so a failed encode never touches the file at
// path. The extension picks the format; toRGB matters only for PNG, as JPEG drops alpha in either
// case.
bool Image::saveToFile(const std::string& path, bool toRGB) const {
    if (!_data || _width <= 0 || _height <= 0) {
        log("Image: nothing to save to %s", path.c_str());
        return false;
    }
    Data out;
    if (hasExtension(path, ".png")) {
        PngWrite w{nullptr, 0, 0, false, {0}};
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w, pngWriteError, pngIgnoreWarning);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        if (!info) {
            if (png) png_destroy_write_struct(&png, nullptr);
            return false;
        }
        // Volatile because it is assigned after setjmp and read after a jump; without it the value
        // seen by the handler would be indeterminate.
        unsigned char* volatile rgb = nullptr;
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            std::free(w.data);
            std::free(rgb);
            log("Image: cannot save %s: %s", path.c_str(), w.error);
            return false;
        }
        png_set_write_fn(png, &w, pngWriteData, pngFlush);
        png_set_IHDR(png, info, static_cast<png_uint_32>(_width), static_cast<png_uint_32>(_height), 8,
                     toRGB ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        if (toRGB) {
            rgb = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(_width) * 3));
            if (!rgb) png_error(png, "out of memory");
        }
        for (int y = 0; y < _height; ++y) {
            unsigned char* row = _data + static_cast<size_t>(y) * static_cast<size_t>(_width) * 4;
            if (toRGB) {
                // Copies the first three bytes of each pixel and skips alpha, reusing one row
                // buffer for the whole picture.
                for (int x = 0; x < _width; ++x) std::memcpy(rgb + x * 3, row + x * 4, 3);
                png_write_row(png, rgb);
            } else {
                png_write_row(png, row);
            }
        }
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        std::free(rgb);
        out.fastSet(w.data, w.size);
    } else if (hasExtension(path, ".jpg") || hasExtension(path, ".jpeg")) {
        jpeg_compress_struct cinfo;
        JpegError err;
        std::memset(&err, 0, sizeof err);
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = jpegErrorExit;
        err.pub.output_message = jpegSilent;
        if (setjmp(err.jump)) {
            jpeg_destroy_compress(&cinfo);
            std::free(buffer);
            log("Image: cannot save %s: %s", path.c_str(), err.message);
            return false;
        }
        jpeg_create_compress(&cinfo);
        // libjpeg allocates and grows this buffer; the pointer and size are final only after
        // jpeg_finish_compress, so they are read after it.
        jpeg_mem_dest(&cinfo, &buffer, &size);
        cinfo.image_width = static_cast<JDIMENSION>(_width);
        cinfo.image_height = static_cast<JDIMENSION>(_height);
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_EXT_RGBA;  // alpha is dropped: JPEG has none
        // Needs in_color_space to be set already, as it derives the file's colour space from it.
        // Quality comes afterwards, because the defaults would overwrite it.
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, 90, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            JSAMPROW row = _data + static_cast<size_t>(cinfo.next_scanline) * static_cast<size_t>(_width) * 4;
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        out.fastSet(buffer, size);
    } else {
        log("Image: cannot save %s: only .png and .jpg are written", path.c_str());
        return false;
    }
    return FileUtils::getInstance()->writeDataToFile(out, path);
}

}  // namespace engine
