/*
 * Keeps a frame of fixed shape inside a window of changing size. setFrameSize sets the shape,
 * fitWindow derives the scale and the bars from it, and moveViewport then shifts the base class's
 * viewport by those bars.
 */
#include "host/LetterboxGLView.h"

#include <algorithm>
#include <cmath>

namespace engine {

LetterboxGLView* LetterboxGLView::create(const std::string& viewName) {
    auto* view = new LetterboxGLView(viewName);
    view->autorelease();
    return view;
}

void LetterboxGLView::setFrameSize(float width, float height) {
    // Written as !(x > 0) so that NaN is refused along with zero and negatives.
    if (!(width > 0.f) || !(height > 0.f)) {
        GLView::setFrameSize(width, height);  // logs the refusal
        return;
    }
    _shape.setSize(width, height);
    _window.setSize(width, height);
    _frameRect.setRect(0.f, 0.f, width, height);
    GLView::setFrameSize(width, height);
}

void LetterboxGLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    GLView::setDesignResolutionSize(width, height, policy);
    moveViewport();
}

void LetterboxGLView::fitWindow(float width, float height) {
    if (!(width > 0.f) || !(height > 0.f)) return;
    _window.setSize(width, height);
    // The tighter axis decides: a 1363x768 shape in a 1363x1000 window gets scale 1 and a bar
    // offset of 116.
    const float scale = std::min(width / _shape.width, height / _shape.height);
    const float w = _shape.width * scale, h = _shape.height * scale;
    // Whole-pixel bars, so the frame's edges do not blur into them.
    _frameRect.setRect(std::floor((width - w) / 2.f), std::floor((height - h) / 2.f), w, h);
    GLView::setFrameSize(w, h);
    moveViewport();
}

bool LetterboxGLView::isLetterboxed() const {
    return _frameRect.origin.x > 0.f || _frameRect.origin.y > 0.f;
}

void LetterboxGLView::moveViewport() {
    // This adds to the current origin, so a second call on the same viewport would count the bars
    // twice.
    _viewPortRect.origin.x += _frameRect.origin.x;
    _viewPortRect.origin.y += _frameRect.origin.y;
}

}  // namespace engine
