/*
 * Builds PNG files in memory for the texture tests and can write them to disk. Pixels pass through
 * libpng's writer, whose output callback appends each piece to a byte vector that becomes the
 * return value. An encoding error yields an empty vector, so callers should check for that.
 */
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// Small PNG files of every colour type, written with libpng itself so the decoder is checked
// against the reference encoder rather than against our own.
namespace pngfixtures {

// The write function libpng calls for each piece of output; its io pointer must be the destination
// vector.
inline void appendBytes(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// `pixels` holds rows top first in the layout of `colorType` at 8 bits per channel.
inline std::vector<uint8_t> encode(int width, int height, int colorType, const std::vector<uint8_t>& pixels,
                                   const std::vector<png_color>& palette = {},
                                   const std::vector<uint8_t>& transparency = {}) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so the writer is freed and an empty result
    // returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, nullptr);
    png_set_IHDR(png, info, width, height, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Palette and transparency must be set before png_write_info, which writes their chunks ahead
    // of the pixels.
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!transparency.empty())
        png_set_tRNS(png, info, transparency.data(), static_cast<int>(transparency.size()), nullptr);
    png_write_info(png, info);
    // Palette and grey both use one byte per pixel. A 2-pixel RGB row is therefore 6 bytes, and
    // the buffer must hold height such rows.
    int channels = colorType == PNG_COLOR_TYPE_RGBA         ? 4
                   : colorType == PNG_COLOR_TYPE_RGB        ? 3
                   : colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                            : 1;
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels.data() + static_cast<size_t>(y * width * channels)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

inline std::vector<uint8_t> solidRGBA(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::vector<uint8_t> px;
    for (int i = 0; i < width * height; ++i) px.insert(px.end(), {r, g, b, a});
    return encode(width, height, PNG_COLOR_TYPE_RGBA, px);
}

inline bool write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

}  // namespace pngfixtures
