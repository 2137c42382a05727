// Skeleton runtime figures:
//  - update plus draw of 50 animated skeletons of 30 bones each, per frame and per bone (the goal
//    is under 1 us per bone); "draw" fills the renderer's queue, and a second figure adds running
//    the queue on the headless host (llvmpipe, so mostly the software rasteriser);
//  - parsing a skeleton JSON of about 1 MB, against RapidJSON parsing the same text alone;
//  - a planted file of 1,000,000 chained bones refused (the goal is well under 1 s), and 40,000
//    chained bones read by a reader that allows them (the goal is under 0.2 s).
#include <benchmark/benchmark.h>

#include <rapidjson/document.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/math/Mat4.h"
#include "engine/renderer/Renderer.h"
#include "host/HeadlessHost.h"
#include "skeleton/Runtime.h"
#include "skeleton/SkeletonAnimation.h"

namespace {

constexpr int kSkeletons = 50;
constexpr int kBones = 30;

bool bootHost() {
    static engine::HeadlessHost host;
    static bool ok = host.init();
    if (!ok) std::fprintf(stderr, "no headless GL: skeleton figures need it\n");
    engine::Director::getInstance();
    return ok;
}

std::string atlasPath() {
    return std::string(MIREL_FIXTURES_DIR) + "/skeleton/hero.atlas";
}

// A skeleton of `bones` bones in a branching tree, one region slot per bone, and `animations`
// animations keying rotation, translation and scale of every bone `keys` times over 2 s.
std::string makeSkeletonJson(int bones, int animations, int keys) {
    std::string s = "{\"skeleton\": {\"width\": 200, \"height\": 200},\n\"bones\": [{\"name\": \"root\"}";
    for (int i = 1; i < bones; ++i) {
        int parent = (i - 1) / 2;
        s += ",\n{\"name\": \"b" + std::to_string(i) + "\", \"parent\": \"" +
             (parent ? "b" + std::to_string(parent) : std::string("root")) +
             "\", \"length\": 20, \"x\": " + std::to_string(5 + i % 7) +
             ", \"y\": " + std::to_string(3 + i % 5) + ", \"rotation\": " + std::to_string((i * 37) % 90) +
             "}";
    }
    s += "],\n\"slots\": [";
    for (int i = 0; i < bones; ++i) {
        std::string bone = i ? "b" + std::to_string(i) : std::string("root");
        s += std::string(i ? ",\n" : "") + "{\"name\": \"s" + std::to_string(i) + "\", \"bone\": \"" + bone +
             "\", \"attachment\": \"body\"}";
    }
    s += "],\n\"skins\": {\"default\": {";
    for (int i = 0; i < bones; ++i)
        s += std::string(i ? ",\n" : "") + "\"s" + std::to_string(i) +
             "\": {\"body\": {\"x\": 4, \"y\": 2, \"rotation\": 10, \"width\": 12, \"height\": 12}}";
    s += "}},\n\"animations\": {";
    for (int a = 0; a < animations; ++a) {
        s += std::string(a ? ",\n" : "") + "\"anim" + std::to_string(a) + "\": {\"bones\": {";
        for (int i = 0; i < bones; ++i) {
            std::string bone = i ? "b" + std::to_string(i) : std::string("root");
            std::string rotate, translate, scale;
            for (int k = 0; k < keys; ++k) {
                std::string t = std::to_string(2.0 * k / (keys - 1));
                std::string sep = k ? ", " : "";
                std::string curve = k % 2 ? ", \"curve\": [0.25, 0, 0.75, 1]" : "";
                rotate += sep + "{\"time\": " + t + ", \"angle\": " + std::to_string((k * 29 + i) % 60 - 30) +
                          curve + "}";
                translate += sep + "{\"time\": " + t + ", \"x\": " + std::to_string(k % 3) +
                             ", \"y\": " + std::to_string(k % 4) + "}";
                scale += sep + "{\"time\": " + t + ", \"x\": 1." + std::to_string(k % 3) + ", \"y\": 1}";
            }
            s += std::string(i ? ",\n" : "") + "\"" + bone + "\": {\"rotate\": [" + rotate +
                 "], \"translate\": [" + translate + "], \"scale\": [" + scale + "]}";
        }
        s += "}}";
    }
    s += "}}\n";
    return s;
}

struct Scene {
    spAtlas* atlas = nullptr;
    spSkeletonData* data = nullptr;
    std::vector<skeleton::SkeletonAnimation*> nodes;
    engine::Renderer renderer;

