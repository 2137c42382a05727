/*
 * Runs the engine without a window: it makes an OpenGL ES 2.0 context current through EGL, draws
 * into its own texture-backed framebuffer and steps a manual clock by a sixtieth of a second per
 * frame. init() brings up display, context, framebuffer, clock, random seed and silent audio in
 * that order; attachDirector() then ties the director's main loop to stepFrame(). Neither the
 * clock nor the seed depends on real time. shutdown() undoes the EGL and GL setup and also serves
 * the failure paths of init().
 */
#include "host/HeadlessHost.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/Renderer.h"

#ifndef EGL_PLATFORM_SURFACELESS_MESA
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif

namespace engine {

HeadlessHost::HeadlessHost(int width, int height) : _width(width), _height(height) {}

HeadlessHost::~HeadlessHost() {
    shutdown();
}

// Handles are stored in members as soon as they exist, so a later failure can call shutdown() to
// release what was made.
bool HeadlessHost::init() {
    if (_ready) return true;
    // Keep anything beyond ES 2.0 out, whatever the caller's environment says about it.
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
    setenv("EGL_PLATFORM", "surfaceless", 0);
#if defined(__SANITIZE_THREAD__)
    // llvmpipe's rasteriser threads are not instrumented, so ThreadSanitizer reports their own
    // locking; drawing on the calling thread gives the same pixels.
    setenv("LP_NUM_THREADS", "0", 1);
#endif

    EGLDisplay display = EGL_NO_DISPLAY;
    // The extension function is looked up at run time because EGL may not offer it; eglGetDisplay
    // is the fallback when it is absent or yields no display.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay)
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        log("headless host: no EGL display (error 0x%x)", eglGetError());
        return false;
    }
    _display = display;
    eglBindAPI(EGL_OPENGL_ES_API);

    const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_ES2_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_ALPHA_SIZE,
                                    8,
                                    EGL_DEPTH_SIZE,
                                    24,
                                    EGL_STENCIL_SIZE,
                                    8,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig succeeds even when nothing matches, so the count has to be tested too.
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) {
        log("headless host: no RGBA8 pbuffer config with depth 24 and stencil 8");
        shutdown();
        return false;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
        log("headless host: cannot create an ES 2.0 context (error 0x%x)", eglGetError());
        shutdown();
        return false;
    }
    _context = context;

    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    bool surfaceless = extensions && std::strstr(extensions, "EGL_KHR_surfaceless_context");
    EGLSurface surface = EGL_NO_SURFACE;
    // Without surfaceless support a context needs some surface to become current; 1 x 1 is enough,
    // since drawing goes to the framebuffer object.
    if (!surfaceless) {
        const EGLint pbufferAttribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, pbufferAttribs);
        _surface = surface;
    }
    if (!eglMakeCurrent(display, surface, surface, context)) {
        log("headless host: cannot make the context current (error 0x%x)", eglGetError());
        shutdown();
        return false;
    }

    // The screen: an RGBA8 colour texture with a packed depth-stencil renderbuffer.
    glGenTextures(1, &_colorTexture);
    glBindTexture(GL_TEXTURE_2D, _colorTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &_depthStencil);
    allocateScreen();
    glGenFramebuffers(1, &_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _colorTexture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthStencil);
    // ES 2.0 has no combined depth-stencil attachment point, so the one renderbuffer is attached
    // twice.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthStencil);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log("headless host: screen framebuffer incomplete (0x%x)", status);
        shutdown();
        return false;
    }
    glViewport(0, 0, _width, _height);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    Clock::install(&_clock);
    Random::shared().seed(kRandomSeed);
    // Silent sound that keeps time by this clock and records what it was asked.
    AudioEngine::setBackend(std::make_unique<RecordingAudioBackend>());
    _ready = true;
    GLProgram::preloadNamed();
    Director::getInstance()->getRenderer()->setScreenFramebuffer(static_cast<int>(_framebuffer));
    return true;
}

