// Cost of drawing a busy screen on the headless host, stepped through the director's whole frame
// (input, scheduler, actions, visit, the renderer's queue, the pool).
//
//   render_scene_bench [--frames F] [--sprites N] [--labels N] [--interleaved] [--quiet]
//   render_scene_bench --moving [--frames F] [--sprites N] [--interleaved] [--sheet] [--quiet]
//   render_scene_bench --moving-sweep [--frames F]
//
// The busy screen: 2,000 sprites from 4 sheets and 100 labels on the 1363 x 768 design area.
// Sprites are added sheet by sheet unless --interleaved, where each sprite's sheet differs from
// the one before, the worst case for batching.
//
// --moving: N sprites from 4 textures of 64 x 64, each moving and turning every frame (one seeded
// random source), no labels; --interleaved alternates the textures in draw order, otherwise they
// are sorted; --sheet takes the same four pictures from one 128 x 128 sheet instead, as the pack's
// sheets give them. --moving-sweep runs that workload at 1,000, 5,000 and 20,000 sprites, sorted,
// interleaved and interleaved from the sheet, and prints one table. The warm-up frames end with
// glFinish, so no frame queued by them lands in the first measured one.
//
// Printed per frame: the drawing (engine) thread's CPU time, GL calls included; the process's CPU
// time, llvmpipe's rasterising threads included; the wall time with the frame finished by
// glFinish; the renderer's draw calls (batches), texture switches and vertices.

#include <GLES2/gl2.h>
#include <time.h>

#include <algorithm>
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

// One of the moving workload's pictures: a 64 x 64 disc of the picture's own colour, written at
// (left, top) into rows `width` pixels wide.
constexpr int kSmall = 64;
void drawSmall(std::vector<uint8_t>& px, int width, int left, int top, int index) {
    for (int y = 0; y < kSmall; ++y)
        for (int x = 0; x < kSmall; ++x) {
            const int dx = x - kSmall / 2, dy = y - kSmall / 2;
            if (dx * dx + dy * dy > (kSmall / 2 - 1) * (kSmall / 2 - 1)) continue;
            uint8_t* p = &px[(static_cast<size_t>(top + y) * width + left + x) * 4];
            p[0] = static_cast<uint8_t>(230 - 50 * index);
            p[1] = static_cast<uint8_t>(60 + 50 * index);
            p[2] = static_cast<uint8_t>(40 + 60 * (index % 2));
            p[3] = 255;
        }
}

Texture2D* textureOf(std::vector<uint8_t>& px, int width, int height) {
    Image image;
    image.initWithRawData(px.data(), px.size(), width, height, 8, true);
    auto* texture = new Texture2D();
    texture->initWithImage(&image);
    texture->autorelease();
    return texture;
}

// The moving workload's pictures as four textures of their own.
Texture2D* makeSmallTexture(int index) {
    std::vector<uint8_t> px(static_cast<size_t>(kSmall) * kSmall * 4, 0);
    drawSmall(px, kSmall, 0, 0, index);
    return textureOf(px, kSmall, kSmall);
}

// The same four pictures in one sheet of 2 x 2.
Texture2D* makeSmallSheet() {
    std::vector<uint8_t> px(static_cast<size_t>(kSmall) * kSmall * 16, 0);
    for (int i = 0; i < kSheets; ++i) drawSmall(px, kSmall * 2, i % 2 * kSmall, i / 2 * kSmall, i);
    return textureOf(px, kSmall * 2, kSmall * 2);
}

struct Figures {
    double threadCpu = 0.0;   // ms per frame
    double fastest = 0.0;     // ms, the quickest frame's thread CPU
    double processCpu = 0.0;  // ms per frame
    double wall = 0.0;        // ms per frame
    double batches = 0.0;     // per frame
    double switches = 0.0;    // per frame
    double vertices = 0.0;    // per frame
};

