// Start-up to the home page: how many milliseconds of engine-thread work (wall time spent in the
// frames) the launch, the splash's day and home page take, against the splash's 3,000 ms minimum;
// and one screen change's preload wall time (first start to last completion) against the change's
// 1,000 ms minimum wait. Run on the headless host over the built pack, frames stepped as fast as
// they go while the virtual clock moves 1/60 s a frame.
#include <chrono>
#include <cstdio>
#include <string>

#include "core/app/AppDelegate.h"
#include "core/day/GameManager.h"
#include "core/scene/PBase.h"
#include "core/scenes/Loading.h"
#include "engine/director/Director.h"
#include "engine/events/CustomEventListener.h"
#include "engine/events/EventDispatcher.h"
#include "engine/files/FileUtils.h"
#include "engine/node/Scene.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/layout/RZLayerJsonPreload.h"
#include "framework/utils/RZUtils.h"
#include "host/HeadlessHost.h"
#include "town/entry/ScreenEntry.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

GameNumber shown() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return -1;
    for (engine::Node* child : scene->getChildren())
        if (auto* base = dynamic_cast<PBase*>(child)) return base->getGameNumber();
    return -1;
}

}  // namespace

int main() {
#ifndef MIREL_PACK_DIR
    std::printf("startup_bench: built without the resource pack\n");
    return 1;
#else
    // Named so the linker keeps the registry's source, which registers the screens.
    if (ScreenRegistry::registeredNumbers().empty()) std::printf("startup_bench: no screens registered\n");
    engine::HeadlessHost host;
    if (!host.init()) {
        std::printf("startup_bench: no headless GL\n");
        return 1;
    }
    host.attachDirector();
    engine::Director* director = engine::Director::getInstance();

    AppDelegate game;
    engine::FileUtils::getInstance()->setSearchPaths({std::string(MIREL_PACK_DIR) + "/"});
    const int64_t virtualStart = RZUtils::millisecond();
    Clock::duration work{};
    const Clock::time_point launchStart = Clock::now();
    game.applicationDidFinishLaunching();
    work += Clock::now() - launchStart;
    int frames = 0;
    while (shown() != 15 && frames < 600) {
        const Clock::time_point t = Clock::now();
        host.stepFrame();
        work += Clock::now() - t;
        ++frames;
    }
    std::printf(
        "start-up to the home page: %.1f ms of engine-thread work over %d frames; shown at %lld ms "
        "(splash minimum 3000 ms)\n",
        ms(work), frames, static_cast<long long>(RZUtils::millisecond() - virtualStart));

    // One change, home page to map: the preload's wall time from its first start to its last completion.
    Clock::time_point firstStart{}, lastComplete{};
    int open = 0;
    engine::EventDispatcher* events = director->getEventDispatcher();
    auto* starts =
        events->addCustomEventListener(RZLayerJsonPreload::START_NOTIFICATION, [&](engine::EventCustom*) {
            if (open++ == 0 && firstStart == Clock::time_point{}) firstStart = Clock::now();
        });
    auto* completes =
        events->addCustomEventListener(RZLayerJsonPreload::COMPLETE_NOTIFICATION, [&](engine::EventCustom*) {
            if (--open == 0) lastComplete = Clock::now();
        });
    GameManager::getInstance()->setJumpType(1);
    Loading::gotoScene(0, nullptr);
    frames = 0;
    while ((Loading::s_isLoading || shown() != 0) && frames < 1200) {
        host.stepFrame();
        ++frames;
    }
    events->removeEventListener(starts);
    events->removeEventListener(completes);
    if (lastComplete == Clock::time_point{}) {
        std::printf("screen change: the preload never completed\n");
    } else {
        std::printf("screen change home page -> map: preload %.1f ms wall time (minimum wait 1000 ms)\n",
                    ms(lastComplete - firstStart));
    }
    RZLayerJsonPreload::shutdown();
    return 0;
#endif
}