// Gives the texture and the renderbuffer new storage under their existing names, so the
// framebuffer keeps its attachments when setScreenSize() calls this again. The new contents are
// undefined until cleared.
void HeadlessHost::allocateScreen() {
    glBindTexture(GL_TEXTURE_2D, _colorTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, _width, _height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, _depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, _width, _height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
}

// Fails before init() and for sizes of zero or less, leaving the screen as it is. An unchanged
// size is accepted and still clears the screen. The view gets its new frame size before the
// viewport is set.
bool HeadlessHost::setScreenSize(int width, int height) {
    if (!_ready || width <= 0 || height <= 0) return false;
    if (width != _width || height != _height) {
        _width = width;
        _height = height;
        allocateScreen();
    }
    // The clear acts on whatever framebuffer is bound, so the screen has to be bound first.
    bindDefaultFramebuffer();
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    Director* director = Director::getInstance();
    if (GLView* view = director->getOpenGLView()) {
        view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
        director->setViewport();
    }
    return true;
}

// Can run on a half-finished init() and more than once: handles are tested before release and then
// reset, so a second call finds no display and a later init() starts afresh.
void HeadlessHost::shutdown() {
    EGLDisplay display = static_cast<EGLDisplay>(_display);
    // A clock installed by someone else since then stays in place; ours must go, because it is a
    // member and dies with this host.
    if (_ready && Clock::get() == &_clock) Clock::install(nullptr);
    if (display != EGL_NO_DISPLAY && display) {
        // GL names belong to their context. With another one current the deletes would hit its
        // objects, and destroying our context frees ours anyway.
        if (_context && eglGetCurrentContext() == static_cast<EGLContext>(_context)) {
            if (_framebuffer) glDeleteFramebuffers(1, &_framebuffer);
            if (_depthStencil) glDeleteRenderbuffers(1, &_depthStencil);
            if (_colorTexture) glDeleteTextures(1, &_colorTexture);
        }
        // A context that is still current is merely marked for destruction, so it is released
        // first.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (_surface) eglDestroySurface(display, static_cast<EGLSurface>(_surface));
        if (_context) eglDestroyContext(display, static_cast<EGLContext>(_context));
        eglTerminate(display);
    }
    _framebuffer = _depthStencil = _colorTexture = 0;
    _display = _context = _surface = nullptr;
    _ready = false;
}

void HeadlessHost::bindDefaultFramebuffer() {
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glViewport(0, 0, _width, _height);
}

// The director must already have its view. The end hook holds a pointer to this host, so it must
// not fire after the host is gone; it just counts requests and does not stop the stepping. The
// main loop is told 1/60 s each time, in line with the clock.
void HeadlessHost::attachDirector() {
    Director* director = Director::getInstance();
    director->getOpenGLView()->setFrameSize(static_cast<float>(_width), static_cast<float>(_height));
    director->setProjection(Director::Projection::_2D);
    director->setEndHook([this] { ++_endRequests; });
    setFrameFunction([director] { director->mainLoop(1.f / 60.f); });
}

void HeadlessHost::stepFrame() {
    // Whole frames in microseconds, so 60 frames are exactly one second and no rounding drifts.
    int64_t before = _steppedFrames * 1000000 / 60;
    ++_steppedFrames;
    // Integer division makes steps of 16666, 16667 and 16667 microseconds, 50000 for three frames;
    // adding 16667 each time would gain 20 microseconds a second.
    _clock.advanceMicros(_steppedFrames * 1000000 / 60 - before);
    // Follows the clock's advance, so the frame sees its own time.
    runFrameFunction();
    // Nothing to present offscreen; finishing keeps a frame's work inside the frame when timing.
    if (_ready) glFlush();
}

bool HeadlessHost::readPixels(int x, int y, int width, int height, std::vector<uint8_t>& out) {
    return _ready && readFramebuffer(_framebuffer, _width, _height, x, y, width, height, out);
}

}  // namespace engine
