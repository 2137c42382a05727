#pragma once

#include <memory>

#include "app/LaunchOptions.h"
#include "core/app/AppDelegate.h"
#include "host/DesktopBridgeTransport.h"

namespace engine {
class Host;
class Scene;
}  // namespace engine

namespace app {

// What both executables do around their host: point the file layer at the resource and writable
// folders, set up the director as the game expects it (1363 x 768 design size, no border, 2D
// projection, 60 frames a second), and make the first scene.
class Launcher {
public:
    explicit Launcher(const LaunchOptions& options) : _options(options) {}
    // Joins the worker threads the game may have started (the layout preloader's), so the process
    // never ends with a worker still reading files.
    ~Launcher();
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    // Call once the host's GL context is current. Also installs the bridge transport of a run with
    // no platform behind it: every numbered request is logged, the folders it would name live in
    // the writable folder, and an exit request ends the game as on a device.
    bool boot(engine::Host& host);
    // With --layout, runs that layout's screen; otherwise starts the game through its delegate,
    // which runs the splash.
    void start();
    // Null when a layout screen runs instead of the game.
    AppDelegate* delegate() const { return _delegate.get(); }
    // Writes the host's screen as a PNG (the screen as it is now: call before presenting).
    bool saveScreenshot(engine::Host& host, const std::string& path);

private:
    void installBridge();

    const LaunchOptions& _options;
    std::unique_ptr<engine::DesktopBridgeTransport> _bridge;
    std::unique_ptr<AppDelegate> _delegate;
};

}  // namespace app
