#pragma once

#include <string>

#include "engine/director/GLView.h"

namespace engine {

// The window's view: the game lays its screens out once, for the frame it was launched in, so a
// window resized later keeps that frame's shape. The frame is scaled to the largest size of that
// shape the window holds and centred, with bars on the two other sides; the viewport is moved by the
// bars, so drawing, scissor boxes and touches all land inside the frame.
class LetterboxGLView : public GLView {
public:
    static LetterboxGLView* create(const std::string& viewName);
    explicit LetterboxGLView(const std::string& viewName) : GLView(viewName) {}

    // A frame that fills the window: the shape the screens are laid out for from now on.
    void setFrameSize(float width, float height) override;
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy) override;

    // The window is now `width` x `height` pixels: the frame keeps its shape inside it.
    void fitWindow(float width, float height);

    // In window pixels, y up: where the frame is drawn.
    const Rect& getFrameRect() const { return _frameRect; }
    bool isLetterboxed() const;

private:
    void moveViewport();

    Size _shape{1363.f, 768.f};
    Rect _frameRect{0.f, 0.f, 1363.f, 768.f};
    Size _window{1363.f, 768.f};
};

}  // namespace engine
