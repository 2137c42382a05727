#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math/Geometry.h"

namespace engine {

class Clock;

// What the engine needs from whatever owns the GL context and the frame loop. The headless host
// renders into an offscreen framebuffer; a windowed host presents a real surface.
class Host {
public:
    virtual ~Host();

    // Makes the context current on the calling thread, which becomes the engine thread.
    virtual bool init() = 0;
    virtual Size getFrameSize() const = 0;
    // The framebuffer that stands for the screen (0 on a windowed host).
    virtual unsigned getDefaultFramebuffer() const = 0;
    virtual Clock* getClock() = 0;

    // Runs one frame: advances the host clock, calls the frame function, presents.
    virtual void stepFrame() = 0;
    void stepFrames(int count) {
        for (int i = 0; i < count; ++i) stepFrame();
    }
    uint64_t getFrameCount() const { return _frameCount; }

    // What one frame runs (the director's main loop once it is wired in).
    void setFrameFunction(std::function<void()> frame) { _frame = std::move(frame); }

    // RGBA8888 pixels of the screen framebuffer, top row first. False when the rectangle does not fit.
    virtual bool readPixels(int x, int y, int width, int height, std::vector<uint8_t>& out) = 0;

    // The host made most recently and still alive, or null.
    static Host* current();

protected:
    Host();
    // Reads a rectangle (y from the top) of `framebuffer`, whose height is `frameHeight`, into `out`
    // top row first, restoring the framebuffer binding it found. False when the rectangle does not fit.
    static bool readFramebuffer(unsigned framebuffer, int frameWidth, int frameHeight, int x, int y,
                                int width, int height, std::vector<uint8_t>& out);
    void runFrameFunction() {
        if (_frame) _frame();
        ++_frameCount;
    }

private:
    std::function<void()> _frame;
    uint64_t _frameCount = 0;

public:
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
};

}  // namespace engine
