#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/math/Vec2.h"

// A hop along a parabola through the start, a top `height` above the start halfway along, and the
// end. It always travels rightwards by the horizontal span, whichever side the end lies on.
class ParabolaMove : public engine::ActionInterval {
public:
    // Null for a zero span (no parabola passes through the three points) or a bad duration.
    static ParabolaMove* create(float duration, const engine::Vec2& start, const engine::Vec2& end,
                                float height);

    void startWithTarget(engine::Node* target) override;
    void update(float t) override;

    // The coefficients of y = a x^2 + b x + c through the three points; false for a zero span.
    static bool solve(const engine::Vec2& start, const engine::Vec2& end, double height, double& a, double& b,
                      double& c);

private:
    ParabolaMove() = default;
    ~ParabolaMove() override = default;

    engine::Vec2 _start;
    engine::Vec2 _end;
    double _height = 0.0;
    double _a = 0.0;
    double _b = 0.0;
    double _c = 0.0;
    double _span = 0.0;
};
