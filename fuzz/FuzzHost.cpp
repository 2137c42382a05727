/*
 * Prepares the process for fuzz targets and cleans up between inputs. Log capture stands alone,
 * while bootEngine brings up a 64 by 64 headless host, the in-memory file layer and a running
 * scene. Its outcome is kept in g_booted, which afterInput consults before it touches the texture
 * cache.
 */
#include "FuzzHost.h"

#include <cstdlib>
#include <memory>

#include "MemoryFileUtils.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/files/FileUtils.h"
#include "engine/node/Scene.h"
#include "engine/textures/TextureCache.h"
#include "host/HeadlessHost.h"

namespace fuzzhost {
namespace {

std::unique_ptr<engine::HeadlessHost> g_host;
bool g_booted = false;

}  // namespace

void quietLogs() {
    engine::LogSink::setCapture(true, std::getenv("MIREL_FUZZ_ECHO") != nullptr);
}

std::string fixturesDir() {
    return MIREL_FIXTURES_DIR;
}

bool bootEngine() {
    static bool tried = false;
    if (tried) return g_booted;
    // Set before the work starts, so a failed boot is not tried again and later calls return false
    // at once.
    tried = true;
    // llvmpipe on the surfaceless platform, as the tests run it.
    setenv("EGL_PLATFORM", "surfaceless", 0);
    // The last argument 0 keeps a value already present in the environment.
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("LP_NUM_THREADS", "1", 0);
    auto host = std::make_unique<engine::HeadlessHost>(64, 64);
    if (!host->init()) return false;
    host->attachDirector();
    g_host = std::move(host);
    MemoryFileUtils* files = MemoryFileUtils::install();
    files->addSearchPath(fixturesDir() + "/layout/");
    files->addSearchPath(fixturesDir() + "/");
    engine::Director::getInstance()->runWithScene(engine::Scene::create());
    g_host->stepFrame();
    g_booted = true;
    return true;
}

void afterInput() {
    engine::LogSink::takeRecords();
    // The pool is drained before the texture sweep, since objects waiting in it may still hold
    // textures.
    engine::AutoreleasePool::getInstance()->clear();
    if (g_booted) engine::Director::getInstance()->getTextureCache()->removeUnusedTextures();
}

}  // namespace fuzzhost
