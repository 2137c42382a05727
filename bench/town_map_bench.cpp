// The town map at play: the game launched headless to the map, then frames with a finger dragging
// the town to and fro while the hero walks after it. Prints the engine thread's CPU per frame split
// into the update (scheduler: the map's update, the hero's walk, skeletons), the action step, the
// scene walk with draw-command building (visit) and the GL drawing, and the draw calls per frame.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/actions/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/events/EventTouch.h"
#include "engine/node/Scene.h"
#include "engine/renderer/Renderer.h"
#include "support/Driver.h"
#include "support/Gestures.h"
#include "support/Probe.h"
#include "support/game/GameStage.h"
#include "town/entry/ScreenEntry.h"
#include "town/map/P000.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60.f;

double cpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 600;
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atoi(argv[++i]);
    if (ScreenRegistry::registeredNumbers().empty()) return 1;

    testsupport::GameStage stage;
    if (!stage.ready()) {
        std::fprintf(stderr, "town map bench: no headless GL\n");
        return 1;
    }
    testsupport::Driver& driver = stage.driver();
    stage.launch();
    if (!stage.waitForScreen(15, 8000)) return 1;
    testsupport::stepMs(driver, 600);
    driver.tap(testsupport::Driver::find(stage.screen(), "okButtonAnim"));
    if (!stage.waitForScreen(0)) return 1;
    testsupport::stepMs(driver, 6000);  // the morning flight
    auto* map = dynamic_cast<P000*>(stage.screen());
    if (!map) return 1;

    Director* director = Director::getInstance();
    Scheduler* scheduler = director->getScheduler();
    ActionManager* actions = director->getActionManager();
    Renderer* renderer = director->getRenderer();
    Scene* scene = director->getRunningScene();
    const Mat4 root;

    double update = 0, step = 0, visit = 0, draw = 0;
    size_t batches = 0;
    Vec2 finger(900, 700);
    driver.touch(EventTouch::EventCode::BEGAN, 0, finger);
    driver.flush();
    for (int i = 0; i < frames; ++i) {
        // 3 points a frame, turning every 4 s: the town scrolls and the hero runs after it.
        finger.x += ((i / 240) % 2 == 0) ? -3.f : 3.f;
        driver.touch(EventTouch::EventCode::MOVED, 0, finger);
        driver.flush();  // delivers the move with one director frame (not measured)
        renderer->clearDrawStats();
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
        batches += renderer->getDrawnBatches();
        update += t1 - t0;
        step += t2 - t1;
        visit += t3 - t2;
        draw += t4 - t3;
    }
    driver.touch(EventTouch::EventCode::ENDED, 0, finger);
    driver.flush();

    const double ms = 1e3 / frames;
    std::printf("town map bench: %d frames, hero walking, camera scrolling (layout x now %.1f)\n", frames,
                map->getLayoutX());
    std::printf("  update (scheduler)      %.3f ms/frame\n", update * ms);
    std::printf("  action step             %.3f ms/frame\n", step * ms);
    std::printf("  scene walk + commands   %.3f ms/frame\n", visit * ms);
    std::printf("  game-side CPU total     %.3f ms/frame\n", (update + step + visit) * ms);
    std::printf("  GL drawing (render)     %.3f ms/frame\n", draw * ms);
    std::printf("  draw calls              %.1f per frame\n", static_cast<double>(batches) / frames);
    return 0;
}
