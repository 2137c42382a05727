// The game's busiest screens at play, each in a process of its own: the town map (a finger dragging
// the town to and fro while the hero walks after it), the dress-up room, and three repair games as
// they open. Each is drawn at the design size (1363 x 768) and in a 1280 x 720 window.
//
//   town_map_bench [--frames F] [--scene map|dressup|N] [--slots S] [--in-order] [--breakdown]
//                  [--loose]
//
// Without --scene every screen runs in turn (one child process each). --slots sets the renderer's
// texture slots instead of this machine's default; --in-order turns off drawing opaque quads first,
// so one build shows both sides of each choice. --breakdown adds, at the design size, the shaded
// pixels of one frame by texture, named by the nodes that draw from it, largest first; --loose loads
// every picture from its own file, as before the pack built sheets.
//
// Printed per frame: the engine thread's CPU split into the update (scheduler), the action step,
// the scene walk with draw-command building (visit) and the GL drawing; the wall time of the whole
// frame with glFinish (what the window waits for); the process's CPU (llvmpipe's rasterising
// threads included); draw calls and quads drawn; and the pixels shaded as a multiple of the window's,
// estimated by the renderer from the drawn quads clipped to the window (Renderer::setCountShadedPixels: 4 x 4
// cells, the depth test of opaque quads applied, transparent texels counted since the rasteriser
// shades them; skeleton meshes counted by their triangles; the screens' custom commands are render
// textures' begin and end, which draw nothing themselves).
#include <GLES2/gl2.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/scenes/Loading.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/director/Scheduler.h"
#include "engine/events/EventTouch.h"
#include "engine/node/Scene.h"
#include "engine/renderer/Renderer.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "engine/textures/Texture2D.h"
#include "host/HeadlessHost.h"
#include "skeleton/Runtime.h"
#include "skeleton/SkeletonAnimation.h"
#include "support/Driver.h"
#include "support/Gestures.h"
#include "support/Probe.h"
#include "support/game/GameStage.h"
#include "support/town/TownRoad.h"
#include "town/dressup/P030.h"
#include "town/entry/ScreenEntry.h"
#include "town/map/P000.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr GameNumber kDressUpRoom = 14;

