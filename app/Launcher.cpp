/*
 * Prepares the engine for a run and chooses what appears first. Booting sets up the file layer,
 * then the view and director, then the bridge, each step relying on the paths or objects before
 * it; starting comes afterwards and shows either a layout scene or the game. The options are held
 * by reference, so they must outlive the launcher.
 */
#include "app/Launcher.h"

#include "app/LayoutScene.h"
#include "core/ResourceKeySetting.h"
#include "core/TQDecryptFileUtils.h"
#include "core/app/AppDelegate.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/files/FileUtils.h"
#include "engine/textures/Image.h"
#include "framework/layout/RZLayerJsonPreload.h"
#include "host/Host.h"

#include <climits>
#include <cstdlib>
#include <utility>

namespace app {

using namespace engine;

Launcher::~Launcher() {
    RZLayerJsonPreload::shutdown();
}

void Launcher::start() {
    Director* director = Director::getInstance();
    if (!_options.layoutPath.empty()) {
        // A layout that fails to open is not fatal: control falls through to the game. On success
        // _delegate stays null, which callers use to tell the two cases apart.
        if (Scene* scene = LayoutScene::create(_options.layoutPath)) {
            director->runWithScene(scene);
            return;
        }
        log("launcher: starting the game instead");
    }
    _delegate = std::make_unique<AppDelegate>();
    _delegate->applicationDidFinishLaunching();
}

bool Launcher::boot(Host& host) {
    // The deciphering file layer goes in before the first file is read, so every resource read
    // (enciphered or not) passes through it, as in the game.
    const std::string key = ResourceKeySetting::read();
    TQDecryptFileUtils::getInstance()->setDecryptEnabled(true, key.c_str());

    FileUtils* files = FileUtils::getInstance();
    std::string root = _options.resourceFolder;
    // The file layer resolves names against an absolute root.
    char resolved[PATH_MAX];
    // A missing folder is only logged; the name is kept as given and booting goes on.
    if (realpath(root.c_str(), resolved)) {
        root = resolved;
    } else {
        log("launcher: resource folder %s does not exist", root.c_str());
    }
    // The check for empty must come first, since back() needs at least one character.
    if (!root.empty() && root.back() != '/') root += '/';
    files->setDefaultResourceRootPath(root);
    // The fallback means this is never empty, so back() is valid below. Unlike the resource root,
    // a relative path stays relative.
    std::string writable = _options.writableFolder.empty() ? "writable/" : _options.writableFolder;
    if (writable.back() != '/') writable += '/';
    files->setWritablePath(writable);

    Director* director = Director::getInstance();
    // Used without a null check, so the host must be initialised before boot.
    GLView* view = director->getOpenGLView();
    const Size frame = host.getFrameSize();
    view->setFrameSize(frame.width, frame.height);
    // The frame size follows the host, while the design size stays fixed, so scene coordinates do
    // not depend on --size.
    view->setDesignResolutionSize(1363.f, 768.f, ResolutionPolicy::NO_BORDER);
    director->setProjection(Director::Projection::_2D);
    director->setDisplayStats(false);
    director->setAnimationInterval(1.f / 60.f);
    director->setViewport();
    // Has to follow setWritablePath, because it reads that path back to build its folders.
    installBridge();
    return true;
}

void Launcher::installBridge() {
    const std::string writable = FileUtils::getInstance()->getWritablePath();
    DesktopBridgeTransport::Settings settings;
    for (const auto& [action, folder] : {std::pair<int, std::string>{40, "tmp"}, {5, "album"}}) {
        FileUtils::getInstance()->createDirectory(writable + folder);
        // With the default path, action 40 is answered with writable/tmp and action 5 with
        // writable/album, without a closing slash.
        settings.answers[action] = writable + folder;
    }
    _bridge = std::make_unique<DesktopBridgeTransport>(settings);
    // Only a plain pointer is handed over; _bridge keeps ownership. As it is declared before
    // _delegate, it is destroyed after it.
    BridgeTransport::install(_bridge.get());
}

bool Launcher::saveScreenshot(Host& host, const std::string& path) {
    const Size frame = host.getFrameSize();
    const int w = static_cast<int>(frame.width), h = static_cast<int>(frame.height);
    std::vector<uint8_t> pixels;
    if (!host.readPixels(0, 0, w, h, pixels)) {
        log("screenshot: cannot read the screen");
        return false;
    }
    Image* image = new Image();
    // Saving is tried only once the pixels are accepted; either failure ends in the same message
    // below.
    bool ok = image->initWithRawData(pixels.data(), pixels.size(), w, h) && image->saveToFile(path, true);
    image->release();
    if (!ok) log("screenshot: cannot write %s", path.c_str());
    return ok;
}

}  // namespace app
