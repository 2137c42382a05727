// CPU time of one frame's engine work with many animated nodes: the scheduler's tick, the action
// manager's step and the walk of the tree (visit), each measured apart and per node.
//
//   engine_frame_bench [--nodes N] [--frames F] [--quiet]
//   engine_frame_bench --draw [--nodes N] [--frames F] [--quiet]
//
// By default the nodes are plain nodes that draw nothing and no GL context exists: the figures are
// the engine core alone (the renderer's queue is run each frame, empty, and not counted). With
// --draw the frame is a real one: the nodes are sprites of 4 small textures on the headless host,
// and the renderer's run of the queue (GL calls included) is a fourth measured phase.
//
// The figures are thread CPU time, so other processes on the machine disturb them less (caches are
// still shared: the fastest frame is printed too).

#include <time.h>

#include <vector>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/actions/ActionManager.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/node/Node.h"
#include "engine/node/Scene.h"
#include "engine/renderer/Renderer.h"
#include "engine/sprites/Sprite.h"
#include "engine/textures/Texture2D.h"
#include "support/Driver.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60.f;

double cpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// A 16 x 16 square of one colour per index.
Texture2D* makeTexture(int index) {
    const uint8_t px[4] = {static_cast<uint8_t>(60 + 50 * index), 120, static_cast<uint8_t>(220 - 50 * index),
                           255};
    std::vector<uint8_t> data;
    for (int i = 0; i < 16 * 16; ++i) data.insert(data.end(), px, px + 4);
    auto* texture = new Texture2D();
    texture->initWithData(data.data(), Texture2D::PixelFormat::RGBA8888, 16, 16, Size(16, 16));
    texture->autorelease();
    return texture;
}

struct Phases {
    double scheduler = 0.0;
    double actions = 0.0;
    double visit = 0.0;
    double render = 0.0;
    // The quickest whole frame: the figure least disturbed by other work on a shared machine.
    double fastest = 1e9;
};

}  // namespace

// Named and not inlined so that callgrind can count exactly these frames (bench/callgrind_engine_frame.sh).
extern "C" __attribute__((noinline)) void engine_bench_frames(Scene* scene, int frames, Phases* phases) {
    Director* director = Director::getInstance();
    Scheduler* scheduler = director->getScheduler();
    ActionManager* actions = director->getActionManager();
    Renderer* renderer = director->getRenderer();
    const Mat4 root;
    for (int i = 0; i < frames; ++i) {
        const double t0 = cpuSeconds();
        scheduler->update(kFrame);
        const double t1 = cpuSeconds();
        actions->update(kFrame);
        const double t2 = cpuSeconds();
        scene->visit(renderer, root, 0);
        const double t3 = cpuSeconds();
        renderer->render();
        const double t4 = cpuSeconds();
        AutoreleasePool::getInstance()->clear();
        phases->scheduler += t1 - t0;
        phases->actions += t2 - t1;
        phases->visit += t3 - t2;
        phases->render += t4 - t3;
        if (t4 - t0 < phases->fastest) phases->fastest = t4 - t0;
    }
}

int main(int argc, char** argv) {
    int nodes = 10000;
    int frames = 600;
    bool quiet = false, drawn = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--nodes") && i + 1 < argc)
            nodes = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
            frames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--quiet"))
            quiet = true;
        else if (!std::strcmp(argv[i], "--draw"))
            drawn = true;
    }
    if (nodes <= 0 || frames <= 0) {
        std::fprintf(stderr, "usage: %s [--draw] [--nodes N] [--frames F] [--quiet]\n", argv[0]);
        return 2;
    }

    // Only a drawn frame needs the headless host (and its GL context).
    std::unique_ptr<testsupport::Driver> driver;
    std::vector<Texture2D*> textures;
    if (drawn) {
        driver = std::make_unique<testsupport::Driver>();
        if (!driver->ready()) {
            std::fprintf(stderr, "engine_frame_bench: no headless GL for --draw\n");
            return 1;
        }
        for (int t = 0; t < 4; ++t) {
            textures.push_back(makeTexture(t));
            textures.back()->retain();  // past the pool drains of the set-up frames
        }
    }
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    director->mainLoop(kFrame);
    for (int i = 0; i < nodes; ++i) {
        Node* node = drawn ? Sprite::createWithTexture(textures[static_cast<size_t>(i % 4)]) : Node::create();
        node->setContentSize(Size(20.f, 20.f));
        node->setAnchorPoint(Vec2(0.5f, 0.5f));
        node->setPosition(static_cast<float>(i % 100) * 13.f, static_cast<float>(i / 100) * 7.f);
        scene->addChild(node, i % 7);
        node->runAction(RepeatForever::create(RotateBy::create(2.f, 360.f)));
    }
    // One frame to drain the pool, sort the children and give every action its first step.
    director->mainLoop(kFrame);

    Phases phases;
    engine_bench_frames(scene, frames, &phases);
    if (quiet) return 0;

    const double perFrame = 1e3 / frames;
    const double total = phases.scheduler + phases.actions + phases.visit + (drawn ? phases.render : 0.0);
    std::printf("engine frame bench: %d %s, each running an action, %d frames\n", nodes,
                drawn ? "sprites of 4 textures, drawn" : "plain nodes, nothing drawn", frames);
    std::printf("  scheduler tick   %8.4f ms/frame\n", phases.scheduler * perFrame);
    std::printf("  action manager   %8.4f ms/frame\n", phases.actions * perFrame);
    std::printf("  tree walk        %8.4f ms/frame\n", phases.visit * perFrame);
    if (drawn) std::printf("  renderer run     %8.4f ms/frame\n", phases.render * perFrame);
    if (drawn) {
        std::printf("  total            %8.4f ms/frame  (%.1f ns per sprite)\n", total * perFrame,
                    total * 1e9 / (static_cast<double>(frames) * nodes));
    } else {
        // The goal is the engine core's: the nodes' own work without any drawing.
        std::printf("  total            %8.4f ms/frame  (%.1f ns per node; goal under 1 ms per frame: %s)\n",
                    total * perFrame, total * 1e9 / (static_cast<double>(frames) * nodes),
                    total * perFrame < 1.0 ? "met" : "missed");
    }
    std::printf("  fastest frame    %8.4f ms\n", phases.fastest * 1e3);
    return 0;
}
