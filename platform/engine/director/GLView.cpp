/*
 * Computes how a design area covers a frame of another shape, and turns design points into GL
 * viewport pixels. A change of frame or design size passes through updateDesignResolution, so the
 * scale and the viewport rectangle stay in step with both sizes; the visible area is derived from
 * them on each call.
 */
#include "engine/director/GLView.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace engine {

GLView* GLView::create(const std::string& viewName) {
    GLView* view = new GLView(viewName);
    view->autorelease();
    return view;
}

GLView::GLView(const std::string& viewName) : _viewName(viewName) {}

void GLView::setFrameSize(float width, float height) {
    // Keeps a zero scale out of getVisibleSize, which divides by it; NaN fails the test too.
    if (!(width > 0.f) || !(height > 0.f)) {
        log("GLView::setFrameSize: %g x %g is not a frame size", width, height);
        return;
    }
    _frameSize.setSize(width, height);
    updateDesignResolution();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (!(width > 0.f) || !(height > 0.f)) {
        log("GLView::setDesignResolutionSize: %g x %g is not a design size", width, height);
        return;
    }
    _designResolutionSize.setSize(width, height);
    _policy = policy;
    updateDesignResolution();
}

void GLView::updateDesignResolution() {
    // For a 1000 x 1000 frame and a 500 x 250 design the ratios are 2 and 4, so the scale is 4 and
    // the viewport is 2000 x 1000 at (-500, 0). The visible size is then 250 x 250 with its origin
    // at (125, 0).
    const float scale = std::max(_frameSize.width / _designResolutionSize.width,
                                 _frameSize.height / _designResolutionSize.height);
    _scaleX = _scaleY = scale;
    const float width = _designResolutionSize.width * scale;
    const float height = _designResolutionSize.height * scale;
    _viewPortRect.setRect((_frameSize.width - width) / 2.f, (_frameSize.height - height) / 2.f, width,
                          height);
}

Size GLView::getVisibleSize() const {
    return Size(_frameSize.width / _scaleX, _frameSize.height / _scaleY);
}

Vec2 GLView::getVisibleOrigin() const {
    const Size visible = getVisibleSize();
    return Vec2((_designResolutionSize.width - visible.width) / 2.f,
                (_designResolutionSize.height - visible.height) / 2.f);
}

void GLView::setViewPortInPoints(float x, float y, float width, float height) {
    // Rounded to the nearest pixel, since a bare cast would truncate.
    glViewport(static_cast<GLint>(std::lround(x * _scaleX + _viewPortRect.origin.x)),
               static_cast<GLint>(std::lround(y * _scaleY + _viewPortRect.origin.y)),
               static_cast<GLsizei>(std::lround(width * _scaleX)),
               static_cast<GLsizei>(std::lround(height * _scaleY)));
}

}  // namespace engine
