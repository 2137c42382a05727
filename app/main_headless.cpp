// The headless runner: the first scene on the offscreen host, stepped at exactly 1/60 s a frame,
// with a screenshot of the last frame.
#include <cstdio>

#include "app/Launcher.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventTouch.h"
#include "engine/node/Scene.h"
#include "host/HeadlessHost.h"

int main(int argc, char** argv) {
    app::LaunchOptions options;
    if (!options.parse(argc, argv)) return 2;
    // There is no window to close, so a run always needs a frame limit: 180 frames are three
    // seconds at this step.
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
    // The hook only sets a flag; the loop looks at it before the next frame, so the current one is
    // completed.
    director->setEndHook([&ended] { ended = true; });
    host.setFrameFunction([director] { director->mainLoop(1.f / 60.f); });
    launcher.start();
    // A tap's pixel goes through the no-border viewport into design space with y up, as a
    // window's mouse does.
    const auto touch = [director, &options](engine::EventTouch::EventCode code,
                                            const app::LaunchOptions::Tap& tap) {
        const engine::GLView* view = director->getOpenGLView();
        const engine::Rect& vp = view->getViewPortRect();
        int id = 0;
        // Flips y, then removes the viewport's origin and scale. In a 768 high frame, pixel row
        // 100 becomes 668, which is also the design y when the origin is 0 and the scale 1.
        engine::Vec2 point((static_cast<float>(tap.x) - vp.origin.x) / view->getScaleX(),
                           (static_cast<float>(options.height - tap.y) - vp.origin.y) / view->getScaleY());
        director->getEventDispatcher()->handleTouches(code, 1, &id, &point);
    };
    for (int i = 0; i < options.frames && !ended; ++i) {
        // Touches are sent before the frame is stepped, so that frame already reacts to them. A
        // tap at frame 10 is released at frame 13.
        for (const app::LaunchOptions::Tap& tap : options.taps) {
            if (tap.frame == i) touch(engine::EventTouch::EventCode::BEGAN, tap);
            if (tap.frame + 3 == i) touch(engine::EventTouch::EventCode::ENDED, tap);
        }
        host.stepFrame();
    }

    if (!options.screenshotPath.empty()) {
        // Taken after the loop, so it shows the last frame stepped, even when the end hook cut the
        // run short. A failed write gives exit status 1.
        if (!launcher.saveScreenshot(host, options.screenshotPath)) return 1;
        std::printf("mirel_headless: %d frames, screenshot %s\n", options.frames,
                    options.screenshotPath.c_str());
    }
    return 0;
}
