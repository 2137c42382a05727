#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include <SDL.h>

#include <cmath>
#include <vector>

#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/layers/LayerColor.h"
#include "engine/node/Scene.h"
#include "host/DesktopHost.h"
#include "host/LetterboxGLView.h"
#include "support/Golden.h"

namespace {

int run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool haveXvfb() {
    return run("command -v xvfb-run > /dev/null 2>&1") == 0;
}

}  // namespace

// The window and the offscreen host must draw the same picture: same viewport maths, same GL
// state, same frame stepping. A layout screen is compared, since the game's own screens start
// animations when their worker-thread loads arrive, which is not on the same frame in both runs.
TEST(DesktopWindow, ScreenshotMatchesHeadlessRun) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string dir = testsupport::freshTempDir("desktop_window");
    const std::string common = " --resources " MIREL_PACK_DIR " --writable " + dir +
                               "/w --frames 200 --layout game/json/demo_1x.json";
    ASSERT_EQ(run(std::string("EGL_PLATFORM=surfaceless ") + MIREL_HEADLESS_EXE + common + " --screenshot " +
                  dir + "/headless.png > " + dir + "/headless.log 2>&1"),
              0);
    // A screen larger than the window, so the window keeps its requested size.
    ASSERT_EQ(
        run(std::string("env -u EGL_PLATFORM xvfb-run -a -s '-screen 0 1600x900x24' ") + MIREL_GAME_EXE +
            common + " --fixed-step --screenshot " + dir + "/window.png > " + dir + "/window.log 2>&1"),
        0)
        << "see " << dir << "/window.log";

    const testsupport::Pixels headless = testsupport::loadPng(dir + "/headless.png");
    const testsupport::Pixels window = testsupport::loadPng(dir + "/window.png");
    ASSERT_EQ(headless.width, 1363);
    ASSERT_EQ(window.width, headless.width);
    ASSERT_EQ(window.height, headless.height);
    EXPECT_TRUE(testsupport::matchesGolden(window, dir + "/headless.png", 1));
}

// The game in the window comes from its splash picture to the home page's sky by
// itself.
TEST(DesktopWindow, TheGameReachesTheHomePageByItself) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string dir = testsupport::freshTempDir("desktop_home");
    ASSERT_EQ(
        run(std::string("env -u EGL_PLATFORM xvfb-run -a -s '-screen 0 1600x900x24' ") + MIREL_GAME_EXE +
            " --resources " MIREL_PACK_DIR " --writable " + dir +
            "/w --frames 200 --fixed-step --screenshot " + dir + "/window.png > " + dir + "/window.log 2>&1"),
        0)
        << "see " << dir << "/window.log";
    const testsupport::Pixels window = testsupport::loadPng(dir + "/window.png");
    ASSERT_EQ(window.width, 1363);
    EXPECT_TRUE(testsupport::near(window.at(20, 20), engine::Color4B(120, 200, 240, 255), 2))
        << testsupport::describe(window.at(20, 20));
}

// A display narrower than the design: without --size the window opens at the largest size of the
// design's shape that fits, so nothing is cut at the sides, and the game fills it.
TEST(DesktopWindow, OpensAtTheDesignShapeThatFitsASmallDisplay) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string dir = testsupport::freshTempDir("desktop_small");
    ASSERT_EQ(
        run(std::string("env -u EGL_PLATFORM xvfb-run -a -s '-screen 0 1280x800x24' ") + MIREL_GAME_EXE +
            " --resources " MIREL_PACK_DIR " --writable " + dir +
            "/w --frames 200 --fixed-step --screenshot " + dir + "/window.png > " + dir + "/window.log 2>&1"),
        0)
        << "see " << dir << "/window.log";
    const testsupport::Pixels window = testsupport::loadPng(dir + "/window.png");
    EXPECT_EQ(window.width, 1280);
    EXPECT_EQ(window.height, 721);  // 1280 x 768 / 1363, down to a whole pixel
    // The home page's sky in both top corners: the design's width is all on screen.
    for (int x : {20, window.width - 20})
        EXPECT_TRUE(testsupport::near(window.at(x, 20), engine::Color4B(120, 200, 240, 255), 2))
            << x << ": " << testsupport::describe(window.at(x, 20));
}

