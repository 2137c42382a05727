#pragma once

// The one place where the game's physics calls meet the packaged Box2D 2.4: the few calls that
// differ from the 2.3-style API the game is written against.
#include <box2d/box2d.h>

#include <cstdint>

namespace engine {
class Node;
}

// User data is an integer-sized record in 2.4; the game keeps a node in it.
inline void b2SetUserNode(b2BodyDef& def, engine::Node* node) {
    def.userData.pointer = reinterpret_cast<uintptr_t>(node);
}
inline void b2SetUserNode(b2Body* body, engine::Node* node) {
    body->GetUserData().pointer = reinterpret_cast<uintptr_t>(node);
}
inline engine::Node* b2GetUserNode(const b2Body* body) {
    return reinterpret_cast<engine::Node*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}

// The mouse joint takes a stiffness and a damping in 2.4 rather than a frequency and a ratio.
inline void b2MouseJointDefSetSpring(b2MouseJointDef& def, float frequencyHz, float dampingRatio) {
    b2LinearStiffness(def.stiffness, def.damping, frequencyHz, dampingRatio, def.bodyA, def.bodyB);
}

// A world step has no particle iterations in 2.4; the count is accepted and ignored.
inline void b2WorldStep(b2World* world, float dt, int velocityIterations, int positionIterations,
                        int particleIterations) {
    (void)particleIterations;
    world->Step(dt, velocityIterations, positionIterations);
}
