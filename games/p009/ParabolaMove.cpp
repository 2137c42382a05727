/*
 * Moves a node along y = a x^2 + b x + c in its parent's coordinates. The factory solves the curve
 * once just to refuse points that have none. When the action starts, the curve is solved again and
 * the coefficients kept, and the node is put at the start. Each update then turns the elapsed
 * fraction into x and reads y from the curve.
 */
#include "games/p009/ParabolaMove.h"

#include <cmath>

#include "engine/node/Node.h"

ParabolaMove* ParabolaMove::create(float duration, const engine::Vec2& start, const engine::Vec2& end,
                                   float height) {
    double a = 0.0, b = 0.0, c = 0.0;
    if (!solve(start, end, static_cast<double>(height), a, b, c)) return nullptr;
    auto* move = new ParabolaMove();
    if (!move->initWithDuration(duration)) {
        delete move;
        return nullptr;
    }
    move->_start = start;
    move->_end = end;
    move->_height = static_cast<double>(height);
    move->autorelease();
    return move;
}

// From (0, 0) to (4, 0) with height 4 the middle point is (2, 4), which gives a = -1, b = 4 and c
// = 0.
bool ParabolaMove::solve(const engine::Vec2& start, const engine::Vec2& end, double height, double& a,
                         double& b, double& c) {
    const double x1 = start.x, y1 = start.y;
    const double span = std::fabs(static_cast<double>(end.x) - x1);
    // With no span the three points stand on one vertical line and the system has no solution.
    if (!(span > 0.0)) return false;
    const double x2 = x1 + span / 2.0, y2 = y1 + static_cast<double>(static_cast<float>(height));
    const double x3 = x1 + span, y3 = end.y;
    const double d12 = x1 * x1 - x2 * x2;
    const double d13 = x1 * x1 - x3 * x3;
    const double den = (x1 - x3) * d12 - (x1 - x2) * d13;
    // d12 is also 0 when x1 and x2 are opposites, such as -1 and 1, and a could not be divided
    // out.
    if (den == 0.0 || d12 == 0.0) return false;
    b = ((y1 - y3) * d12 - (y1 - y2) * d13) / den;
    a = ((y1 - y2) - b * (x1 - x2)) / d12;
    c = y1 - a * x1 * x1 - b * x1;
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

void ParabolaMove::startWithTarget(engine::Node* target) {
    engine::ActionInterval::startWithTarget(target);
    _span = std::fabs(static_cast<double>(_end.x) - static_cast<double>(_start.x));
    // The end is taken as lying to the right by the span, as the motion does.
    solve(_start, engine::Vec2(_start.x + static_cast<float>(_span), _end.y), _height, _a, _b, _c);
    if (target) target->setPosition(_start);
}

void ParabolaMove::update(float t) {
    engine::Node* target = getTarget();
    if (!target) return;
    const double x = static_cast<double>(_start.x) + static_cast<double>(t) * _span;
    const double y = _a * x * x + _b * x + _c;
    target->setPosition(engine::Vec2(static_cast<float>(x), static_cast<float>(y)));
}
