#pragma once

#include "engine/physics/b2compat.h"

namespace engine {
class Node;
}

// Notes the first contact of the maze ball with anything, and whether it was the exit (the only
// static body with a node); a wall leaves the node null. The flag stays until the scene clears it.
class ContactListener : public b2ContactListener {
public:
    ContactListener() = default;
    ~ContactListener() override = default;

    void BeginContact(b2Contact* contact) override;

    bool isContact() const { return _contact; }
    void setContact(bool contact) { _contact = contact; }
    engine::Node* getContactNode() const { return _contactNode; }
    void setContactNode(engine::Node* node) { _contactNode = node; }

private:
    bool _contact = false;
    engine::Node* _contactNode = nullptr;
};
