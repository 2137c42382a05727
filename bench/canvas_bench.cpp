// Painting on the headless host: one pen stroke of 100 stamps of a 32 x 32 soft brush into a
// 1024 x 768 canvas (stroke begun, one piece drawn and rendered, stroke ended, GL finished), and
// reading that canvas's pixels back into an image (1024 x 768 RGBA).
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/node/Scene.h"
#include "engine/textures/Image.h"
#include "framework/canvas/RZCanvas.h"
#include "framework/canvas/RZPen.h"
#include "support/Driver.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kStamps = 100;
constexpr int kStep = 10;

// A round brush fading to its edge, as the game's brushes do.
std::string brushPath() {
    static std::string path;
    if (path.empty()) {
        constexpr int side = 32;
        std::vector<unsigned char> px(static_cast<size_t>(side) * side * 4);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const float d = std::hypot(x - side / 2 + 0.5f, y - side / 2 + 0.5f) / (side / 2);
                unsigned char* p = &px[(static_cast<size_t>(y) * side + x) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<unsigned char>(d >= 1.f ? 0 : 255.f * (1.f - d));
            }
        engine::Image image;
        image.initWithRawData(px.data(), px.size(), side, side);
        path = "/tmp/mirel_canvas_bench_" + std::to_string(getpid()) + ".png";
        if (!image.saveToFile(path, false)) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    }
    return path;
}

struct Stage {
    testsupport::Driver driver;
    RZCanvas* canvas = nullptr;

    Stage() {
        if (!driver.ready()) {
            std::fprintf(stderr, "no headless GL: canvas figures are meaningless\n");
            return;
        }
        engine::Scene* scene = engine::Scene::create();
        canvas = RZCanvas::create(kWidth, kHeight);
        RZPen* pen = canvas ? RZPen::create(brushPath().c_str()) : nullptr;
        if (!pen) {
            std::fprintf(stderr, "cannot make the canvas or its pen\n");
            canvas = nullptr;
            return;
        }
        pen->setDrawStep(kStep);
        canvas->setPen(pen);
        canvas->setPosition(0, 0);
        scene->addChild(canvas);
        driver.run(scene);
    }
    ~Stage() { std::remove(brushPath().c_str()); }
};

Stage& stage() {
    static Stage s;
    return s;
}

void stroke(RZCanvas* canvas, float y) {
    const engine::Vec2 from(12.f, y), to(12.f + kStep * (kStamps - 1), y);
    canvas->beginContinuousLine(true);
    canvas->beginDraw();
    canvas->drawLine(from, to);
    canvas->endDraw();
    canvas->endContinuousLine(true);
    glFinish();
}

void BM_PenStroke100Stamps(benchmark::State& state) {
    RZCanvas* canvas = stage().canvas;
    if (!canvas) {
        state.SkipWithError("no canvas");
        return;
    }
    stroke(canvas, 20.f);  // the pen's sprite pool grows once, as in a game's first stroke
    // The pool holds one sprite per stamp of the largest piece: the figure is for the stroke it says.
    const size_t stamps = canvas->getPen()->getPenSprites().size();
    if (stamps != static_cast<size_t>(kStamps)) {
        state.SkipWithError(("the stroke made " + std::to_string(stamps) + " stamps").c_str());
        return;
    }
    int row = 0;
    for (auto _ : state) stroke(canvas, 20.f + static_cast<float>(row++ % 700));
    state.counters["stamps"] = static_cast<double>(stamps);
}
BENCHMARK(BM_PenStroke100Stamps)->Unit(benchmark::kMicrosecond);

void BM_ReadCanvasPixels(benchmark::State& state) {
    RZCanvas* canvas = stage().canvas;
    if (!canvas) {
        state.SkipWithError("no canvas");
        return;
    }
    engine::Image image;
    image.initWithRawData(nullptr, static_cast<size_t>(kWidth) * kHeight * 4, kWidth, kHeight);
    for (auto _ : state) {
        canvas->readCanvasImage(&image);
        benchmark::DoNotOptimize(image.getData()[0]);
    }
    state.counters["MB"] = static_cast<double>(image.getDataLen()) / 1e6;
}
BENCHMARK(BM_ReadCanvasPixels)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
