/*
 * Blends each scale axis linearly between the value read at the start and a stored end value.
 * Creation and initWithScale fix the end, startWithTarget captures the beginning, and update
 * writes both axes from these without reading the node again. Other changes to the scale during
 * the run are therefore overwritten.
 */
#include "engine/actions/ScaleTo.h"

#include "engine/node/Node.h"

namespace engine {

ScaleTo* ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* action = new ScaleTo();
    action->initWithScale(duration, scaleX, scaleY);
    action->autorelease();
    return action;
}

bool ScaleTo::initWithScale(float duration, float scaleX, float scaleY) {
    // The end fields are protected state that a subclass may replace when it starts.
    _endX = scaleX;
    _endY = scaleY;
    return initWithDuration(duration);
}

ScaleTo* ScaleTo::clone() const {
    return create(_duration, _endX, _endY);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _startX = target->getScaleX();
    _startY = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!_target) return;
    // Written so that t = 1 gives the end scale exactly.
    _target->setScaleX(_startX * (1.f - t) + _endX * t);
    _target->setScaleY(_startY * (1.f - t) + _endY * t);
}

}  // namespace engine
