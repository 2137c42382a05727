#include "engine/events/Touch.h"

namespace engine {

namespace {

// Until the director answers the conversion, design space is 768 units high.
constexpr float kDesignHeight = 768.f;

Vec2 toDesign(const Vec2& ui) { return Vec2(ui.x, kDesignHeight - ui.y); }

}  // namespace

void Touch::setTouchInfo(int id, float x, float y) {
    _id = id;
    _previousPoint = _point;
    _point.set(x, y);
    if (!_startCaptured) {
        _startCaptured = true;
        _startPoint = _point;
        _previousPoint = _point;
    }
}

Vec2 Touch::getLocation() const { return toDesign(_point); }
Vec2 Touch::getPreviousLocation() const { return toDesign(_previousPoint); }
Vec2 Touch::getStartLocation() const { return toDesign(_startPoint); }
Vec2 Touch::getDelta() const { return getLocation() - getPreviousLocation(); }

}  // namespace engine
