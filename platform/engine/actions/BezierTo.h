#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/math/Vec2.h"

namespace engine {

// A cubic Bezier path: the target's position at the start, two control points and the end point.
struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint1;
    Vec2 controlPoint2;
};

// Moves the target along a cubic Bezier path from where it is to the end point (all points in
// the parent's space). Other movement is carried along, as with MoveBy.
class BezierTo : public ActionInterval {
public:
    static BezierTo* create(float duration, const BezierConfig& config);

    BezierTo* clone() const override;

    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    BezierTo() = default;

    BezierConfig _config;
    Vec2 _start;
    Vec2 _previous;
    Vec2 _carried;
};

}  // namespace engine
