#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/math/Geometry.h"

namespace engine {

enum class ResolutionPolicy {
    // Fills the frame, keeping the aspect; the design area overflows on one axis.
    NO_BORDER,
};

// The window's geometry: frame size in pixels, design resolution and the mapping between them.
// Hosts subclass it for their surface; the maths lives here.
//
// No border: scale = max(frame w / design w, frame h / design h) on both axes; the viewport is the
// design area scaled and centred in the frame; the visible size is frame / scale and the visible
// origin ((design) - (visible size)) / 2.
class GLView : public Ref {
public:
    static GLView* create(const std::string& viewName);
    explicit GLView(const std::string& viewName);

    const std::string& getViewName() const { return _viewName; }

    virtual void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return _frameSize; }
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return _designResolutionSize; }
    ResolutionPolicy getResolutionPolicy() const { return _policy; }

    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    // In frame pixels.
    const Rect& getViewPortRect() const { return _viewPortRect; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    // Sets the GL viewport to a rectangle given in design points.
    virtual void setViewPortInPoints(float x, float y, float width, float height);

protected:
    void updateDesignResolution();

    std::string _viewName;
    Size _frameSize{1363.f, 768.f};
    Size _designResolutionSize{1363.f, 768.f};
    ResolutionPolicy _policy = ResolutionPolicy::NO_BORDER;
    float _scaleX = 1.f;
    float _scaleY = 1.f;
    Rect _viewPortRect{0.f, 0.f, 1363.f, 768.f};
};

}  // namespace engine
