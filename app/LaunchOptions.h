#pragma once

#include <string>

namespace app {

// Command-line settings shared by the desktop game and the headless runner.
struct LaunchOptions {
    std::string resourceFolder = "resources";
    std::string writableFolder;  // empty: a folder beside the working directory
    int width = 1363;
    int height = 768;
    bool sizeGiven = false;  // --size was passed: the window takes it as it is
    int frames = 0;          // 0: run until closed (desktop) / 180 frames (headless)
    std::string screenshotPath;
    // A layout file inside the resource folder to show instead of the demo scene.
    std::string layoutPath;
    bool hidden = false;
    // Desktop: step the director by exactly 1/60 s a frame instead of by the real clock, so a
    // window run draws the same frames as a headless one.
    bool fixedStep = false;

    // False, with the reason printed, for an unknown or malformed argument.
    bool parse(int argc, char** argv);
    static const char* usage();
};

}  // namespace app
