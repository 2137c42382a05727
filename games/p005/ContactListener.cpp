/*
 * Records each new Box2D contact over the last: a flag, and body A's node if A is static,
 * otherwise B's.
 */
#include "games/p005/ContactListener.h"

void ContactListener::BeginContact(b2Contact* contact) {
    _contact = true;
    b2Body* a = contact->GetFixtureA()->GetBody();
    b2Body* b = contact->GetFixtureB()->GetBody();
    _contactNode = a->GetType() == b2_staticBody ? b2GetUserNode(a) : b2GetUserNode(b);
}
