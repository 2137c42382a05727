// Decode and upload time of one large picture: a 2048 x 2048 RGBA PNG, made here with a pattern
// that compresses like real art (smooth gradients with hard edges), decoded through the engine's
// Image and uploaded as a Texture2D on the headless host.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/files/Data.h"
#include "engine/files/FileUtils.h"
#include "engine/textures/Image.h"
#include "engine/textures/Texture2D.h"
#include "host/HeadlessHost.h"

namespace {

constexpr int kSide = 2048;

// The static locals run init() once, on the first call, and later calls reuse its result. A failed
// init is reported on stderr and the host is still returned, so the caller goes on to its loop.
engine::HeadlessHost& host() {
    static engine::HeadlessHost h;
    static bool ok = h.init();
    if (!ok) std::fprintf(stderr, "no headless GL: upload figures are meaningless\n");
    return h;
}

// The empty path marks the picture as not made yet: the first call builds and saves it, later ones
// only return its name. The name is set before saving, so a failed write is not tried again.
const std::string& pngPath() {
    static std::string path;
    if (path.empty()) {
        std::vector<unsigned char> px(static_cast<size_t>(kSide) * kSide * 4);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                unsigned char* p = &px[(static_cast<size_t>(y) * kSide + x) * 4];
                // Squares of 256 pixels alternate: at x = 300, y = 0 the sum is 1, so the pixel is
                // outside.
                bool inside = ((x / 256) + (y / 256)) % 2 == 0;
                p[0] = static_cast<unsigned char>(x / 8);
                p[1] = static_cast<unsigned char>(y / 8);
                p[2] = inside ? 200 : 40;
                // The largest sum, 2047 + 2047 = 4094, gives 255 after the division, so the ramp
                // fits a byte without wrapping.
                p[3] = static_cast<unsigned char>(inside ? 255 : (x + y) / 16);
            }
        engine::Image image;
        image.initWithRawData(px.data(), px.size(), kSide, kSide);
        path = "/tmp/mirel_bench_" + std::to_string(getpid()) + ".png";
        if (!image.saveToFile(path, false)) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    }
    return path;
}

void BM_DecodePng2048(benchmark::State& state) {
    // Read before the loop, so making the file and reading it stay out of the decode time.
    engine::Data data = engine::FileUtils::getInstance()->getDataFromFile(pngPath());
    for (auto _ : state) {
        engine::Image image;
        benchmark::DoNotOptimize(image.initWithImageData(data.getBytes(), data.getSize()));
    }
    state.counters["file_MB"] = static_cast<double>(data.getSize()) / 1e6;
}
BENCHMARK(BM_DecodePng2048)->Unit(benchmark::kMillisecond);

void BM_Upload2048(benchmark::State& state) {
    host();
    engine::Image image;
    // Decoded once, ahead of the loop, which then times texture creation, upload and release.
    image.initWithImageFile(pngPath());
    for (auto _ : state) {
        auto* texture = new engine::Texture2D();
        benchmark::DoNotOptimize(texture->initWithImage(&image));
        texture->release();
    }
}
BENCHMARK(BM_Upload2048)->Unit(benchmark::kMillisecond);

void BM_DecodeAndUploadFile2048(benchmark::State& state) {
    host();
    for (auto _ : state) {
        engine::Image image;
        image.initWithImageFile(pngPath());
        auto* texture = new engine::Texture2D();
        benchmark::DoNotOptimize(texture->initWithImage(&image));
        texture->release();
    }
}
BENCHMARK(BM_DecodeAndUploadFile2048)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The file has to outlast every benchmark, hence a main of its own that removes it after the
    // run.
    std::remove(pngPath().c_str());
    return 0;
}
