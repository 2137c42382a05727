#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PngFixtures.h"
#include "TiffFixtures.h"
#include "engine/base/Log.h"
#include "engine/textures/Image.h"
#include "support/Golden.h"

using namespace engine;

namespace {

// A grey picture at one bit per pixel: a few kilobytes of file for millions of pixels.
std::vector<uint8_t> bilevelPng(int width, int height) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, pngfixtures::appendBytes, nullptr);
    png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(static_cast<size_t>((width + 7) / 8), 0xA5);
    for (int y = 0; y < height; ++y) png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// An 8 x 8 JPEG whose frame header then claims `width` x `height`; the scan data stays 8 x 8, so the
// file is short of nearly all its picture, as a hostile or damaged file is.
std::vector<uint8_t> jpegClaiming(int width, int height) {
    std::string dir = testsupport::freshTempDir("jpeg_claim");
    std::vector<uint8_t> px(8 * 8 * 4, 90);
    Image image;
    image.initWithRawData(px.data(), px.size(), 8, 8);
    image.saveToFile(dir + "f.jpg");
    std::vector<uint8_t> bytes = readAll(dir + "f.jpg");
    for (size_t i = 2; i + 9 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
            bytes[i + 5] = static_cast<uint8_t>(height >> 8), bytes[i + 6] = static_cast<uint8_t>(height);
            bytes[i + 7] = static_cast<uint8_t>(width >> 8), bytes[i + 8] = static_cast<uint8_t>(width);
            return bytes;
        }
    }
    return {};
}

std::vector<uint8_t> tiffOf(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba,
                            uint16_t compression = COMPRESSION_NONE) {
    return tifffixtures::encode(width, height, rgba, compression);
}

struct Decoded {
    bool ok;
    std::string log;
};

Decoded decode(const std::vector<uint8_t>& bytes, Image& image) {
    LogSink::setCapture(true);
    LogSink::takeRecords();
    Decoded d{image.initWithImageData(bytes.data(), bytes.size()), ""};
    for (const LogRecord& r : LogSink::takeRecords()) d.log += r.message + "\n";
    LogSink::setCapture(false);
    return d;
}

}  // namespace

// Files of a few hundred bytes to a few kilobytes that declare pictures of hundreds of megabytes are
// refused from their header, with a line saying so, rather than decoded or half decoded first.
TEST(ImageLimits, PicturesBeyondTheBudgetAreRefusedFromTheirHeader) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
    };
    const Case cases[] = {
        {"1-bit PNG, 4100 x 4100", bilevelPng(4100, 4100), false},
        {"1-bit PNG, 9000 x 4", bilevelPng(9000, 4), false},
        {"1-bit PNG, 4096 x 4096 is within", bilevelPng(4096, 4096), true},
        {"JPEG claiming 14352 x 15873", jpegClaiming(14352, 15873), false},
        {"JPEG claiming 16384 x 16384", jpegClaiming(16384, 16384), false},
        {"TIFF of 8200 x 1", tiffOf(8200, 1, std::vector<uint8_t>(8200 * 4, 50)), false},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.what;
        Image image;
        Decoded d = decode(c.bytes, image);
        EXPECT_EQ(d.ok, c.ok) << c.what << ": " << d.log;
        if (c.ok) continue;
        EXPECT_NE(d.log.find("too large"), std::string::npos) << c.what << ": " << d.log;
        EXPECT_EQ(std::count(d.log.begin(), d.log.end(), '\n'), 1) << c.what << ": " << d.log;
        EXPECT_EQ(image.getData(), nullptr) << c.what;
    }
    // Raw pictures (screen read-backs) keep to the same budget.
    Image raw;
    LogSink::setCapture(true);
    EXPECT_FALSE(raw.initWithRawData(nullptr, 0, 4097, 4096));
    EXPECT_TRUE(raw.initWithRawData(nullptr, 0, 8192, 2048));
    LogSink::setCapture(false);
}

// A scan that stops at the end marker before the picture is full, and a file cut off before it.
TEST(ImageLimits, TruncatedJpegIsRefusedAtTheCut) {
    std::vector<uint8_t> shortScan = jpegClaiming(2000, 2000);
    ASSERT_GT(shortScan.size(), 2u);
    std::vector<uint8_t> cutOff(shortScan.begin(), shortScan.end() - 2);
    for (const auto& jpeg : {shortScan, cutOff}) {
        Image image;
        Decoded d = decode(jpeg, image);
        EXPECT_FALSE(d.ok);
        EXPECT_NE(d.log.find("ends early"), std::string::npos) << d.log;
    }
}

TEST(ImageLimits, DecodesTiffWithAlphaMultipliedIn) {
    const std::vector<uint8_t> rgba = {200, 100, 50,  128, 10,  20,  30,  255,  // top row
                                       0,   0,   255, 0,   255, 255, 255, 255};
    for (uint16_t compression : {COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE}) {
        std::vector<uint8_t> bytes = tiffOf(2, 2, rgba, compression);
        Image image;
        Decoded d = decode(bytes, image);
        ASSERT_TRUE(d.ok) << compression << ": " << d.log;
        EXPECT_EQ(image.getFileType(), Image::Format::TIFF);
        ASSERT_EQ(image.getWidth(), 2);
        ASSERT_EQ(image.getHeight(), 2);
        EXPECT_TRUE(image.hasAlpha());
        EXPECT_TRUE(image.hasPremultipliedAlpha());
        const unsigned char* p = image.getData();
        // Top row first, alpha multiplied in (to within rounding).
        EXPECT_NEAR(p[0], 100, 1);
        EXPECT_NEAR(p[1], 50, 1);
        EXPECT_NEAR(p[2], 25, 1);
        EXPECT_EQ(p[3], 128);
        EXPECT_EQ(p[4], 10);
        EXPECT_EQ(p[11], 0);
        EXPECT_EQ(p[12], 255);
    }
    // Cut short, or only a header: refused with the reason.
    std::vector<uint8_t> bytes = tiffOf(2, 2, rgba);
    for (size_t keep : {size_t{8}, bytes.size() / 2}) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(keep));
        Image image;
        Decoded d = decode(cut, image);
        EXPECT_FALSE(d.ok) << keep;
        EXPECT_EQ(std::count(d.log.begin(), d.log.end(), '\n'), 1) << keep << ": " << d.log;
    }
}
