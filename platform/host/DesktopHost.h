#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/events/EventTouch.h"
#include "host/Host.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

// The desktop window: an SDL2 window with an OpenGL ES 2.0 context (RGBA8, depth 24, stencil 8) and
// the real clock. The mouse is finger 0; with Ctrl held when the button goes down, a second finger
// mirrors the mouse through the window centre, so dragging in and out pinches and dragging around
// rotates. Esc is the back key, F1 the menu key; minimising and restoring the window send the app to
// the background and back. Any window size works: the director's no-border policy fits the design
// area to it. A window resized later keeps the shape it opened with, letterboxed (LetterboxGLView):
// the screens were laid out for that shape.
class DesktopHost : public Host {
public:
    struct Options {
        int width = 1363;
        int height = 768;
        std::string title = "Mirel Game";
        bool visible = true;
        // Shrinks width x height, keeping its shape, until the window fits the display's usable
        // bounds (never grows it).
        bool fitDisplay = false;
    };

    explicit DesktopHost(Options options);
    DesktopHost() : DesktopHost(Options()) {}
    ~DesktopHost() override;

    bool init() override;
    Size getFrameSize() const override;
    unsigned getDefaultFramebuffer() const override { return 0; }
    Clock* getClock() override;

    // Handles window input, runs the frame function, then presents.
    void stepFrame() override;
    // Reads the back buffer: call it from the frame function or the capture hook, before presenting.
    bool readPixels(int x, int y, int width, int height, std::vector<uint8_t>& out) override;

    bool shouldQuit() const { return _quit; }
    void requestQuit() { _quit = true; }
    // Where a window point (in window coordinates, y down) lands in design space.
    Vec2 windowToDesign(int x, int y) const;
    SDL_Window* getWindow() const { return _window; }

    // Seconds since the previous frame started (0 for the first frame).
    float getFrameDelta() const { return _frameDelta; }

    // Runs after the frame function and before the buffers swap (screenshots).
    void setCaptureHook(std::function<void()> hook) { _captureHook = std::move(hook); }
    void setLifecycleHandlers(std::function<void()> background, std::function<void()> foreground) {
        _onBackground = std::move(background);
        _onForeground = std::move(foreground);
    }

private:
    void pumpEvents();
    void handleEvent(const SDL_Event& event);
    void deliverMouse(EventTouch::EventCode code, int x, int y);
    void updateFrameSize();
    void fitToDisplay(int& width, int& height, int borderWidth, int borderHeight) const;
    void clearBars();

    Options _options;
    SDL_Window* _window = nullptr;
    void* _context = nullptr;  // SDL_GLContext
    bool _ready = false;
    bool _quit = false;
    bool _mouseDown = false;
    bool _secondFinger = false;
    bool _inBackground = false;
    int64_t _lastFrameMicros = -1;
    float _frameDelta = 0.f;
    int _drawableWidth = 0;
    int _drawableHeight = 0;
    std::function<void()> _captureHook;
    std::function<void()> _onBackground;
    std::function<void()> _onForeground;
};

}  // namespace engine
