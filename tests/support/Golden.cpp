/*
 * Compares pictures with golden PNG files, or writes those files when the environment asks for it.
 * matchesGolden checks the size first and then each pixel, and a failed comparison saves the
 * actual picture for a person to look at. savePng and loadPng carry Pixels to and from the
 * engine's Image.
 */
#include "support/Golden.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/textures/Image.h"

namespace testsupport {

bool savePng(const Pixels& pixels, const std::string& path) {
    if (pixels.width <= 0 || pixels.height <= 0) return false;
    engine::Image image;
    if (!image.initWithRawData(pixels.rgba.data(), pixels.rgba.size(), pixels.width, pixels.height))
        return false;
    return image.saveToFile(path, false);
}

bool saveScreenshot(const std::string& path) {
    return savePng(readScreen(), path);
}

Pixels loadPng(const std::string& path) {
    Pixels px;
    engine::Image image;
    // The switch belongs to the Image class, not to this image, so it is turned on again before
    // the result is looked at. An early return in between would leave later image loads without
    // premultiplying.
    engine::Image::setPremultiplyAlphaOff();
    bool ok = image.initWithImageFile(path);
    engine::Image::setPremultiplyAlphaOn();
    // A width of 0 is how matchesGolden recognises a golden it could not load.
    if (!ok) return px;
    px.width = image.getWidth();
    px.height = image.getHeight();
    px.rgba.assign(image.getData(), image.getData() + image.getDataLen());
    return px;
}

::testing::AssertionResult matchesGolden(const Pixels& actual, const std::string& goldenPath, int tolerance) {
    if (tolerance < 1) tolerance = 1;
    const char* update = std::getenv("MIREL_UPDATE_GOLDENS");
    // Only the exact text "1" updates; any other value compares as usual. This comes before the
    // golden is read, so a golden that does not exist yet can be created.
    if (update && std::strcmp(update, "1") == 0) {
        if (savePng(actual, goldenPath)) return ::testing::AssertionSuccess() << "golden written";
        return ::testing::AssertionFailure() << "cannot write golden " << goldenPath;
    }
    std::string actualPath = goldenPath;
    size_t dot = actualPath.rfind(".png");
    // "menu.png" becomes "menu.actual.png", and a path without ".png" simply gets the ending
    // added.
    actualPath = (dot == std::string::npos ? actualPath : actualPath.substr(0, dot)) + ".actual.png";
    Pixels golden = loadPng(goldenPath);
    if (golden.width == 0) {
        savePng(actual, actualPath);
        return ::testing::AssertionFailure()
               << "no golden " << goldenPath << "; actual written to " << actualPath;
    }
    // Pixels::at answers with a default colour outside the picture, so unequal sizes have to be
    // caught before the pixel loop.
    if (golden.width != actual.width || golden.height != actual.height) {
        savePng(actual, actualPath);
        return ::testing::AssertionFailure()
               << "size " << actual.width << "x" << actual.height << ", golden " << golden.width << "x"
               << golden.height << "; actual in " << actualPath;
    }
    size_t bad = 0;
    int firstX = -1, firstY = -1;
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x)
            if (!near(actual.at(x, y), golden.at(x, y), tolerance)) {
                // The count is raised after the test, so only the first differing pixel is kept,
                // in row order from the top.
                if (bad++ == 0) firstX = x, firstY = y;
            }
    if (bad == 0) {
        // Removes the picture left by an earlier failing run, which would otherwise look like a
        // current mismatch.
        std::remove(actualPath.c_str());
        return ::testing::AssertionSuccess();
    }
    savePng(actual, actualPath);
    return ::testing::AssertionFailure()
           << bad << " pixels differ by more than " << tolerance << ", first at (" << firstX << ", " << firstY
           << "): " << describe(actual.at(firstX, firstY)) << " vs golden "
           << describe(golden.at(firstX, firstY)) << "; actual in " << actualPath;
}

std::string freshTempDir(const std::string& name) {
    // The process id keeps test programs running at the same time apart. Asking twice for one name
    // in the same process empties the same folder again.
    std::string dir = ::testing::TempDir() + "mirel_" + name + "_" + std::to_string(getpid());
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    return dir + "/";
}

}  // namespace testsupport