    Scene() {
        atlas = spAtlas_createFromFile(atlasPath().c_str(), nullptr);
        spSkeletonJson* json = spSkeletonJson_create(atlas);
        data = spSkeletonJson_readSkeletonData(json, makeSkeletonJson(kBones, 1, 5).c_str());
        spSkeletonJson_dispose(json);
        if (!data) return;
        for (int i = 0; i < kSkeletons; ++i) {
            auto* node = skeleton::SkeletonAnimation::createWithData(data);
            node->retain();
            node->setPosition(static_cast<float>(60 + (i % 10) * 120),
                              static_cast<float>(100 + (i / 10) * 130));
            node->setAnimation(0, "anim0", true);
            node->update(0.1f * static_cast<float>(i));  // not all in step
            nodes.push_back(node);
        }
    }
    ~Scene() {
        for (auto* n : nodes) n->release();
        spSkeletonData_dispose(data);
        spAtlas_dispose(atlas);
    }
    void frame(bool render) {
        for (auto* n : nodes) {
            n->update(1.f / 60.f);
            n->visit(&renderer, engine::Mat4::IDENTITY, 0);
        }
        if (render)
            renderer.render();
        else
            renderer.clear();
    }
};

void frameBench(benchmark::State& state, bool render) {
    if (!bootHost()) {
        state.SkipWithError("no headless GL");
        return;
    }
    Scene scene;
    if (!scene.data) {
        state.SkipWithError("bench skeleton did not parse");
        return;
    }
    for (auto _ : state) scene.frame(render);
    // Seconds per bone and frame (printed with an SI prefix: "280n" is 0.28 us).
    state.counters["time_per_bone"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kSkeletons * kBones,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Update50x30AndQueue(benchmark::State& state) {
    frameBench(state, false);
}
void BM_Update50x30AndRender(benchmark::State& state) {
    frameBench(state, true);
}
BENCHMARK(BM_Update50x30AndQueue)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Update50x30AndRender)->Unit(benchmark::kMicrosecond);

const std::string& bigJson() {
    // About 1 MB: 120 bones, and animations keying all of them.
    static const std::string text = [] {
        int animations = 1;
        std::string s;
        while ((s = makeSkeletonJson(120, animations, 6)).size() < 1000000) ++animations;
        return s;
    }();
    return text;
}

void BM_SkeletonJsonParse1MB(benchmark::State& state) {
    if (!bootHost()) {
        state.SkipWithError("no headless GL");
        return;
    }
    const std::string& text = bigJson();
    spAtlas* atlas = spAtlas_createFromFile(atlasPath().c_str(), nullptr);
    spSkeletonJson* json = spSkeletonJson_create(atlas);
    for (auto _ : state) {
        spSkeletonData* data =
            spSkeletonJson_readSkeletonDataWithLength(json, text.data(), static_cast<int>(text.size()));
        if (!data) state.SkipWithError(json->error.c_str());
        spSkeletonData_dispose(data);
    }
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
    spSkeletonJson_dispose(json);
    spAtlas_dispose(atlas);
}

void BM_RapidJsonParse1MB(benchmark::State& state) {
    const std::string& text = bigJson();
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(doc.HasParseError());
    }
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_SkeletonJsonParse1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJsonParse1MB)->Unit(benchmark::kMillisecond);

// Each bone the parent of the next: every name is looked up once as a bone and once as a parent.
std::string chainedBones(int bones) {
    std::string s = "{\"bones\": [{\"name\": \"b0\"}";
    s.reserve(static_cast<size_t>(bones) * 48);
    for (int i = 1; i < bones; ++i)
        s += ",\n{\"name\": \"bone" + std::to_string(i) + "\", \"parent\": \"" +
             (i > 1 ? "bone" + std::to_string(i - 1) : std::string("b0")) + "\", \"length\": 4}";
    s += "]}\n";
    return s;
}

void readBones(benchmark::State& state, int bones, bool refused) {
    if (!bootHost()) {
        state.SkipWithError("no headless GL");
        return;
    }
    const std::string text = chainedBones(bones);
    spAtlas* atlas = spAtlas_createFromFile(atlasPath().c_str(), nullptr);
    spSkeletonJson* json = spSkeletonJson_create(atlas);
    if (!refused) json->maxCount = bones;
    engine::LogSink::setCapture(true);  // the refusal's line, once per run
    for (auto _ : state) {
        spSkeletonData* data =
            spSkeletonJson_readSkeletonDataWithLength(json, text.data(), static_cast<int>(text.size()));
        if ((data != nullptr) == refused) state.SkipWithError(refused ? "was read" : json->error.c_str());
        spSkeletonData_dispose(data);
    }
    engine::LogSink::setCapture(false);
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
    spSkeletonJson_dispose(json);
    spAtlas_dispose(atlas);
}

void BM_Refuse1000000Bones(benchmark::State& state) {
    readBones(state, 1000000, true);
}
void BM_Read40000Bones(benchmark::State& state) {
    readBones(state, 40000, false);
}
BENCHMARK(BM_Refuse1000000Bones)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Read40000Bones)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
