// The desktop game: a window that opens straight into the first scene.
#include <cstdio>

#include "app/Launcher.h"
#include "core/app/AppDelegate.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "host/DesktopHost.h"

// Exit status: 2 for bad arguments, 1 when start-up or a requested screenshot fails, 0 otherwise.
int main(int argc, char** argv) {
    app::LaunchOptions options;
    if (!options.parse(argc, argv)) return 2;

    engine::DesktopHost::Options hostOptions;
    hostOptions.width = options.width;
    hostOptions.height = options.height;
    hostOptions.visible = !options.hidden;
    // Without --size the design size, shrunk to the display when it does not fit there.
    hostOptions.fitDisplay = !options.sizeGiven;
    engine::DesktopHost host(hostOptions);
    if (!host.init()) {
        std::fprintf(stderr, "mirel_game: no window could be opened\n");
        return 1;
    }
    // Declared after the host, so it is destroyed first and its workers are joined while the host
    // still exists.
    app::Launcher launcher(options);
    if (!launcher.boot(host)) return 1;

    engine::Director* director = engine::Director::getInstance();
    director->setEndHook([&host] { host.requestQuit(); });
    host.setLifecycleHandlers(
        [director, &launcher] {
            // Asked on each call, because start() fills the delegate only after these handlers are
            // set. Without a game, the director is paused directly.
            if (AppDelegate* game = launcher.delegate())
                game->applicationDidEnterBackground();
            else
                director->stopAnimation();
        },
        [director, &launcher] {
            if (AppDelegate* game = launcher.delegate())
                game->applicationWillEnterForeground();
            else
                director->startAnimation();
        });
    const bool fixedStep = options.fixedStep;
    host.setFrameFunction(
        [director, &host, fixedStep] { director->mainLoop(fixedStep ? 1.f / 60.f : host.getFrameDelta()); });
    launcher.start();

    bool saved = false;
    if (!options.screenshotPath.empty()) {
        // Needs --frames above 0 to act. The saved flag keeps the picture to one, and quitting is
        // requested even when writing fails, so the loop cannot hang.
        host.setCaptureHook([&] {
            if (!saved && options.frames > 0 &&
                host.getFrameCount() >= static_cast<uint64_t>(options.frames)) {
                saved = launcher.saveScreenshot(host, options.screenshotPath);
                host.requestQuit();
            }
        });
    }
    while (!host.shouldQuit()) {
        host.stepFrame();
        // With a screenshot wanted, stopping is left to the capture hook; breaking here could end
        // the run before the picture is taken.
        if (options.frames > 0 && options.screenshotPath.empty() &&
            host.getFrameCount() >= static_cast<uint64_t>(options.frames))
            break;
    }
    // Reads as (path empty or saved) ? 0 : 1.
    return options.screenshotPath.empty() || saved ? 0 : 1;
}
