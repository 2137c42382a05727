#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

// The game in the window comes from its splash (which draws nothing) to the home page's sky by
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

TEST(LaunchOptions, RejectsUnknownAndMalformedArguments) {
    EXPECT_EQ(run(std::string(MIREL_HEADLESS_EXE) + " --bogus > /dev/null 2>&1"), 2);
    EXPECT_EQ(run(std::string(MIREL_HEADLESS_EXE) + " --size 12 > /dev/null 2>&1"), 2);
    EXPECT_EQ(run(std::string(MIREL_HEADLESS_EXE) + " --frames > /dev/null 2>&1"), 2);
    for (const char* tap : {"10,10", "10,10@", "-1,5@3", "10,10@4x"})
        EXPECT_EQ(run(std::string(MIREL_HEADLESS_EXE) + " --tap " + tap + " > /dev/null 2>&1"), 2) << tap;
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