// Steps `frames` measured frames of the running scene.
Figures measure(testsupport::Driver& driver, int frames) {
    Renderer* renderer = Director::getInstance()->getRenderer();
    double cpu = 0.0, process = 0.0, wall = 0.0, fastest = 1e9;
    size_t batches = 0, switches = 0, vertices = 0;
    for (int i = 0; i < frames; ++i) {
        const double c0 = seconds(CLOCK_THREAD_CPUTIME_ID), p0 = seconds(CLOCK_PROCESS_CPUTIME_ID),
                     w0 = seconds(CLOCK_MONOTONIC);
        driver.step(1);
        const double c1 = seconds(CLOCK_THREAD_CPUTIME_ID);
        glFinish();
        const double w1 = seconds(CLOCK_MONOTONIC), p1 = seconds(CLOCK_PROCESS_CPUTIME_ID);
        cpu += c1 - c0;
        process += p1 - p0;
        wall += w1 - w0;
        if (c1 - c0 < fastest) fastest = c1 - c0;
        batches += renderer->getDrawnBatches();
        switches += renderer->getTextureSwitches();
        vertices += renderer->getDrawnVertices();
    }
    const double per = 1e3 / frames;
    Figures f;
    f.threadCpu = cpu * per;
    f.fastest = fastest * 1e3;
    f.processCpu = process * per;
    f.wall = wall * per;
    f.batches = static_cast<double>(batches) / frames;
    f.switches = static_cast<double>(switches) / frames;
    f.vertices = static_cast<double>(vertices) / frames;
    return f;
}

// The moving workload: every sprite drifts and turns each frame, bouncing off the screen's edges.
class MovingScene {
public:
    MovingScene(int spriteCount, bool interleaved, bool sheet) : _scene(Scene::create()) {
        Texture2D* textures[kSheets];
        SpriteFrame* frames[kSheets] = {};
        Texture2D* whole = sheet ? makeSmallSheet() : nullptr;
        for (int t = 0; t < kSheets; ++t) {
            if (whole)
                frames[t] = SpriteFrame::createWithTexture(
                    whole, Rect(static_cast<float>(t % 2 * kSmall), static_cast<float>(t / 2 * kSmall),
                                kSmall, kSmall));
            else
                textures[t] = makeSmallTexture(t);
        }
        Random& random = Random::shared();
        for (int i = 0; i < spriteCount; ++i) {
            const int t = interleaved ? i % kSheets : i * kSheets / std::max(spriteCount, 1);
            Sprite* sprite =
                whole ? Sprite::createWithSpriteFrame(frames[t]) : Sprite::createWithTexture(textures[t]);
            sprite->setPosition(random.uniform01() * kWidth, random.uniform01() * kHeight);
            sprite->setScale(0.3f + random.uniform01() * 0.5f);
            sprite->setRotation(random.uniform01() * 360.f);
            _scene->addChild(sprite);
            _movers.push_back({sprite, random.uniformMinus1To1() * 3.f, random.uniformMinus1To1() * 3.f,
                               random.uniformMinus1To1() * 4.f});
        }
        _scene->schedule([this](float) { move(); }, "move");
    }
    Scene* scene() const { return _scene; }

private:
    static constexpr float kWidth = 1363.f, kHeight = 768.f;
    struct Mover {
        Sprite* sprite;
        float vx, vy, spin;
    };
    void move() {
        for (Mover& m : _movers) {
            Vec2 p = m.sprite->getPosition();
            p.x += m.vx;
            p.y += m.vy;
            if (p.x < 0.f || p.x > kWidth) m.vx = -m.vx;
            if (p.y < 0.f || p.y > kHeight) m.vy = -m.vy;
            m.sprite->setPosition(p);
            m.sprite->setRotation(m.sprite->getRotation() + m.spin);
        }
    }
    Scene* _scene;
    std::vector<Mover> _movers;
};