// The test below needs a display; this one gives it a virtual one and runs it in a process of its
// own.
TEST(DesktopWindow, AResizedWindowKeepsItsShapeWithBars) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string dir = testsupport::freshTempDir("desktop_resize");
    const int status =
        run(std::string("env -u EGL_PLATFORM MIREL_TEST_UNDER_XVFB=1 xvfb-run -a -s '-screen 0 "
                        "1600x900x24' /proc/") +
            std::to_string(::getpid()) + "/exe --gtest_filter=DesktopWindowUnderXvfb.* > " + dir +
            "/run.log 2>&1");
    EXPECT_EQ(status, 0) << "see " << dir << "/run.log";
}

TEST(DesktopWindowUnderXvfb, AResizeLetterboxesTheLaunchFrame) {
    if (!std::getenv("MIREL_TEST_UNDER_XVFB"))
        GTEST_SKIP() << "run by DesktopWindow.AResizedWindowKeepsItsShapeWithBars";
    using namespace engine;
    DesktopHost::Options options;
    options.fitDisplay = true;
    DesktopHost host(options);
    ASSERT_TRUE(host.init());
    ASSERT_EQ(host.getFrameSize().width, 1363.f);  // it fits the 1600 x 900 screen as it is
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    ASSERT_NE(dynamic_cast<LetterboxGLView*>(view), nullptr);
    view->setFrameSize(1363.f, 768.f);
    view->setDesignResolutionSize(1363.f, 768.f, ResolutionPolicy::NO_BORDER);
    director->setViewport();
    // Red over the design area, and past it where the no-border overflow would show.
    Scene* scene = Scene::create();
    LayerColor* red = LayerColor::create(Color4B(255, 0, 0, 255), 3000.f, 3000.f);
    red->setPosition(-1000.f, -1000.f);
    scene->addChild(red);
    director->runWithScene(scene);
    host.setFrameFunction([director] { director->mainLoop(1.f / 60.f); });
    std::vector<uint8_t> pixels;
    host.setCaptureHook([&] { host.readPixels(0, 0, 1280, 400, pixels); });

    SDL_SetWindowSize(host.getWindow(), 1280, 400);
    for (int i = 0; i < 30 && host.getFrameSize().height != 400.f; ++i) host.stepFrame();
    host.stepFrame();
    ASSERT_EQ(host.getFrameSize().width, 1280.f);
    ASSERT_EQ(host.getFrameSize().height, 400.f);

    // The screens keep the size they were laid out for.
    EXPECT_NEAR(director->getVisibleSize().width, 1363.f, 0.5f);
    EXPECT_NEAR(director->getVisibleSize().height, 768.f, 0.5f);
    // The frame: 400 high, 1363 x 400 / 768 wide, centred.
    const float frameWidth = 1363.f * 400.f / 768.f;
    const int left = static_cast<int>(std::floor((1280.f - frameWidth) / 2.f));
    const int right = left + static_cast<int>(frameWidth);
    // Touches at the frame's corners land on the design's corners; the window's top left is in the bar.
    const Vec2 topLeft = host.windowToDesign(left, 0), bottomRight = host.windowToDesign(right, 400);
    EXPECT_NEAR(topLeft.x, 0.f, 2.f);
    EXPECT_NEAR(topLeft.y, 768.f, 2.f);
    EXPECT_NEAR(bottomRight.x, 1363.f, 2.f);
    EXPECT_NEAR(bottomRight.y, 0.f, 2.f);
    EXPECT_LT(host.windowToDesign(0, 0).x, -10.f);

    ASSERT_EQ(pixels.size(), 1280u * 400u * 4u);
    auto red_at = [&](int x, int y) { return pixels[(static_cast<size_t>(y) * 1280 + x) * 4]; };
    for (int y : {0, 200, 399}) {
        EXPECT_EQ(red_at(left / 2, y), 0) << "left bar, row " << y;
        EXPECT_EQ(red_at((right + 1280) / 2, y), 0) << "right bar, row " << y;
        EXPECT_EQ(red_at(left + 2, y), 255) << "frame's left edge, row " << y;
        EXPECT_EQ(red_at(right - 3, y), 255) << "frame's right edge, row " << y;
    }
}

