/*
 * Starts the one headless host of the process and reads, clears or binds its screen. Work on the
 * screen goes through host(), and when that gives null the callers return empty results or do
 * nothing. readScreen and screenPixelAt first draw a frame whose drawing was held back, so the
 * pixels match the current state of the scene.
 */
#include "support/Headless.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "host/HeadlessHost.h"

namespace testsupport {

engine::HeadlessHost* host() {
    static std::unique_ptr<engine::HeadlessHost> instance;
    static bool tried = false;
    if (!tried) {
        // Set before the attempt, so a machine without GL pays for one failed start and later
        // calls return null at once.
        tried = true;
        auto h = std::make_unique<engine::HeadlessHost>();
        if (h->init()) {
            // The move empties `h`, so the director is attached through `instance`, and only once
            // init has succeeded.
            instance = std::move(h);
            instance->attachDirector();
        } else
            std::fprintf(stderr, "headless host did not start\n");
    }
    return instance.get();
}

engine::HeadlessHost* useDirectorFrames() {
    engine::HeadlessHost* h = host();
    if (h) {
        h->bindDefaultFramebuffer();
        h->attachDirector();
    }
    return h;
}

void stepFrames(int frames) {
    if (auto* h = host()) h->stepFrames(frames);
}

engine::Color4B Pixels::at(int x, int y) const {
    // Outside the picture the answer is a default colour, never a read past the buffer.
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    // Four bytes a pixel, row after row: in a picture 10 wide, (3, 2) is pixel 23 and starts at
    // byte 92.
    const uint8_t* p =
        &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

Pixels Pixels::crop(int x, int y, int w, int h) const {
    Pixels out;
    // A negative start takes its overhang off the size: x = -5 with w = 20 becomes x = 0 with w =
    // 15. The far edges are clipped afterwards because they depend on the corrected start.
    if (x < 0) w += x, x = 0;
    if (y < 0) h += y, y = 0;
    if (x + w > width) w = width - x;
    if (y + h > height) h = height - y;
    if (w <= 0 || h <= 0) return out;
    out.width = w;
    out.height = h;
    out.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // Copied row by row, since a source row is `width` pixels long and a cropped one only `w`.
    for (int row = 0; row < h; ++row)
        std::memcpy(
            &out.rgba[static_cast<size_t>(row) * static_cast<size_t>(w) * 4],
            &rgba[(static_cast<size_t>(y + row) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4],
            static_cast<size_t>(w) * 4);
    return out;
}

namespace {

// A run that holds the scene's drawing back draws the current frame before anyone reads it.
void drawIfHeld() {
    engine::Director* director = engine::Director::getInstance();
    if (director->isSceneDrawHeld()) director->drawScene();
}

}  // namespace

Pixels readScreen() {
    Pixels px;
    auto* h = host();
    if (!h) return px;
    drawIfHeld();
    px.width = static_cast<int>(h->getFrameSize().width);
    px.height = static_cast<int>(h->getFrameSize().height);
    // Resets the size too, so a failed read never leaves a picture that claims pixels it does not
    // hold.
    if (!h->readPixels(0, 0, px.width, px.height, px.rgba)) px = Pixels{};
    return px;
}

engine::Color4B screenPixelAt(int x, int y) {
    auto* h = host();
    if (!h) return {};
    drawIfHeld();
    std::vector<uint8_t> one;
    int height = static_cast<int>(h->getFrameSize().height);
    // Rows are read counting from the top, while the design y counts from the bottom. On a screen
    // 768 high, y = 0 is row 767.
    if (!h->readPixels(x, height - 1 - y, 1, 1, one)) return {};
    return {one[0], one[1], one[2], one[3]};
}

void bindScreen() {
    if (auto* h = host()) h->bindDefaultFramebuffer();
}

void clearScreen(const engine::Color4B& c) {
    auto* h = host();
    if (!h) return;
    h->bindDefaultFramebuffer();
    // glClear respects the scissor box, so one left on by earlier drawing would limit the clear to
    // a part of the screen. The test stays off afterwards.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

bool near(const engine::Color4B& a, const engine::Color4B& b, int tolerance) {
    // Takes the smaller from the larger, so the order of the colours does not matter: 3 and 250
    // differ by 247.
    auto d = [](uint8_t x, uint8_t y) { return x > y ? x - y : y - x; };
    return d(a.r, b.r) <= tolerance && d(a.g, b.g) <= tolerance && d(a.b, b.b) <= tolerance &&
           d(a.a, b.a) <= tolerance;
}

std::string describe(const engine::Color4B& c) {
    char text[48];
    std::snprintf(text, sizeof text, "(%d, %d, %d, %d)", c.r, c.g, c.b, c.a);
    return text;
}

}  // namespace testsupport
