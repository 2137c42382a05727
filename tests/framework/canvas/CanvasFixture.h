/*
 * Lets canvas tests draw with real brushes and judge the result by its pixels. The fixture starts
 * the engine, writes the brush images into a temporary directory and runs an empty scene; a test
 * then draws, and readPicture copies the pixels of a render texture or a canvas into a Picture.
 * From there patchCentres turns pixels back into the points that were stamped. Search paths,
 * cached textures and the canvas's render queue mode are shared beyond one test, so TearDown puts
 * them back.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/files/FileUtils.h"
#include "engine/math/Color.h"
#include "engine/math/Vec2.h"
#include "engine/node/Scene.h"
#include "engine/sprites/RenderTexture.h"
#include "engine/textures/Image.h"
#include "engine/textures/TextureCache.h"
#include "framework/canvas/RZCanvas.h"
#include "platform/engine/textures/PngFixtures.h"
#include "support/Driver.h"
#include "support/Golden.h"

// A picture read back from a render texture, bottom row first, as GL holds it: at(x, y) is the
// pixel whose lower-left corner is (x, y) in the render's own points.
struct Picture {
    int width = 0;
    int height = 0;
    // Four bytes a pixel with no padding between rows, which is what at() counts on.
    std::vector<uint8_t> rgba;

    // At width 60, pixel (10, 15) starts at byte (15 * 60 + 10) * 4 = 3640. Nothing checks the
    // range, so callers keep x and y inside the picture.
    engine::Color4B at(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return engine::Color4B(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
    }
    // Only alpha counts: an opaque black pixel is lit, a transparent white one is not.
    bool lit(int x, int y) const { return at(x, y).a != 0; }
    int litCount() const {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) n += lit(x, y) ? 1 : 0;
        return n;
    }
    // Exact to the byte, with no tolerance for rounding.
    bool operator==(const Picture& o) const {
        return width == o.width && height == o.height && rgba == o.rgba;
    }

    // The centre of each separate patch of non-transparent pixels (4-connected), ordered by x then y:
    // one stamp of a small upright brush gives one patch centred where it was stamped.
    std::vector<engine::Vec2> patchCentres() const {
        std::vector<engine::Vec2> centres;
        // Pixels are marked when they are pushed, not when they are popped, so none enters the
        // list twice.
        std::vector<char> seen(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (!lit(x, y) || seen[static_cast<size_t>(y * width + x)]) continue;
                int minX = x, maxX = x, minY = y, maxY = y;
                std::vector<std::pair<int, int>> todo{{x, y}};
                seen[static_cast<size_t>(y * width + x)] = 1;
                while (!todo.empty()) {
                    auto [px, py] = todo.back();
                    todo.pop_back();
                    minX = std::min(minX, px), maxX = std::max(maxX, px);
                    minY = std::min(minY, py), maxY = std::max(maxY, py);
                    // Diagonal neighbours are left out, so two stamps that touch only at a corner
                    // stay two patches.
                    const int next[4][2] = {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}};
                    for (const auto& n : next) {
                        // Has to come before the lookups: x equal to width would otherwise read
                        // the first pixel of the next row.
                        if (n[0] < 0 || n[1] < 0 || n[0] >= width || n[1] >= height) continue;
                        char& s = seen[static_cast<size_t>(n[1] * width + n[0])];
                        if (s || !lit(n[0], n[1])) continue;
                        s = 1;
                        todo.push_back({n[0], n[1]});
                    }
                }
                // The middle of the bounding box. Pixel n covers n to n + 1, hence the 1: a stamp
                // on pixels 29 and 30 gives (29 + 30 + 1) / 2 = 30. Stamps that overlap count as
                // one patch with one centre.
                centres.emplace_back((minX + maxX + 1) / 2.f, (minY + maxY + 1) / 2.f);
            }
        // The scan finds patches row by row from the bottom, so a slightly tilted stroke would
        // otherwise come out of order.
        std::sort(centres.begin(), centres.end(), [](const engine::Vec2& a, const engine::Vec2& b) {
            return a.x != b.x ? a.x < b.x : a.y < b.y;
        });
        return centres;
    }
};

inline Picture readPicture(engine::RenderTexture* render) {
    Picture p;
    // No render gives an empty 0 x 0 picture.
    if (!render) return p;
    p.width = render->getTexture()->getPixelsWide();
    p.height = render->getTexture()->getPixelsHigh();
    auto* image = new engine::Image();
    image->initWithRawData(nullptr, static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4, p.width,
                           p.height);
    render->readImage(image);
    // Copied before the release, because the data belongs to the image.
    p.rgba.assign(image->getData(), image->getData() + image->getDataLen());
    image->release();
    return p;
}

// Takes its size from the canvas and reads through the canvas itself instead of its render
// texture. Unlike the other overload it needs a canvas that is not null.
inline Picture readPicture(RZCanvas* canvas) {
    Picture p;
    p.width = static_cast<int>(canvas->getCanvasSize().width);
    p.height = static_cast<int>(canvas->getCanvasSize().height);
    auto* image = new engine::Image();
    image->initWithRawData(nullptr, static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4, p.width,
                           p.height);
    canvas->readCanvasImage(image);
    p.rgba.assign(image->getData(), image->getData() + image->getDataLen());
    image->release();
    return p;
}

// The headless engine through the driver, with small brush images on the search path:
// "pen/dotN.png" is an opaque white N x N square, "pen/red2.png" an opaque red 2 x 2 one and
// "pen/half2.png" a white 2 x 2 square at alpha 128.
class CanvasFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!driver.ready()) GTEST_SKIP() << "no headless GL";
        // File names are appended directly to dir, so it has to end in a separator.
        dir = testsupport::freshTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        savedPaths = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->addSearchPath(dir, true);
        std::filesystem::create_directories(dir + "pen");
        struct Brush {
            const char* name;
            int side;
            uint8_t r, g, b, a;
        };
        // An even side centred on a whole point covers whole pixels: dot2 at x 30 spans 29 to 31.
        // The tests that count lit pixels depend on this.
        for (const Brush& b :
             {Brush{"pen/dot2.png", 2, 255, 255, 255, 255}, Brush{"pen/dot3.png", 3, 255, 255, 255, 255},
              Brush{"pen/dot6.png", 6, 255, 255, 255, 255}, Brush{"pen/red2.png", 2, 255, 0, 0, 255},
              Brush{"pen/half2.png", 2, 255, 255, 255, 128}})
            ASSERT_TRUE(
                pngfixtures::write(dir + b.name, pngfixtures::solidRGBA(b.side, b.side, b.r, b.g, b.b, b.a)));
        scene = engine::Scene::create();
        driver.run(scene);
    }
    void TearDown() override {
        // Google Test calls TearDown after a skipped SetUp too, and by then savedPaths was never
        // filled.
        if (!driver.ready()) return;
        RZCanvas::setUseRenderQueueMode(true);
        engine::Director::getInstance()->getTextureCache()->removeAllTextures();
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths);
    }

    testsupport::Driver driver;
    engine::Scene* scene = nullptr;
    std::string dir;
    std::vector<std::string> savedPaths;
};
