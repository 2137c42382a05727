// Wall time of one screen preload with the layout preloader's two workers against one: a screen
// layout nesting sixteen layouts of a few thousand nodes each, each with a skeleton of its own
// (a copy of the hero fixture under another name), so parsing dominates. Made in a temporary
// folder; run on the headless host, whose frames are stepped as fast as they go.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/director/Director.h"
#include "engine/events/CustomEventListener.h"
#include "engine/events/EventDispatcher.h"
#include "engine/files/FileUtils.h"
#include "engine/node/Scene.h"
#include "engine/textures/TextureCache.h"
#include "framework/layout/RZLayerJsonPreload.h"
#include "framework/skeleton/RZSkeletonDataCache.h"
#include "host/HeadlessHost.h"

namespace {

constexpr int kNested = 16;
constexpr int kNodesPerLayout = 4000;

engine::HeadlessHost* host() {
    static engine::HeadlessHost h;
    static bool ok = [] {
        if (!h.init()) return false;
        h.attachDirector();
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
        return true;
    }();
    return ok ? &h : nullptr;
}

std::string writeNested(const std::string& dir, int index) {
    const std::string name = "nested" + std::to_string(index);
    std::filesystem::copy_file(std::string(MIREL_FIXTURES_DIR) + "/skeleton/hero.json",
                               dir + name + "_skel.json");
    std::ofstream out(dir + name + ".json");
    out << "{\"Content\":{\"Content\":{\"ObjectData\":{\"ctype\":\"LayerObjectData\",\"Children\":[";
    for (int i = 0; i < kNodesPerLayout; ++i) {
        out << (i ? "," : "") << "{\"ctype\":\"SpriteObjectData\",\"Name\":\"n" << i
            << "\",\"Position\":{\"X\":" << i << ",\"Y\":" << i * 2 << "},\"FileData\":{\"Path\":\"" << dir
            << "pic" << (i % 4) << ".png\"}}";
    }
    out << ",{\"ctype\":\"TQSpineObjectData\",\"JsonFile\":{\"Path\":\"" << dir << name << "_skel.json\"}}";
    out << "]}}}}";
    // The skeleton's atlas sits beside it: its JSON name with the first ".json" made ".atlas".
    std::filesystem::copy_file(std::string(MIREL_FIXTURES_DIR) + "/skeleton/hero.atlas",
                               dir + name + "_skel.atlas");
    return dir + name + ".json";
}

const std::string& screen() {
    static std::string path;
    if (!path.empty()) return path;
    const std::string dir = "/tmp/mirel_preload_bench_" + std::to_string(getpid()) + "/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const char* page : {"hero.png", "hero2.png"}) {
        std::filesystem::copy_file(std::string(MIREL_FIXTURES_DIR) + "/skeleton/" + page, dir + page);
    }
    for (int i = 0; i < 4; ++i) {
        std::filesystem::copy_file(std::string(MIREL_FIXTURES_DIR) + "/preload/a.png",
                                   dir + "pic" + std::to_string(i) + ".png");
    }
    std::ofstream out(dir + "screen.json");
    out << "{\"Content\":{\"Content\":{\"ObjectData\":{\"ctype\":\"LayerObjectData\",\"Children\":[";
    for (int i = 0; i < kNested; ++i) {
        out << (i ? "," : "") << "{\"ctype\":\"ProjectNodeObjectData\",\"FileData\":{\"Path\":\""
            << writeNested(dir, i) << "\"}}";
    }
    out << "]}}}}";
    path = dir + "screen.json";
    return path;
}

void BM_PreloadScreen(benchmark::State& state) {
    engine::HeadlessHost* h = host();
    if (!h) {
        state.SkipWithError("no headless GL");
        return;
    }
    const std::string& path = screen();
    RZLayerJsonPreload* preload = RZLayerJsonPreload::getInstance();
    preload->stopWorkers();
    preload->startWorkers(static_cast<int>(state.range(0)));
    engine::TextureCache* textures = engine::Director::getInstance()->getTextureCache();
    engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
    // Counted as the scene change counts: the screen is ready when every start has completed.
    int open = 0;
    auto* started = events->addCustomEventListener(RZLayerJsonPreload::START_NOTIFICATION,
                                                   [&open](engine::EventCustom*) { ++open; });
    auto* completed = events->addCustomEventListener(RZLayerJsonPreload::COMPLETE_NOTIFICATION,
                                                     [&open](engine::EventCustom*) { --open; });
    for (auto _ : state) {
        state.PauseTiming();
        textures->removeAllTextures();
        RZSkeletonDataCache::getInstance()->removeAllSkeletonData();
        state.ResumeTiming();
        preload->asyncPreload(path, nullptr, nullptr);
        while (open > 0) h->stepFrame();
    }
    events->removeEventListener(started);
    events->removeEventListener(completed);
    state.counters["workers"] = static_cast<double>(state.range(0));
    preload->stopWorkers();
    preload->startWorkers();
}
BENCHMARK(BM_PreloadScreen)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RZLayerJsonPreload::shutdown();
    return 0;
}
