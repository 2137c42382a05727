/*
 * Keeps a ribbon moving with a followed node and lets each ribbon remove itself once it has faded.
 * start makes a ribbon and schedules update, which places it every frame; end undoes both. Only
 * the current ribbon has its owner set, and that link is cut from whichever side goes first, so
 * neither keeps a pointer to a dead object.
 */
#include "core/effects/MotionStreakEx.h"

namespace p004 {

using MotionStreakCustom = MotionStreakEx::MotionStreakCustom;

MotionStreakCustom* MotionStreakCustom::create(float fade, float minSeg, float stroke,
                                               const engine::Color3B& color, const std::string& texture) {
    auto* ribbon = new MotionStreakCustom();
    if (!ribbon->initWithFade(fade, minSeg, stroke, color, texture)) {
        delete ribbon;
        return nullptr;
    }
    ribbon->autorelease();
    return ribbon;
}

void MotionStreakCustom::clearPointStates() {
    for (float& state : _pointState) state = 0.f;
}

// A ribbon without points counts as live and goes on updating; it is done only when it has points
// and none has a state above 0.
void MotionStreakCustom::update(float dt) {
    bool live = _points.empty();
    for (float state : _pointState) live = live || state > 0.f;
    if (live) {
        engine::MotionStreak::update(dt);
        return;
    }
    // Every point has faded: the ribbon is done. Leaving the parent drops its last reference, so
    // nothing may touch this object afterwards.
    if (_owner) _owner->ribbonGone(this);
    _owner = nullptr;
    removeFromParentAndCleanup(true);
}

MotionStreakEx* MotionStreakEx::createStreak(float fade, float minSeg, float stroke,
                                             const engine::Color3B& color, const std::string& texture) {
    auto* streak = new MotionStreakEx();
    if (!streak->init(fade, minSeg, stroke, color, texture)) {
        delete streak;
        return nullptr;
    }
    streak->autorelease();
    return streak;
}

// Someone else may still hold the ribbon, and its update would then call back into a destroyed
// owner.
MotionStreakEx::~MotionStreakEx() {
    if (_ribbon) _ribbon->setOwner(nullptr);
}

bool MotionStreakEx::init(float fade, float minSeg, float stroke, const engine::Color3B& color,
                          const std::string& texture) {
    if (!engine::Node::init()) return false;
    _fade = fade;
    _minSeg = minSeg;
    _stroke = stroke;
    _color = color;
    _texture = texture;
    return true;
}

// The caller must pass null here, or call end, before the followed node is destroyed, because
// update reads it every frame.
void MotionStreakEx::followNode(engine::Node* node) {
    _followed = node;
}

void MotionStreakEx::setParticle(const std::string& file, float value) {
    _particleFile = file;
    _particleValue = value;
}

// If no ribbon can be made, the current one stays in use. Otherwise the earlier one loses its
// owner, is no longer moved and fades where it is.
void MotionStreakEx::start() {
    MotionStreakCustom* ribbon = MotionStreakCustom::create(_fade, _minSeg, _stroke, _color, _texture);
    if (!ribbon) return;
    if (_ribbon) _ribbon->setOwner(nullptr);  // an earlier ribbon stays until it fades or goes
    _ribbon = ribbon;
    ribbon->setOwner(this);
    ribbon->setFastMode(false);
    ribbon->clearPointStates();
    addChild(ribbon);
    scheduleUpdate();
}

// Takes away only the current ribbon; ones replaced by start fade by themselves. The followed node
// is kept, so another start resumes with it.
void MotionStreakEx::end() {
    unscheduleUpdate();
    if (_ribbon) {
        MotionStreakCustom* ribbon = _ribbon;
        _ribbon = nullptr;
        ribbon->setOwner(nullptr);
        ribbon->removeFromParentAndCleanup(true);
    }
}

// Goes through world space because the two nodes may have different parents. With plain unscaled
// parents, a node at (10, 20) in a parent at (100, 50) is at (110, 70) in the world; if this node
// stands at (30, 0), the ribbon goes to (80, 70).
void MotionStreakEx::update(float) {
    if (!_followed || !_ribbon) return;
    engine::Node* parent = _followed->getParent();
    const engine::Vec2 world =
        parent ? parent->convertToWorldSpace(_followed->getPosition()) : _followed->getPosition();
    _ribbon->setPosition(convertToNodeSpace(world));
}

// The comparison keeps a ribbon that is no longer current from clearing the pointer to its
// successor.
void MotionStreakEx::ribbonGone(MotionStreakCustom* ribbon) {
    if (_ribbon == ribbon) _ribbon = nullptr;
}

}  // namespace p004
