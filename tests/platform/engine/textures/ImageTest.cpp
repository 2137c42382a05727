/*
 * Checks how Image turns encoded bytes, files and raw pixels into a buffer of four bytes per pixel
 * with the top row first, and how it writes such a buffer back to disk. PNG inputs come from the
 * libpng fixtures, while the JPEG input is made by Image itself and read back as bytes.
 * Table-driven tests run each case on a new Image and compare corner or block-centre pixels,
 * allowing a margin for JPEG loss. Where log lines are examined, capture is switched on before the
 * call and the records are taken before it goes off. The last test coordinates two threads with
 * atomic flags to show that the premultiply switch belongs to the thread that set it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "PngFixtures.h"
#include "engine/base/Log.h"
#include "engine/textures/Image.h"
#include "support/Golden.h"

using namespace engine;

namespace {

// Channels are held as int although the image stores bytes, so expected values print as numbers
// and differences can be taken without wrapping.
struct Pixel {
    int r, g, b, a;
};

// Pixels are packed without row padding, so pixel (1, 1) of a 2 x 2 image starts at byte (1 * 2 +
// 1) * 4 = 12. Nothing is range-checked: the image must hold data and x and y must lie inside it.
Pixel pixelOf(const Image& image, int x, int y) {
    const unsigned char* p = image.getData() + (static_cast<size_t>(y) * image.getWidth() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

::testing::AssertionResult pixelNear(const Pixel& got, const Pixel& want, int tolerance) {
    // Subtracts the smaller value from the larger, so the margin works the same in both directions
    // and applies to each channel separately.
    auto d = [](int a, int b) { return a > b ? a - b : b - a; };
    if (d(got.r, want.r) <= tolerance && d(got.g, want.g) <= tolerance && d(got.b, want.b) <= tolerance &&
        d(got.a, want.a) <= tolerance)
        return ::testing::AssertionSuccess();
    // The failure text carries both colours, because the calling EXPECT_TRUE would otherwise
    // report only that the comparison was false.
    return ::testing::AssertionFailure()
           << "(" << got.r << ", " << got.g << ", " << got.b << ", " << got.a << ") vs (" << want.r << ", "
           << want.g << ", " << want.b << ", " << want.a << ")";
}

// Builds a one-colour 8 x 8 picture, saves it through Image and returns the file's bytes. If the
// file cannot be read the result is empty, which the emptiness check in the decoding loop reports
// by case name.
std::vector<uint8_t> jpegOf(uint8_t r, uint8_t g, uint8_t b) {
    std::string dir = testsupport::freshTempDir("jpeg_fixture");
    std::vector<uint8_t> px;
    for (int i = 0; i < 64; ++i) px.insert(px.end(), {r, g, b, 255});
    Image image;
    image.initWithRawData(px.data(), px.size(), 8, 8);
    image.saveToFile(dir + "f.jpg");
    std::ifstream f(dir + "f.jpg", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

TEST(Image, DecodesEveryFormatToRGBATopRowFirst) {
    using namespace pngfixtures;
    // With alpha 128 the first pixel premultiplies to 200 * 128 / 255 = 100, 100 * 128 / 255 = 50
    // and 50 * 128 / 255 = 25. If the rows came out upside down, the fully transparent pixel would
    // be first instead.
    std::vector<uint8_t> rgba = {200, 100, 50,  128, 10,  20,  30,  255,   // top row
                                 0,   0,   255, 0,   255, 255, 255, 255};  // bottom row
    std::vector<uint8_t> rgb = {1, 2, 3, 250, 251, 252};
    // Grey 100 at alpha 51 becomes 100 * 51 / 255 = 20, repeated in red, green and blue.
    std::vector<uint8_t> greyAlpha = {100, 51, 255, 255};
    // Index 0 picks the red entry, which the one-element transparency list makes fully
    // transparent, so it premultiplies to all zeros. Index 1 has no transparency entry and stays
    // opaque blue.
    std::vector<uint8_t> indices = {0, 1};
    std::vector<uint8_t> grey = {7, 200};
    std::vector<uint8_t> fullPng = solidRGBA(16, 16, 9, 9, 9, 255);
    std::vector<uint8_t> truncatedPng(fullPng.begin(),
                                      fullPng.begin() + static_cast<long>(fullPng.size() / 2));
    std::vector<uint8_t> corruptPng = fullPng;
    // A PNG closes with a 12-byte end chunk, and the 4 bytes before it are the checksum of the
    // last data chunk, so 20 bytes from the end is still data. XOR with a nonzero value is certain
    // to change the byte.
    corruptPng[corruptPng.size() - 20] ^= 0x5A;  // inside the image data: its checksum no longer holds
    std::vector<uint8_t> jpeg = jpegOf(10, 200, 30);
    std::vector<uint8_t> truncatedJpeg(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2));

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
        int w, h;
        // The expected colours at the top left and the bottom right, after any premultiplication.
        Pixel first, last;
        bool premultiplied, alpha;
        // Zero for PNG, which is lossless; only the JPEG case needs a margin.
        int tolerance;
    };
    // In the refused cases the size, colours and flags are placeholders, since the loop moves on
    // before comparing them.
    const Case cases[] = {
        {"RGBA PNG premultiplied",
         encode(2, 2, PNG_COLOR_TYPE_RGBA, rgba),
         true,
         2,
         2,
         {100, 50, 25, 128},
         {255, 255, 255, 255},
         true,
         true,
         0},
        {"RGB PNG gets opaque alpha",
         encode(2, 1, PNG_COLOR_TYPE_RGB, rgb),
         true,
         2,
         1,
         {1, 2, 3, 255},
         {250, 251, 252, 255},
         false,
         false,
         0},
        {"grey + alpha counts as RGBA",
         encode(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, greyAlpha),
         true,
         2,
         1,
         {20, 20, 20, 51},
         {255, 255, 255, 255},
         true,
         true,
         0},
        {"palette with transparency",
         encode(2, 1, PNG_COLOR_TYPE_PALETTE, indices, {{255, 0, 0}, {0, 0, 255}}, {0}),
         true,
         2,
         1,
         {0, 0, 0, 0},
         {0, 0, 255, 255},
         true,
         true,
         0},
        {"grey without alpha",
         encode(1, 2, PNG_COLOR_TYPE_GRAY, grey),
         true,
         1,
         2,
         {7, 7, 7, 255},
         {200, 200, 200, 255},
         false,
         false,
         0},
        {"JPEG", jpeg, true, 8, 8, {10, 200, 30, 255}, {10, 200, 30, 255}, false, false, 4},
        {"truncated PNG", truncatedPng, false, 0, 0, {}, {}, false, false, 0},
        {"corrupt PNG", corruptPng, false, 0, 0, {}, {}, false, false, 0},
        {"truncated JPEG", truncatedJpeg, false, 0, 0, {}, {}, false, false, 0},
        {"neither PNG nor JPEG", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, false, 0, 0, {}, {}, false, false, 0},
        {"PNG signature only",
         std::vector<uint8_t>(fullPng.begin(), fullPng.begin() + 8),
         false,
         0,
         0,
         {},
         {},
         false,
         false,
         0},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.what;
        LogSink::setCapture(true);
        Image image;
        bool ok = image.initWithImageData(c.bytes.data(), c.bytes.size());
        std::vector<LogRecord> logged = LogSink::takeRecords();
        LogSink::setCapture(false);
        // This has to be fatal: if a good file failed to decode, the pixel checks below would read
        // from an image without data.
        ASSERT_EQ(ok, c.ok) << c.what;
        if (!c.ok) {
            EXPECT_EQ(logged.size(), 1u) << c.what;  // one clear line, nothing else
            EXPECT_EQ(image.getData(), nullptr) << c.what;
            continue;
        }
        // A successful decode must not log anything, not even a warning.
        EXPECT_TRUE(logged.empty()) << c.what;
        EXPECT_EQ(image.getWidth(), c.w) << c.what;
        EXPECT_EQ(image.getHeight(), c.h) << c.what;
        EXPECT_EQ(image.getDataLen(), static_cast<size_t>(c.w * c.h * 4)) << c.what;
        EXPECT_TRUE(pixelNear(pixelOf(image, 0, 0), c.first, c.tolerance)) << c.what;
        // The far corner depends on both width and height, so a wrong row length or a missing last
        // row shows up here.
        EXPECT_TRUE(pixelNear(pixelOf(image, c.w - 1, c.h - 1), c.last, c.tolerance)) << c.what;
        EXPECT_EQ(image.hasPremultipliedAlpha(), c.premultiplied) << c.what;
        EXPECT_EQ(image.hasAlpha(), c.alpha) << c.what;
    }
}

TEST(Image, ReadsFilesThroughTheFileLayerAndReportsMissingOnes) {
    std::string dir = testsupport::freshTempDir("image_file");
    ASSERT_TRUE(pngfixtures::write(dir + "a.png", pngfixtures::solidRGBA(3, 5, 1, 2, 3, 255)));
    Image image;
    EXPECT_TRUE(image.initWithImageFile(dir + "a.png"));
    EXPECT_EQ(image.getFileType(), Image::Format::PNG);
    EXPECT_EQ(image.getWidth(), 3);
    // Width and height differ on purpose, so swapping them could not pass.
    EXPECT_EQ(image.getHeight(), 5);
    // Only the missing file is read while capture is on, so the single record counted below
    // belongs to it.
    LogSink::setCapture(true);
    Image missing;
    EXPECT_FALSE(missing.initWithImageFile(dir + "absent.png"));
    EXPECT_EQ(LogSink::takeRecords().size(), 1u);
    LogSink::setCapture(false);
}

TEST(Image, SavesPngAndJpegThatReadBack) {
    std::string dir = testsupport::freshTempDir("image_save");
    // Four 8 x 8 blocks, big enough for JPEG to keep each block's colour at its centre.
    const uint8_t blocks[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {40, 80, 120, 255}};
    std::vector<uint8_t> px;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Picks the quadrant: at x = 12, y = 4 the index is 0 * 2 + 1 = 1, the
            // half-transparent green, and at (12, 12) it is 3.
            const uint8_t* b = blocks[(y / 8) * 2 + x / 8];
            px.insert(px.end(), b, b + 4);
        }
    Image image;
    ASSERT_TRUE(image.initWithRawData(px.data(), px.size(), 16, 16));

    struct Case {
        const char* file;
        // Asks for the alpha channel to be dropped, which turns the green block's 128 into 255 in
        // a PNG. JPEG has no alpha channel, so there the result is 255 either way.
        bool toRGB;
        bool ok;
        Pixel second;  // the half-transparent green, as read back with straight alpha
        int tolerance;
    };
    // The mixed-case name shows that the extension is matched without regard to case, and the last
    // row that an unsupported extension makes the save fail.
    const Case cases[] = {
        {"rgba.png", false, true, {0, 255, 0, 128}, 0},
        {"rgb.PNG", true, true, {0, 255, 0, 255}, 0},
        {"photo.jpg", false, true, {0, 255, 0, 255}, 8},
        {"photo.jpeg", true, true, {0, 255, 0, 255}, 8},
        {"picture.bmp", false, false, {}, 0},
    };
    for (const Case& c : cases) {
        LogSink::setCapture(true);
        bool saved = image.saveToFile(dir + c.file, c.toRGB);
        LogSink::setCapture(false);
        ASSERT_EQ(saved, c.ok) << c.file;
        if (!c.ok) continue;
        Image back;
        // With premultiplying on, the green block would read back as (0, 128, 0, 128) and hide
        // whether the file kept its straight colour. The matching On call must follow, because the
        // calls count as nested pairs.
        Image::setPremultiplyAlphaOff();
        ASSERT_TRUE(back.initWithImageFile(dir + c.file)) << c.file;
        Image::setPremultiplyAlphaOn();
        EXPECT_EQ(back.getWidth(), 16);
        // Each sample sits in the middle of its 8 x 8 block, away from the edges where JPEG may
        // blend neighbouring colours.
        EXPECT_TRUE(pixelNear(pixelOf(back, 12, 4), c.second, c.tolerance)) << c.file;
        EXPECT_TRUE(pixelNear(pixelOf(back, 12, 12), {40, 80, 120, 255}, c.tolerance)) << c.file;
        EXPECT_TRUE(pixelNear(pixelOf(back, 4, 4), {255, 0, 0, 255}, c.tolerance)) << c.file;
    }
}

TEST(Image, RawDataIsCheckedAndCopied) {
    // Sixteen bytes are exactly one 2 x 2 picture at four bytes per pixel.
    std::vector<uint8_t> px(16, 7);
    struct Case {
        const char* what;
        const uint8_t* data;
        size_t length;
        int w, h;
        bool ok;
    };
    // The short buffer has 15 of the 16 bytes needed. A null pointer is accepted with length 0,
    // and the 3 x 3 picture then gets 36 zero bytes. The absurd size would take 40,000,000,000
    // bytes, more than a 32-bit count can hold.
    const Case cases[] = {
        {"exact", px.data(), px.size(), 2, 2, true},
        {"short buffer", px.data(), px.size() - 1, 2, 2, false},
        {"null gives a cleared picture", nullptr, 0, 3, 3, true},
        {"zero width", px.data(), px.size(), 0, 2, false},
        {"absurd size", nullptr, 0, 100000, 100000, false},
    };
    for (const Case& c : cases) {
        LogSink::setCapture(true);
        Image image;
        EXPECT_EQ(image.initWithRawData(c.data, c.length, c.w, c.h), c.ok) << c.what;
        LogSink::setCapture(false);
        if (c.ok) {
            ASSERT_EQ(image.getDataLen(), static_cast<size_t>(c.w * c.h * 4)) << c.what;
            EXPECT_EQ(image.getData()[0], c.data ? 7 : 0) << c.what;
            // A different address shows that the image has its own copy; in the null case the same
            // check shows that a buffer was allocated.
            EXPECT_NE(image.getData(), c.data) << c.what;
        }
    }
}

// The straight-alpha switch is per thread: the holder decodes straight alpha while another thread
// decodes premultiplied at the same time, without waiting for the holder.
TEST(ImageThreads, PremultiplySwitchHoldsOnlyForItsOwnThread) {
    std::vector<uint8_t> png = pngfixtures::solidRGBA(4, 4, 200, 100, 50, 128);
    // Returns the first red byte, which tells the modes apart: 200 when straight, 200 * 128 / 255
    // = 100 when premultiplied. Both threads may call it together because each call has its own
    // Image and only reads the shared bytes.
    auto decodeFirstRed = [&png] {
        Image image;
        EXPECT_TRUE(image.initWithImageData(png.data(), png.size()));
        EXPECT_TRUE(image.hasPremultipliedAlpha());  // marked so even when kept straight
        return static_cast<int>(image.getData()[0]);
    };
    EXPECT_EQ(decodeFirstRed(), 100);

    // The flags force the order: holder switches off, other thread decodes, holder resumes. The
    // results start at -1, which no colour byte can equal, so a decode that never ran would show.
    std::atomic<bool> holding{false}, otherDone{false}, release{false};
    std::atomic<int> holderRed{-1}, holderNestedRed{-1}, holderAfterRed{-1}, otherRed{-1};
    std::thread holder([&] {
        Image::setPremultiplyAlphaOff();
        Image::setPremultiplyAlphaOff();  // nested pair
        // Set only after both Off calls, so the other thread cannot start before the switch is
        // really held.
        holding = true;
        holderRed = decodeFirstRed();
        while (!release) std::this_thread::yield();
        // Closes only the inner pair, so the decode that follows must still give 200.
        Image::setPremultiplyAlphaOn();
        holderNestedRed = decodeFirstRed();  // still inside the outer pair
        Image::setPremultiplyAlphaOn();
        holderAfterRed = decodeFirstRed();
    });
    while (!holding) std::this_thread::yield();
    std::thread other([&] {
        otherRed = decodeFirstRed();
        otherDone = true;
    });
    // The other thread finishes while the holder still holds: it never blocked on the switch.
    while (!otherDone) std::this_thread::yield();
    // The holder spins until this is set, so it must come before the joins or joining the holder
    // would never return.
    release = true;
    other.join();
    holder.join();
    EXPECT_EQ(holderRed, 200);
    EXPECT_EQ(holderNestedRed, 200);
    EXPECT_EQ(holderAfterRed, 100);
    EXPECT_EQ(otherRed, 100);
    // Once every pair is closed, the shared flag has to read true again.
    EXPECT_TRUE(Image::s_premultiplyAlpha.load());

    // An On without its Off is refused with a log line and changes nothing.
    LogSink::setCapture(true);
    // This thread has no open Off, so the call has nothing to close.
    Image::setPremultiplyAlphaOn();
    EXPECT_EQ(LogSink::countContaining("setPremultiplyAlphaOn without"), 1u);
    LogSink::setCapture(false);
    EXPECT_TRUE(Image::s_premultiplyAlpha.load());
    EXPECT_EQ(decodeFirstRed(), 100);
}