double seconds(clockid_t clock) {
    timespec ts;
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Options {
    int frames = 300;
    std::string scene;
    unsigned slots = 0;
    bool inOrder = false;
    bool breakdown = false;
    bool loose = false;
};

// A window of its own size to draw into: colour and depth, as the hosts' screens have.
class Window {
public:
    Window(int width, int height) : _width(width), _height(height) {
        glGenTextures(1, &_color);
        glBindTexture(GL_TEXTURE_2D, _color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenRenderbuffers(1, &_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, _depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
        glGenFramebuffers(1, &_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depth);
    }
    ~Window() {
        glDeleteFramebuffers(1, &_fbo);
        glDeleteRenderbuffers(1, &_depth);
        glDeleteTextures(1, &_color);
    }
    unsigned framebuffer() const { return _fbo; }
    int width() const { return _width; }
    int height() const { return _height; }

private:
    int _width, _height;
    unsigned _color = 0, _depth = 0, _fbo = 0;
};

struct Figures {
    double update = 0, step = 0, visit = 0, draw = 0, wall = 0, process = 0, batches = 0, quads = 0,
           switches = 0, shaded = 0;
};

// `frames` frames as the director runs them (clear, update, actions, visit, render), finished with
// glFinish; `move` gives the frame's input first (not measured).
template <class Move>
Figures measure(int frames, int width, int height, Move move) {
    Director* director = Director::getInstance();
    Scheduler* scheduler = director->getScheduler();
    ActionManager* actions = director->getActionManager();
    Renderer* renderer = director->getRenderer();
    const Mat4 root;
    Figures f;
    auto frame = [&](bool timed) {
        renderer->clearDrawStats();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        const double w0 = seconds(CLOCK_MONOTONIC), p0 = seconds(CLOCK_PROCESS_CPUTIME_ID);
        const double t0 = seconds(CLOCK_THREAD_CPUTIME_ID);
        scheduler->update(kFrame);
        const double t1 = seconds(CLOCK_THREAD_CPUTIME_ID);
        actions->update(kFrame);
        const double t2 = seconds(CLOCK_THREAD_CPUTIME_ID);
        if (Scene* scene = director->getRunningScene()) scene->visit(renderer, root, 0);
        const double t3 = seconds(CLOCK_THREAD_CPUTIME_ID);
        renderer->render();
        const double t4 = seconds(CLOCK_THREAD_CPUTIME_ID);
        glFinish();
        const double w1 = seconds(CLOCK_MONOTONIC), p1 = seconds(CLOCK_PROCESS_CPUTIME_ID);
        AutoreleasePool::getInstance()->clear();
        if (!timed) return;
        f.update += t1 - t0;
        f.step += t2 - t1;
        f.visit += t3 - t2;
        f.draw += t4 - t3;
        f.wall += w1 - w0;
        f.process += p1 - p0;
        f.batches += static_cast<double>(renderer->getDrawnBatches());
        f.quads += static_cast<double>(renderer->getDrawnVertices()) / 4;
        f.switches += static_cast<double>(renderer->getTextureSwitches());
    };
    // Warm-up: caches filled, and no queued frame lands in the first measured one.
    for (int i = 0; i < 20; ++i) {
        move(i);
        frame(false);
    }
    for (int i = 0; i < frames; ++i) {
        move(i);
        frame(true);
    }
    const int counted = 10;
    renderer->setCountShadedPixels(true, width, height);
    for (int i = 0; i < counted; ++i) {
        move(frames + i);
        renderer->clearDrawStats();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        scheduler->update(kFrame);
        actions->update(kFrame);
        if (Scene* scene = director->getRunningScene()) scene->visit(renderer, root, 0);
        renderer->render();
        f.shaded += renderer->getShadedPixels();
        AutoreleasePool::getInstance()->clear();
    }
    renderer->setCountShadedPixels(false);
    glFinish();
    const double ms = 1e3 / frames;
    f.update *= ms;
    f.step *= ms;
    f.visit *= ms;
    f.draw *= ms;
    f.wall *= ms;
    f.process *= ms;
    f.batches /= frames;
    f.quads /= frames;
    f.switches /= frames;
    f.shaded /= counted * static_cast<double>(width) * height;
    return f;
}

void print(const char* size, const Figures& f) {
    std::printf(
        "  %-11s wall %7.2f ms  process CPU %7.2f ms  engine thread: update %.3f, actions %.3f, "
        "visit %.3f, render %.3f ms  draw calls %.1f  texture switches %.1f  quads %.0f  shaded %.2f "
        "windows\n",
        size, f.wall, f.process, f.update, f.step, f.visit, f.draw, f.batches, f.switches, f.quads, f.shaded);
}

// Who draws from each texture: the names of the visible sprites and skeletons using it.
struct TextureUser {
    unsigned name = 0;
    const Texture2D* texture = nullptr;
    std::vector<std::string> nodes;
};

void findUsers(Node* node, const std::string& path, std::vector<TextureUser>& users) {
    if (!node->isVisible()) return;
    const std::string here = path.empty() ? node->getName() : path + "/" + node->getName();
    auto add = [&](const Texture2D* texture) {
        if (!texture) return;
        auto it = std::find_if(users.begin(), users.end(),
                               [&](const TextureUser& u) { return u.name == texture->getName(); });
        if (it == users.end()) {
            users.push_back({texture->getName(), texture, {}});
            it = users.end() - 1;
        }
        if (std::find(it->nodes.begin(), it->nodes.end(), here) == it->nodes.end()) it->nodes.push_back(here);
    };
    if (auto* sprite = dynamic_cast<Sprite*>(node)) add(sprite->getTexture());
    if (auto* skeleton = dynamic_cast<skeleton::SkeletonAnimation*>(node)) {
        for (spSlot* slot : skeleton->getSkeleton()->drawOrder) {
            spAttachment* a = slot->attachment;
            if (!a) continue;
            void* object = a->type == SP_ATTACHMENT_REGION
                               ? static_cast<spRegionAttachment*>(a)->rendererObject
                           : a->type == SP_ATTACHMENT_MESH ? static_cast<spMeshAttachment*>(a)->rendererObject
                           : a->type == SP_ATTACHMENT_SKINNED_MESH
                               ? static_cast<spSkinnedMeshAttachment*>(a)->rendererObject
                               : nullptr;
            if (auto* region = static_cast<spAtlasRegion*>(object))
                add(static_cast<Texture2D*>(spAtlasPage_getTexture(region->page)));
        }
    }
    for (Node* child : node->getChildren()) findUsers(child, here, users);
}

void printBreakdown(int width, int height) {
    Director* director = Director::getInstance();
    Renderer* renderer = director->getRenderer();
    renderer->setCountShadedPixels(true, width, height);
    renderer->clearDrawStats();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    Scene* scene = director->getRunningScene();
    if (scene) scene->visit(renderer, Mat4(), 0);
    renderer->render();
    renderer->setCountShadedPixels(false);
    std::vector<TextureUser> users;
    if (scene) findUsers(scene, "", users);
    std::vector<std::pair<unsigned, double>> byTexture = renderer->getShadedPixelsByTexture();
    std::sort(byTexture.begin(), byTexture.end(),
              [](const std::pair<unsigned, double>& a, const std::pair<unsigned, double>& b) {
                  return a.second > b.second;
              });
    const double window = static_cast<double>(width) * height;
    std::printf("  shaded by texture (windows; texture size, opaque; drawn by):\n");
    for (const auto& entry : byTexture) {
        auto it = std::find_if(users.begin(), users.end(),
                               [&](const TextureUser& u) { return u.name == entry.first; });
        std::string who;
        char size[64] = "";
        if (it != users.end()) {
            std::snprintf(size, sizeof size, "%dx%d%s", it->texture->getPixelsWide(),
                          it->texture->getPixelsHigh(), it->texture->isOpaque() ? " opaque" : "");
            for (size_t k = 0; k < it->nodes.size() && k < 4; ++k) who += (k ? ", " : "") + it->nodes[k];
            if (it->nodes.size() > 4) who += ", ... (" + std::to_string(it->nodes.size()) + ")";
        } else {
            who = "(not a sprite or skeleton)";
        }
        std::printf("    %5.3f  %-20s %s\n", entry.second / window, size, who.c_str());
    }
}

int runScene(const Options& o) {
    testsupport::GameStage stage;
    if (!stage.ready()) {
        std::fprintf(stderr, "town map bench: no headless GL\n");
        return 1;
    }
    testsupport::Driver& driver = stage.driver();
    stage.launch();
    if (o.loose) SpriteFrameCache::getInstance()->removePictureSheets();
    if (!stage.waitForScreen(15, 8000)) return 1;
    testsupport::stepMs(driver, 600);
    const bool map = o.scene == "map";
    GameNumber number = 0;
    if (map) {
        driver.tap(testsupport::Driver::find(stage.screen(), "okButtonAnim"));
        if (!stage.waitForScreen(0)) return 1;
        testsupport::stepMs(driver, 6000);  // the morning flight
    } else {
        number = o.scene == "dressup" ? kDressUpRoom : std::atoi(o.scene.c_str());
        Loading::gotoScene(number, nullptr);
        if (!stage.waitForScreen(number)) return 1;
        testsupport::stepMs(driver, 3000);  // the opening animations
    }

    Director* director = Director::getInstance();
    Renderer* renderer = director->getRenderer();
    renderer->setTextureSlotLimit(o.slots);
    renderer->setOpaqueFirst(!o.inOrder);
    Vec2 finger(900, 700);
    int moves = 0;  // across both window sizes, so the finger stays between x 180 and 900
    auto move = [&](int) {
        if (!map) return;
        // 3 points a frame, turning every 4 s: the town scrolls and the hero runs after it.
        finger.x += ((moves++ / 240) % 2 == 0) ? -3.f : 3.f;
        driver.touch(EventTouch::EventCode::MOVED, 0, finger);
        driver.flush();  // delivers the move with one director frame (not measured)
    };
    if (map) {
        driver.touch(EventTouch::EventCode::BEGAN, 0, finger);
        driver.flush();
    }

    std::printf("%s (%u texture slots, opaque quads %s), %d frames:\n",
                map                      ? "town map"
                : number == kDressUpRoom ? "dress-up room"
                                         : ("repair game " + o.scene).c_str(),
                renderer->getTextureSlots(), o.inOrder ? "in order" : "first", o.frames);
    testsupport::bindScreen();
    director->setViewport();
    print("1363 x 768", measure(o.frames, 1363, 768, move));
    if (o.breakdown) printBreakdown(1363, 768);
    {
        testsupport::FrameSize frame(Size(1280, 720));
        Window window(1280, 720);
        renderer->setScreenFramebuffer(static_cast<int>(window.framebuffer()));
        glBindFramebuffer(GL_FRAMEBUFFER, window.framebuffer());
        director->setViewport();
        print("1280 x 720", measure(o.frames, window.width(), window.height(), move));
        renderer->setScreenFramebuffer(static_cast<int>(driver.host()->getDefaultFramebuffer()));
    }
    testsupport::bindScreen();
    director->setViewport();
    if (map) {
        driver.touch(EventTouch::EventCode::ENDED, 0, finger);
        driver.flush();
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
            o.frames = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--scene") && i + 1 < argc)
            o.scene = argv[++i];
        else if (!std::strcmp(argv[i], "--slots") && i + 1 < argc)
            o.slots = static_cast<unsigned>(std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--in-order"))
            o.inOrder = true;
        else if (!std::strcmp(argv[i], "--breakdown"))
            o.breakdown = true;
        else if (!std::strcmp(argv[i], "--loose"))
            o.loose = true;
        else {
            std::fprintf(stderr,
                         "usage: %s [--frames F] [--scene map|dressup|N] [--slots S] [--in-order] "
                         "[--breakdown] [--loose]\n",
                         argv[0]);
            return 2;
        }
    }
    if (ScreenRegistry::registeredNumbers().empty()) return 1;
    // Named here so that the linker keeps the dress-up room's entry.
    static volatile PLoader::CreateSceneSelector room = &P030::createSceneNode;
    (void)room;
    if (!o.scene.empty()) return runScene(o);

    // Every screen in a fresh process: one game boot each, as the game boots once.
    std::vector<std::string> scenes = {"map", "dressup"};
    int games = 0;
    for (GameNumber n : ScreenRegistry::registeredNumbers())
        if (n >= 1 && n <= 12 && games < 3 && (n == 6 || n == 10 || n == 12)) {
            scenes.push_back(std::to_string(n));
            ++games;
        }
    int failed = 0;
    for (const std::string& scene : scenes) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            Options one = o;
            one.scene = scene;
            std::_Exit(runScene(one));
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::printf("%s: failed (status %d)\n", scene.c_str(), status);
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
