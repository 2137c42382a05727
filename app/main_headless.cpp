// The headless runner: the first scene on the offscreen host, stepped at exactly 1/60 s a frame,
// with a screenshot of the last frame.
#include <cstdio>

#include "app/Launcher.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "host/HeadlessHost.h"

int main(int argc, char** argv) {
    app::LaunchOptions options;
    if (!options.parse(argc, argv)) return 2;
    if (options.frames <= 0) options.frames = 180;

    engine::HeadlessHost host(options.width, options.height);
    if (!host.init()) {
        std::fprintf(stderr, "mirel_headless: no EGL context (is Mesa installed?)\n");
        return 1;
    }
    app::Launcher launcher(options);
    if (!launcher.boot(host)) return 1;

    engine::Director* director = engine::Director::getInstance();
    bool ended = false;
    director->setEndHook([&ended] { ended = true; });
    host.setFrameFunction([director] { director->mainLoop(1.f / 60.f); });
    launcher.start();
    for (int i = 0; i < options.frames && !ended; ++i) host.stepFrame();

    if (!options.screenshotPath.empty()) {
        if (!launcher.saveScreenshot(host, options.screenshotPath)) return 1;
        std::printf("mirel_headless: %d frames, screenshot %s\n", options.frames,
                    options.screenshotPath.c_str());
    }
    return 0;
}