Figures runMoving(int spriteCount, bool interleaved, bool sheet, int frames) {
    testsupport::Driver driver;
    if (!driver.ready()) {
        std::fprintf(stderr, "render_scene_bench: no headless GL\n");
        std::exit(1);
    }
    MovingScene moving(spriteCount, interleaved, sheet);
    driver.run(moving.scene());
    driver.step(10);  // caches warm, children sorted
    glFinish();
    return measure(driver, frames);
}

void printFigures(const Figures& f) {
    std::printf("  drawing thread CPU %8.3f ms/frame (fastest %.3f ms)\n", f.threadCpu, f.fastest);
    std::printf("  process CPU        %8.3f ms/frame\n", f.processCpu);
    std::printf("  wall, GL finished  %8.3f ms/frame\n", f.wall);
    std::printf("  draw calls         %8.1f per frame\n", f.batches);
    std::printf("  texture switches   %8.1f per frame\n", f.switches);
    std::printf("  vertices           %8.0f per frame\n", f.vertices);
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 300, spriteCount = 2000, labelCount = 100;
    bool interleaved = false, quiet = false, moving = false, sweep = false, sheet = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
            frames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--sprites") && i + 1 < argc)
            spriteCount = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--labels") && i + 1 < argc)
            labelCount = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--interleaved"))
            interleaved = true;
        else if (!std::strcmp(argv[i], "--sheet"))
            sheet = true;
        else if (!std::strcmp(argv[i], "--moving"))
            moving = true;
        else if (!std::strcmp(argv[i], "--moving-sweep"))
            sweep = true;
        else if (!std::strcmp(argv[i], "--quiet"))
            quiet = true;
        else {
            std::fprintf(stderr,
                         "usage: %s [--frames F] [--sprites N] [--labels N] [--interleaved] [--quiet]\n"
                         "       %s --moving [--frames F] [--sprites N] [--interleaved] [--sheet] [--quiet]\n"
                         "       %s --moving-sweep [--frames F]\n",
                         argv[0], argv[0], argv[0]);
            return 2;
        }
    }
    if (frames <= 0 || spriteCount < 0 || labelCount < 0) return 2;

    if (sweep) {
        std::printf(
            "render scene bench: moving sprites from 4 textures of 64 x 64, %d frames at 1363 x 768\n",
            frames);
        std::printf("  %7s  %-11s  %12s  %12s  %10s  %10s  %10s\n", "sprites", "order", "thread ms",
                    "process ms", "wall ms", "draws", "switches");
        struct Order {
            const char* name;
            bool interleaved, sheet;
        };
        const Order orders[] = {
            {"sorted", false, false}, {"interleaved", true, false}, {"sheet", true, true}};
        for (int n : {1000, 5000, 20000})
            for (const Order& order : orders) {
                const Figures f = runMoving(n, order.interleaved, order.sheet, frames);
                std::printf("  %7d  %-11s  %12.3f  %12.3f  %10.3f  %10.1f  %10.1f\n", n, order.name,
                            f.threadCpu, f.processCpu, f.wall, f.batches, f.switches);
                std::fflush(stdout);
            }
        return 0;
    }
    if (moving) {
        const Figures f = runMoving(spriteCount, interleaved, sheet, frames);
        if (quiet) return 0;
        std::printf(
            "render scene bench: %d moving sprites, 4 pictures of 64 x 64 from %s (%s), %d frames at "
            "1363 x 768\n",
            spriteCount, sheet ? "one sheet" : "4 textures", interleaved ? "interleaved" : "sorted", frames);
        printFigures(f);
        return 0;
    }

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
    glFinish();

    const Figures f = measure(driver, frames);
    if (quiet) return 0;
    std::printf("render scene bench: %d sprites from %d sheets (%s), %d labels, %d frames at 1363 x 768\n",
                spriteCount, kSheets, interleaved ? "interleaved" : "sheet by sheet", labelCount, frames);
    printFigures(f);
    return 0;
}