// The headless runner logs the numbered platform requests as the window does, the first real
// scene's one among them.
TEST(HeadlessRun, LogsThePlatformRequestsAsTheWindowDoes) {
    const std::string dir = testsupport::freshTempDir("headless_bridge");
    const std::string log = dir + "/run.log";
    ASSERT_EQ(run(std::string("EGL_PLATFORM=surfaceless ") + MIREL_HEADLESS_EXE +
                  " --resources " MIREL_PACK_DIR " --writable " + dir + "/w --frames 240 > " + log + " 2>&1"),
              0);
    EXPECT_EQ(run("grep -q 'bridge: #14 \"\"' " + log), 0) << "see " << log;
}

// A pack whose home layout stops halfway: the game says why and ends from its splash instead of
// showing an empty home page.
TEST(HeadlessRun, AHomeLayoutThatCannotBeReadEndsTheGameWithOneLine) {
    const std::string dir = testsupport::freshTempDir("headless_cut_home");
    const std::string home = dir + "/pack/game/json/p043_homepage.json";
    ASSERT_EQ(run("cp -r " MIREL_PACK_DIR " " + dir +
                  "/pack && head -c 2000 " MIREL_PACK_DIR "/game/json/p043_homepage.json > " + home),
              0);
    const std::string log = dir + "/run.log";
    ASSERT_EQ(run(std::string("EGL_PLATFORM=surfaceless ") + MIREL_HEADLESS_EXE + " --resources " + dir +
                  "/pack --writable " + dir + "/w --frames 100000 > " + log + " 2>&1"),
              0)
        << "see " << log;
    EXPECT_EQ(
        run("test $(grep -c 'p043_homepage.json cannot be read; the game cannot start' " + log + ") -eq 1"),
        0)
        << "see " << log;
    EXPECT_NE(run("grep -q 'bridge: #14' " + log), 0) << "no home page was shown, see " << log;
}

TEST(LaunchOptions, RejectsUnknownAndMalformedArguments) {
    EXPECT_EQ(run(std::string(MIREL_HEADLESS_EXE) + " --bogus > /dev/null 2>&1"), 2);
    EXPECT_EQ(run(std::string(MIREL_HEADLESS_EXE) + " --size 12 > /dev/null 2>&1"), 2);
    EXPECT_EQ(run(std::string(MIREL_HEADLESS_EXE) + " --frames > /dev/null 2>&1"), 2);
}

// The run command opens a layout screen of the pack: through the deciphering file layer (the
// second-generation demo is enciphered) and a relative resource folder.
TEST(HeadlessRun, OpensLayoutScreensOfBothGenerations) {
    const std::string dir = testsupport::freshTempDir("headless_layouts");
    for (const char* layout : {"game/json/demo_1x.json", "game/json/demo_2x.json"}) {
        const std::string log = dir + "/run.log";
        ASSERT_EQ(
            run(std::string("cd " MIREL_PACK_DIR "/.. && EGL_PLATFORM=surfaceless ") + MIREL_HEADLESS_EXE +
                " --resources pack --writable " + dir + "/w --frames 10 --layout " + layout +
                " --screenshot " + dir + "/shot.png > " + log + " 2>&1"),
            0);
        EXPECT_NE(run("grep -q 'did not open' " + log), 0) << layout << " did not open, see " << log;
        const testsupport::Pixels shot = testsupport::loadPng(dir + "/shot.png");
        ASSERT_EQ(shot.width, 1363);
        size_t lit = 0;
        for (size_t i = 0; i + 3 < shot.rgba.size(); i += 4)
            if (shot.rgba[i] | shot.rgba[i + 1] | shot.rgba[i + 2]) ++lit;
        EXPECT_GT(lit, shot.rgba.size() / 4 / 50) << layout << " drew almost nothing";
    }
}
