/*
 * Turns factors into end scales for the interpolation in ScaleTo. The end values depend on the
 * target, so they are computed anew at each start, while the factors stay unchanged for clone and
 * reverse.
 */
#include "engine/actions/ScaleBy.h"

namespace engine {

ScaleBy* ScaleBy::create(float duration, float factor) {
    return create(duration, factor, factor);
}

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    auto* action = new ScaleBy();
    action->initWithScale(duration, factorX, factorY);
    action->_factorX = factorX;
    action->_factorY = factorY;
    action->autorelease();
    return action;
}

ScaleBy* ScaleBy::clone() const {
    return create(_duration, _factorX, _factorY);
}
ScaleBy* ScaleBy::reverse() const {
    return create(_duration, 1.f / _factorX, 1.f / _factorY);
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Needs the start scale that ScaleTo has just read. A start of 2 with a factor of 1.5 ends at
    // 3.
    _endX = _startX * _factorX;
    _endY = _startY * _factorY;
}

}  // namespace engine
