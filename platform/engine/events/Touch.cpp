/*
 * Records a finger's current, previous and start points in UI space and converts them to design
 * space through the Director whenever a getter asks.
 */
#include "engine/events/Touch.h"

#include "engine/director/Director.h"

namespace engine {

namespace {

Vec2 toDesign(const Vec2& ui) {
    return Director::getInstance()->convertToGL(ui);
}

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

Vec2 Touch::getLocation() const {
    return toDesign(_point);
}
Vec2 Touch::getPreviousLocation() const {
    return toDesign(_previousPoint);
}
Vec2 Touch::getStartLocation() const {
    return toDesign(_startPoint);
}
Vec2 Touch::getDelta() const {
    // Both ends are converted before subtracting, so the delta follows design space's upward y.
    return getLocation() - getPreviousLocation();
}

}  // namespace engine
