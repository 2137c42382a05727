#pragma once

#include <cstdint>

#include "engine/base/Clock.h"
#include "host/Host.h"

namespace engine {

// Runs the engine with no window: Mesa's surfaceless EGL platform, an ES 2.0 context, and an
// offscreen RGBA8 framebuffer with a depth24-stencil8 buffer bound in place of the screen. Time moves
// only when a frame is stepped (1/60 s each) and the random source gets a fixed seed, so two runs
// draw the same pixels.
class HeadlessHost : public Host {
public:
    static constexpr int kDefaultWidth = 1363;
    static constexpr int kDefaultHeight = 768;
    static constexpr uint32_t kRandomSeed = 20260101u;

    explicit HeadlessHost(int width = kDefaultWidth, int height = kDefaultHeight);
    ~HeadlessHost() override;

    bool init() override;
    Size getFrameSize() const override {
        return Size(static_cast<float>(_width), static_cast<float>(_height));
    }
    unsigned getDefaultFramebuffer() const override { return _framebuffer; }
    Clock* getClock() override { return &_clock; }
    VirtualClock& virtualClock() { return _clock; }

    void stepFrame() override;
    bool readPixels(int x, int y, int width, int height, std::vector<uint8_t>& out) override;

    // Gives the offscreen screen a new size (its picture is lost) and, when the director is
    // attached, the view the same frame size: a window of another shape. False before init or for
    // a size that is not one.
    bool setScreenSize(int width, int height);

    // Binds the screen framebuffer and the full viewport again (after a test bound its own).
    void bindDefaultFramebuffer();

    // Makes each stepped frame one director frame (dt 1/60 s) on a view of this frame size, and
    // records director end requests instead of ending.
    void attachDirector();
    int getEndRequests() const { return _endRequests; }

private:
    void shutdown();
    void allocateScreen();

    int _width;
    int _height;
    VirtualClock _clock;
    void* _display = nullptr;  // EGLDisplay
    void* _context = nullptr;  // EGLContext
    void* _surface = nullptr;  // EGLSurface, only when surfaceless contexts are not offered
    unsigned _framebuffer = 0;
    unsigned _colorTexture = 0;
    unsigned _depthStencil = 0;
    bool _ready = false;
    int64_t _steppedFrames = 0;
    int _endRequests = 0;
};

}  // namespace engine
