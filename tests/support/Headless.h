#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Color.h"

namespace engine {
class HeadlessHost;
}

namespace testsupport {

// The process's headless host, booted on first use (EGL surfaceless, 1363 x 768 offscreen screen,
// virtual clock, fixed seed) with its framebuffer bound. Null, with the reason logged, when no GL
// is available; tests skip then.
engine::HeadlessHost* host();

// Makes stepped frames director frames again (after a test ran its own frame function), with the
// screen bound. Returns the host, or null without GL.
engine::HeadlessHost* useDirectorFrames();

// Steps `frames` frames of the host (clock +1/60 s each, the frame function, present).
void stepFrames(int frames);

// Pixels of the screen, top row first, RGBA.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    engine::Color4B at(int x, int y) const;                  // y counted from the top
    Pixels crop(int x, int y, int width, int height) const;  // clipped to the picture
};
Pixels readScreen();
// The pixel at design coordinates (x from the left, y from the bottom, as the engine draws).
engine::Color4B screenPixelAt(int x, int y);

// Binds the screen framebuffer with the full viewport.
void bindScreen();

// Clears the screen framebuffer to a colour (and depth/stencil), with the full viewport.
void clearScreen(const engine::Color4B& color);

// True when every channel differs by at most `tolerance`.
bool near(const engine::Color4B& a, const engine::Color4B& b, int tolerance = 1);
std::string describe(const engine::Color4B& c);

}  // namespace testsupport

#define SKIP_WITHOUT_GL()                                           \
    do {                                                            \
        if (!testsupport::host()) GTEST_SKIP() << "no headless GL"; \
    } while (0)
