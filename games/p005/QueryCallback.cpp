/*
 * Keeps the first match and returns false, which ends the Box2D query there.
 */
#include "games/p005/QueryCallback.h"

bool QueryCallback::ReportFixture(b2Fixture* fixture) {
    b2Body* body = fixture->GetBody();
    if (body->GetType() == b2_dynamicBody && fixture->TestPoint(_point)) {
        _fixture = fixture;
        return false;
    }
    return true;
}
