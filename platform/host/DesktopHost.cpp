/*
 * Opens an SDL window with an OpenGL ES 2.0 context, sets up the director's view, the clock and
 * the random generator, and then runs one frame per stepFrame() call. A step measures time, drains
 * SDL events and, unless the window is minimised, runs the frame function, blackens the letterbox
 * bars, calls the capture hook and swaps. Mouse and key events become touches and keys during the
 * drain. The drawable size in pixels, kept by updateFrameSize(), is shared by input mapping, bar
 * clearing and pixel reads. Until init() has succeeded, stepFrame() and readPixels() do nothing.
 */
#include "host/DesktopHost.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/events/EventDispatcher.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/Renderer.h"
#include "host/LetterboxGLView.h"

#include <algorithm>
#include <cmath>

namespace engine {

DesktopHost::DesktopHost(Options options) : _options(std::move(options)) {}

// Context, window, subsystem: each goes before what it was made from. After a failed init() the
// handles are null and _ready is false, so nothing is released twice.
DesktopHost::~DesktopHost() {
    if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    if (_window) SDL_DestroyWindow(_window);
    if (_ready) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A second call after success changes nothing. Failure paths undo the earlier steps themselves,
// because the destructor quits SDL video only once _ready is set.
bool DesktopHost::init() {
    if (_ready) return true;
    // GLES through EGL works on X11 and Wayland alike, and with the offscreen driver when there is
    // no display at all.
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("desktop host: SDL video did not start: %s", SDL_GetError());
        return false;
    }
    // SDL uses these attributes when it creates the window and its context, so setting them after
    // SDL_CreateWindow would be too late for the pixel format.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    int width = _options.width, height = _options.height;
    // There is no window yet whose borders could be measured, so this first fit assumes none.
    if (_options.fitDisplay) fitToDisplay(width, height, 0, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= _options.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    _window = SDL_CreateWindow(_options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, flags);
    if (!_window) {
        log("desktop host: no window: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    int top = 0, left = 0, bottom = 0, right = 0;
    if (_options.fitDisplay && SDL_GetWindowBordersSize(_window, &top, &left, &bottom, &right) == 0 &&
        top + left + bottom + right > 0) {
        // The title bar and frame are known only now; they have to fit as well.
        const int w = width, h = height;
        fitToDisplay(width, height, left + right, top + bottom);
        if (width != w || height != h) {
            SDL_SetWindowSize(_window, width, height);
            SDL_SetWindowPosition(_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
    }
    SDL_GLContext context = SDL_GL_CreateContext(_window);
    if (!context) {
        log("desktop host: no OpenGL ES 2.0 context: %s", SDL_GetError());
        SDL_DestroyWindow(_window);
        _window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    _context = context;
    SDL_GL_MakeCurrent(_window, context);
    SDL_GL_SetSwapInterval(1);
    _ready = true;
    GLProgram::preloadNamed();
    Director::getInstance()->getRenderer()->setScreenFramebuffer(0);

    // The window's view keeps the launch frame's shape when the window is resized.
    Director::getInstance()->setOpenGLView(LetterboxGLView::create("Mirel Game"));
    Clock::install(SystemClock::instance());
    // Seeded from the time, so runs differ; HeadlessHost uses a fixed seed instead.
    Random::shared().seed(static_cast<uint32_t>(SystemClock::instance()->nowMicros()));
    // Has to follow setOpenGLView: the first call hands the view its launch size. With no view it
    // would store the size and return, and later calls with the same size would be skipped.
    updateFrameSize();
    log("desktop host: %s, %d x %d", reinterpret_cast<const char*>(glGetString(GL_RENDERER)), _drawableWidth,
        _drawableHeight);
    return true;
}

Size DesktopHost::getFrameSize() const {
    return Size(static_cast<float>(_drawableWidth), static_cast<float>(_drawableHeight));
}

Clock* DesktopHost::getClock() {
    return SystemClock::instance();
}

// Scales both sides by one factor, the smallest of 1 and the two ratios of free space to size. For
// 1363 x 768 on a usable 1280 x 720 without borders the ratios are about 0.939 and 0.9375; the
// second wins and gives 1277 x 720. Both arguments stay as they were when the bounds are unknown
// or the window already fits.
void DesktopHost::fitToDisplay(int& width, int& height, int borderWidth, int borderHeight) const {
    SDL_Rect bounds;
    if (SDL_GetDisplayUsableBounds(0, &bounds) != 0 || bounds.w <= borderWidth || bounds.h <= borderHeight) {
        log("desktop host: the display's size is unknown (%s); the window is %d x %d", SDL_GetError(), width,
            height);
        return;
    }
    const double scale = std::min({1.0, static_cast<double>(bounds.w - borderWidth) / width,
                                   static_cast<double>(bounds.h - borderHeight) / height});
    if (scale >= 1.0) return;
    const int w = std::max(1, static_cast<int>(std::floor(width * scale)));
    const int h = std::max(1, static_cast<int>(std::floor(height * scale)));
    log("desktop host: %d x %d does not fit the display's usable %d x %d; the window is %d x %d", width,
        height, bounds.w, bounds.h, w, h);
    width = w;
    height = h;
}

// Works in drawable pixels, which can outnumber window points. The first size becomes the view's
// frame size; later ones go to fitWindow, which keeps the launch shape.
void DesktopHost::updateFrameSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    if (w <= 0 || h <= 0) return;  // minimised
    if (w == _drawableWidth && h == _drawableHeight) return;
    const bool first = _drawableWidth == 0;
    _drawableWidth = w;
    _drawableHeight = h;
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    if (!view) return;
    auto* letterbox = dynamic_cast<LetterboxGLView*>(view);
    if (first || !letterbox)
        view->setFrameSize(static_cast<float>(w), static_cast<float>(h));
    else
        letterbox->fitWindow(static_cast<float>(w), static_cast<float>(h));
    director->setViewport();
}

// Paints the strips outside the view's frame black with scissored clears, then puts the scissor
// box, scissor switch and clear colour back so later drawing finds the GL state it left. With a
// 1000 x 500 drawable and a frame from x 100 to 900 at full height, the bars are 100 wide at x 0
// and x 900; the two horizontal ones have height 0 and are skipped.
void DesktopHost::clearBars() {
    const auto* view = dynamic_cast<const LetterboxGLView*>(Director::getInstance()->getOpenGLView());
    if (!view || !view->isLetterboxed()) return;
    // What the screens draw past their frame (the no-border overflow) would show in the bars.
    const Rect& frame = view->getFrameRect();
    // The near edges round down and the far edges up, so a pixel the frame covers partly is not
    // blackened: 100.5 to 900.5 becomes 100 to 901.
    const int x0 = static_cast<int>(frame.origin.x), y0 = static_cast<int>(frame.origin.y);
    const int x1 = static_cast<int>(std::ceil(frame.getMaxX())),
              y1 = static_cast<int>(std::ceil(frame.getMaxY()));
    const GLboolean scissorWas = glIsEnabled(GL_SCISSOR_TEST);
    GLint box[4];
    GLfloat clear[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    const int bars[4][4] = {{0, 0, x0, _drawableHeight},
                            {x1, 0, _drawableWidth - x1, _drawableHeight},
                            {0, 0, _drawableWidth, y0},
                            {0, y1, _drawableWidth, _drawableHeight - y1}};
    for (const auto& bar : bars) {
        if (bar[2] <= 0 || bar[3] <= 0) continue;
        glScissor(bar[0], bar[1], bar[2], bar[3]);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glScissor(box[0], box[1], box[2], box[3]);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    if (!scissorWas) glDisable(GL_SCISSOR_TEST);
}

// Needs a view on the director. For an 800 x 600 window with a 1600 x 1200 drawable, viewport
// origin 0 and scale 2, the point (100, 50) becomes pixel (200, 100) and lands at (100, 550).
Vec2 DesktopHost::windowToDesign(int x, int y) const {
    // Window points to drawable pixels (they differ on high-density screens), then through the
    // no-border viewport into design space with y up.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(_window, &ww, &wh);
    const float px = static_cast<float>(x) * static_cast<float>(_drawableWidth) / static_cast<float>(ww);
    const float py = static_cast<float>(y) * static_cast<float>(_drawableHeight) / static_cast<float>(wh);
    const GLView* view = Director::getInstance()->getOpenGLView();
    const Rect& vp = view->getViewPortRect();
    return Vec2((px - vp.origin.x) / view->getScaleX(),
                (static_cast<float>(_drawableHeight) - py - vp.origin.y) / view->getScaleY());
}

void DesktopHost::deliverMouse(EventTouch::EventCode code, int x, int y) {
    int ids[2] = {0, 1};
    Vec2 points[2];
    points[0] = windowToDesign(x, y);
    int count = 1;
    if (_secondFinger) {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(_window, &ww, &wh);
        // Mirrored in window coordinates, before the mapping: in an 800 x 600 window a mouse at
        // (300, 200) puts the second finger at (500, 400).
        points[1] = windowToDesign(ww - x, wh - y);
        count = 2;
    }
    Director::getInstance()->getEventDispatcher()->handleTouches(code, count, ids, points);
}

void DesktopHost::handleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            _quit = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT || _mouseDown) break;
            _mouseDown = true;
            // Ctrl is sampled at the press; pressing or releasing it during a drag does not change
            // the number of fingers.
            _secondFinger = (SDL_GetModState() & KMOD_CTRL) != 0;
            deliverMouse(EventTouch::EventCode::BEGAN, e.button.x, e.button.y);
            break;
        case SDL_MOUSEMOTION:
            if (_mouseDown) deliverMouse(EventTouch::EventCode::MOVED, e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT || !_mouseDown) break;
            // Delivered before the flags are cleared, since deliverMouse reads _secondFinger and
            // would otherwise leave finger 1 without its end.
            deliverMouse(EventTouch::EventCode::ENDED, e.button.x, e.button.y);
            _mouseDown = false;
            _secondFinger = false;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break;
            EventKeyboard::KeyCode code = EventKeyboard::KeyCode::KEY_NONE;
            if (e.key.keysym.sym == SDLK_ESCAPE) code = EventKeyboard::KeyCode::KEY_BACK;
            if (e.key.keysym.sym == SDLK_F1) code = EventKeyboard::KeyCode::KEY_MENU;
            if (code != EventKeyboard::KeyCode::KEY_NONE)
                Director::getInstance()->getEventDispatcher()->handleKey(code, e.type == SDL_KEYDOWN);
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                    if (!_inBackground) {
                        _inBackground = true;
                        if (_mouseDown) {
                            // The finger is gone with the window; tell the listeners so nothing
                            // stays held.
                            deliverMouse(EventTouch::EventCode::CANCELLED, 0, 0);
                            _mouseDown = _secondFinger = false;
                        }
                        if (_onBackground) _onBackground();
                    }
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    // Either event may report the return; the flag lets the first one through, so
                    // the handler runs once per trip to the background.
                    if (_inBackground) {
                        _inBackground = false;
                        if (_onForeground) _onForeground();
                    }
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    updateFrameSize();
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

void DesktopHost::pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
}

void DesktopHost::stepFrame() {
    if (!_ready) return;
    const int64_t now = SystemClock::instance()->nowMicros();
    _frameDelta = _lastFrameMicros < 0 ? 0.f : static_cast<float>(now - _lastFrameMicros) / 1e6f;
    // Moves on in background steps too, so the first frame after a restore measures from the last
    // idle step and not from the moment of minimising.
    _lastFrameMicros = now;
    // Comes before the background test, so a minimise stops this very step and a restore resumes
    // in it.
    pumpEvents();
    if (_inBackground) {
        // The loop is stopped in the background; do not spin.
        SDL_Delay(16);
        return;
    }
    runFrameFunction();
    // Ahead of the capture hook, so screenshots show the black bars too.
    clearBars();
    if (_captureHook) _captureHook();
    SDL_GL_SwapWindow(_window);
}

bool DesktopHost::readPixels(int x, int y, int width, int height, std::vector<uint8_t>& out) {
    return _ready && readFramebuffer(0, _drawableWidth, _drawableHeight, x, y, width, height, out);
}

}  // namespace engine
