// Cost of drawing a busy screen on the headless host: 2,000 sprites from 4 sheets and 100 labels on
// the 1363 x 768 design area, stepped through the director's whole frame (input, scheduler, actions,
// visit, the renderer's queue, the pool).
//
//   render_scene_bench [--frames F] [--sprites N] [--labels N] [--interleaved] [--quiet]
//
// Printed per frame: the engine thread's CPU time (GL calls included; llvmpipe's own rasterising
// threads are not), the wall time with the frame finished by glFinish, and the renderer's draw
// calls (batches) and vertices. Sprites are added sheet by sheet unless --interleaved, where each
// sprite's sheet differs from the one before, the worst case for batching.

#include <GLES2/gl2.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/label/Label.h"
#include "engine/node/Scene.h"
#include "engine/renderer/Renderer.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/textures/Image.h"
#include "engine/textures/Texture2D.h"
#include "support/Driver.h"

using namespace engine;

namespace {

constexpr int kSheets = 4;
constexpr int kSheetSize = 256;
constexpr int kFrameSize = 64;  // 16 frames a sheet

double seconds(clockid_t clock) {
    timespec ts;
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// A sheet of 4 x 4 frames, each a disc of its own shade on a clear ground.
Texture2D* makeSheet(int sheet) {
    std::vector<uint8_t> px(static_cast<size_t>(kSheetSize) * kSheetSize * 4, 0);
    for (int y = 0; y < kSheetSize; ++y)
        for (int x = 0; x < kSheetSize; ++x) {
            const int fx = x % kFrameSize - kFrameSize / 2, fy = y % kFrameSize - kFrameSize / 2;
            if (fx * fx + fy * fy > (kFrameSize / 2 - 2) * (kFrameSize / 2 - 2)) continue;
            const int frame = (y / kFrameSize) * 4 + x / kFrameSize;
            uint8_t* p = &px[(static_cast<size_t>(y) * kSheetSize + x) * 4];
            p[0] = static_cast<uint8_t>(60 + 45 * sheet);
            p[1] = static_cast<uint8_t>(40 + 12 * frame);
            p[2] = static_cast<uint8_t>(220 - 40 * sheet);
            p[3] = 255;
        }
    Image image;
    image.initWithRawData(px.data(), px.size(), kSheetSize, kSheetSize, 8, true);
    auto* texture = new Texture2D();
    texture->initWithImage(&image);
    texture->autorelease();
    return texture;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 300, spriteCount = 2000, labelCount = 100;
    bool interleaved = false, quiet = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
            frames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--sprites") && i + 1 < argc)
            spriteCount = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--labels") && i + 1 < argc)
            labelCount = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--interleaved"))
            interleaved = true;
        else if (!std::strcmp(argv[i], "--quiet"))
            quiet = true;
        else {
            std::fprintf(stderr,
                         "usage: %s [--frames F] [--sprites N] [--labels N] [--interleaved] [--quiet]\n",
                         argv[0]);
            return 2;
        }
    }
    if (frames <= 0 || spriteCount < 0 || labelCount < 0) return 2;

    testsupport::Driver driver;
    if (!driver.ready()) {
        std::fprintf(stderr, "render_scene_bench: no headless GL\n");
        return 1;
    }
    Scene* scene = Scene::create();
    std::vector<std::vector<SpriteFrame*>> sheets(kSheets);
    for (int s = 0; s < kSheets; ++s) {
        Texture2D* texture = makeSheet(s);
        for (int f = 0; f < 16; ++f)
            sheets[static_cast<size_t>(s)].push_back(SpriteFrame::createWithTexture(
                texture, Rect(static_cast<float>(f % 4 * kFrameSize), static_cast<float>(f / 4 * kFrameSize),
                              kFrameSize, kFrameSize)));
    }
    Random& random = Random::shared();
    for (int i = 0; i < spriteCount; ++i) {
        const int sheet = interleaved ? i % kSheets : i * kSheets / std::max(spriteCount, 1);
        Sprite* sprite = Sprite::createWithSpriteFrame(
            sheets[static_cast<size_t>(sheet)][static_cast<size_t>(random.nextInt(16))]);
        sprite->setPosition(random.uniform01() * 1363.f, random.uniform01() * 768.f);
        sprite->setScale(0.4f + random.uniform01() * 0.6f);
        sprite->setRotation(random.uniform01() * 360.f);
        scene->addChild(sprite);
    }
    for (int i = 0; i < labelCount; ++i) {
        Label* label = Label::createWithSystemFont(
            i % 5 ? "Stars " + std::to_string(i * 37) : "维姆西 " + std::to_string(i), "DejaVu Sans", 20);
        if (!label) continue;
        label->setPosition(20.f + static_cast<float>(i % 10) * 132.f,
                           30.f + static_cast<float>(i / 10) * 72.f);
        scene->addChild(label);
    }
    driver.run(scene);
    driver.step(10);  // atlases filled, children sorted, caches warm

    Renderer* renderer = Director::getInstance()->getRenderer();
    double cpu = 0.0, wall = 0.0, fastest = 1e9;
    size_t batches = 0, vertices = 0;
    for (int i = 0; i < frames; ++i) {
        const double c0 = seconds(CLOCK_THREAD_CPUTIME_ID), w0 = seconds(CLOCK_MONOTONIC);
        driver.step(1);
        const double c1 = seconds(CLOCK_THREAD_CPUTIME_ID);
        glFinish();
        const double w1 = seconds(CLOCK_MONOTONIC);
        cpu += c1 - c0;
        wall += w1 - w0;
        if (c1 - c0 < fastest) fastest = c1 - c0;
        batches += renderer->getDrawnBatches();
        vertices += renderer->getDrawnVertices();
    }
    if (quiet) return 0;

    const double per = 1e3 / frames;
    std::printf("render scene bench: %d sprites from %d sheets (%s), %d labels, %d frames at 1363 x 768\n",
                spriteCount, kSheets, interleaved ? "interleaved" : "sheet by sheet", labelCount, frames);
    std::printf("  engine thread CPU  %8.3f ms/frame (fastest %.3f ms)\n", cpu * per, fastest * 1e3);
    std::printf("  wall, GL finished  %8.3f ms/frame\n", wall * per);
    std::printf("  draw calls         %8.1f per frame\n", static_cast<double>(batches) / frames);
    std::printf("  vertices           %8.0f per frame\n", static_cast<double>(vertices) / frames);
    return 0;
}
