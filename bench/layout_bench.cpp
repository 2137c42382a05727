// Opening the largest demo layout (game/json/demo_2x.json of the built pack, read through the
// game's deciphering file layer) on the headless host, against RapidJSON parsing the same bytes:
//   - RapidJSON's own document parse of the bytes, and the item tree (Json_create) of them; the
//     goal is the item tree within 1.3x of the raw parse;
//   - opening cold: the texture, sprite-frame and skeleton-data caches emptied before each open;
//   - opening preloaded: the caches emptied, then filled by the game's preloader (its workers and
//     the engine thread's frames, untimed) before each open;
//   - opening again: the caches as an earlier open of the same layout left them;
//   - building from the parsed document alone (the caches filled).
//
//   layout_bench [--runs N] [--pack DIR]
//
// Each figure is the median of N runs (and the fastest), in microseconds of wall time.

#include <rapidjson/document.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/ResourceKeySetting.h"
#include "core/TQDecryptFileUtils.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/events/CustomEventListener.h"
#include "engine/events/EventDispatcher.h"
#include "engine/files/FileUtils.h"
#include "engine/json/Json.h"
#include "engine/node/Scene.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "engine/textures/TextureCache.h"
#include "framework/layout/RZLayerJson2x.h"
#include "framework/layout/RZLayerJsonPreload.h"
#include "framework/skeleton/RZSkeletonDataCache.h"
#include "support/Headless.h"

namespace {

const char* const kLayout = "game/json/demo_2x.json";

double now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) * 1e-3;
}

struct Figure {
    double median = 0.0;
    double fastest = 0.0;
};

Figure measure(int runs, const std::function<void()>& before, const std::function<void()>& body) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        before();
        const double start = now();
        body();
        times.push_back(now() - start);
        engine::AutoreleasePool::getInstance()->clear();
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front()};
}

void emptyCaches() {
    engine::Director::getInstance()->getTextureCache()->removeAllTextures();
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    RZSkeletonDataCache::getInstance()->removeAllSkeletonData();
}

std::string packNextToThisProgram() {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "pack";
    exe[n] = '\0';
    std::string dir(exe);
    dir = dir.substr(0, dir.rfind('/'));
    return dir + "/../pack";
}

void print(const char* what, const Figure& f) {
    std::printf("%-48s median %9.1f us   fastest %9.1f us\n", what, f.median, f.fastest);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 30;
    std::string pack = packNextToThisProgram();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--runs")) {
            runs = std::atoi(argv[i + 1]);
        } else if (!std::strcmp(argv[i], "--pack")) {
            pack = argv[i + 1];
        }
    }
    if (runs <= 0) {
        std::fprintf(stderr, "usage: %s [--runs N] [--pack DIR]\n", argv[0]);
        return 2;
    }
    if (!testsupport::host()) {
        std::fprintf(stderr, "layout_bench: no headless GL\n");
        return 1;
    }
    if (!TQDecryptFileUtils::getInstance()->setDecryptEnabled(true,
                                                              ResourceKeySetting::defaultKey().c_str())) {
        std::fprintf(stderr, "layout_bench: no deciphering file layer\n");
        return 1;
    }
    engine::FileUtils::getInstance()->addSearchPath(pack + "/", true);
    const std::string bytes = RZLayerJson::readJsonFileData(kLayout);
    if (bytes.empty()) {
        std::fprintf(stderr, "layout_bench: %s not found under %s (build the pack first)\n", kLayout,
                     pack.c_str());
        return 1;
    }
    std::printf("%s: %zu bytes, %d runs\n", kLayout, bytes.size(), runs);

    const auto nothing = [] {};
    const Figure raw = measure(runs, nothing, [&] {
        rapidjson::Document document;
        document.Parse(bytes.data(), bytes.size());
        if (document.HasParseError()) std::abort();
    });
    const Figure tree = measure(runs, nothing, [&] {
        Json* root = Json_createWithLength(bytes.data(), static_cast<int>(bytes.size()));
        if (!root) std::abort();
        Json_dispose(root);
    });
    print("RapidJSON document parse", raw);
    print("item tree (Json_create)", tree);
    std::printf("%-48s %.2fx (goal: at most 1.30x)\n", "item tree / RapidJSON, medians",
                tree.median / raw.median);

    const auto open = [] {
        if (!RZLayerJson::create(kLayout)) std::abort();
    };
    print("open cold (caches emptied)", measure(runs, emptyCaches, open));

    // The preloader needs running frames: its results and the texture loads come back through
    // the scheduler. Nested layouts are preloads of their own, so the caches are full once every
    // start notification has its complete one.
    engine::Director* director = engine::Director::getInstance();
    testsupport::useDirectorFrames();
    director->runWithScene(engine::Scene::create());
    int started = 0, completed = 0;
    engine::EventDispatcher* events = director->getEventDispatcher();
    engine::EventListener* onStart = events->addCustomEventListener(RZLayerJsonPreload::START_NOTIFICATION,
                                                                    [&](engine::EventCustom*) { ++started; });
    engine::EventListener* onComplete = events->addCustomEventListener(
        RZLayerJsonPreload::COMPLETE_NOTIFICATION, [&](engine::EventCustom*) { ++completed; });
    testsupport::stepFrames(1);
    const auto preloadFirst = [&] {
        emptyCaches();
        started = completed = 0;
        RZLayerJsonPreload::getInstance()->asyncPreload(kLayout, nullptr, nullptr);
        for (int frame = 0; started == 0 || started != completed; ++frame) {
            if (frame == 10000) {
                std::fprintf(stderr, "layout_bench: the preloader did not finish\n");
                std::abort();
            }
            testsupport::stepFrames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    };
    print("open preloaded (caches filled by the preloader)", measure(runs, preloadFirst, open));
    events->removeEventListener(onStart);
    events->removeEventListener(onComplete);
    RZLayerJsonPreload::shutdown();

    open();  // fills the caches
    engine::AutoreleasePool::getInstance()->clear();
    print("open again (caches left by an earlier open)", measure(runs, nothing, open));
    Json* document = Json_createWithLength(bytes.data(), static_cast<int>(bytes.size()));
    print("build from the parsed document", measure(runs, nothing, [&] {
              RZLayerJson2x* layer = RZLayerJson2x::createEmpty();
              if (!layer->initFromJson(document, kLayout)) std::abort();
          }));
    Json_dispose(document);

    TQDecryptFileUtils::getInstance()->setDecryptEnabled(false, nullptr);
    engine::Director::getInstance()->resetForTests();
    return 0;
}
