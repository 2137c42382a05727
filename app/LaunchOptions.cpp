/*
 * Turns the command line into launch settings, walking the arguments once from left to right. An
 * option that takes a value consumes the following argument too, and a repeated option overwrites
 * its earlier value. The first bad argument stops the walk, leaving the settings read before it in
 * place.
 */
#include "app/LaunchOptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace app {

const char* LaunchOptions::usage() {
    return "options: --resources DIR  --layout game/json/FILE.json  --writable DIR  --size WxH  --frames N  "
           "--screenshot FILE.png  --hidden  --fixed-step";
}

bool LaunchOptions::parse(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Null after the last argument, which is the one case needValue rejects; a following
        // option would be taken as the value.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        auto needValue = [&]() {
            if (value) return true;
            std::fprintf(stderr, "%s needs a value\n%s\n", arg, usage());
            return false;
        };
        if (!std::strcmp(arg, "--resources")) {
            if (!needValue()) return false;
            resourceFolder = value, ++i;
        } else if (!std::strcmp(arg, "--writable")) {
            if (!needValue()) return false;
            writableFolder = value, ++i;
        } else if (!std::strcmp(arg, "--size")) {
            if (!needValue()) return false;
            // Both numbers must be read and be positive: 800x600 passes, while 800 alone yields
            // one number and fails.
            if (std::sscanf(value, "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
                std::fprintf(stderr, "--size wants WIDTHxHEIGHT, got %s\n", value);
                return false;
            }
            sizeGiven = true;
            ++i;
        } else if (!std::strcmp(arg, "--frames")) {
            if (!needValue()) return false;
            // Text that is not a number gives 0, the same as leaving the option out.
            frames = std::atoi(value), ++i;
        } else if (!std::strcmp(arg, "--layout")) {
            if (!needValue()) return false;
            layoutPath = value, ++i;
        } else if (!std::strcmp(arg, "--screenshot")) {
            if (!needValue()) return false;
            screenshotPath = value, ++i;
        } else if (!std::strcmp(arg, "--hidden")) {
            hidden = true;
        } else if (!std::strcmp(arg, "--fixed-step")) {
            fixedStep = true;
        } else if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            std::printf("%s\n", usage());
            // Help ends the process here with status 0, so the caller never sees it as a failed
            // parse.
            std::exit(0);
        } else {
            std::fprintf(stderr, "unknown argument %s\n%s\n", arg, usage());
            return false;
        }
    }
    return true;
}

}  // namespace app
