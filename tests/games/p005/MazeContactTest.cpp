#include <gtest/gtest.h>

#include <memory>

#include "engine/node/Node.h"
#include "engine/physics/b2compat.h"
#include "games/p005/ContactListener.h"
#include "games/p005/QueryCallback.h"

namespace {

// A ball pushed into a static body: the listener notes the contact and, for a body with a node
// (the exit), that node; a wall has none.
b2Body* circle(b2World& world, b2BodyType type, b2Vec2 at, float radius) {
    b2BodyDef def;
    def.type = type;
    def.position = at;
    b2Body* body = world.CreateBody(&def);
    b2CircleShape shape;
    shape.m_radius = radius;
    body->CreateFixture(&shape, 1.f);
    return body;
}

TEST(MazeContact, AWallLeavesNoNodeAndTheExitNamesItself) {
    for (bool exit : {false, true}) {
        SCOPED_TRACE(exit ? "exit" : "wall");
        b2World world(b2Vec2(0.f, 0.f));
        ContactListener listener;
        world.SetContactListener(&listener);
        engine::Node* exitNode = engine::Node::create();
        b2Body* target = circle(world, b2_staticBody, b2Vec2(2.f, 0.f), 0.5f);
        if (exit) b2SetUserNode(target, exitNode);
        b2Body* ball = circle(world, b2_dynamicBody, b2Vec2(0.f, 0.f), 0.5f);
        ball->SetLinearVelocity(b2Vec2(5.f, 0.f));
        EXPECT_FALSE(listener.isContact());
        for (int i = 0; i < 60 && !listener.isContact(); ++i) world.Step(1.f / 60.f, 10, 10);
        EXPECT_TRUE(listener.isContact());
        EXPECT_EQ(listener.getContactNode(), exit ? exitNode : nullptr);
        world.SetContactListener(nullptr);
    }
}

// Only a dynamic body under the finger is found; a point beside the ball or on a wall finds none.
TEST(MazeContact, TheFingerFindsOnlyTheBallUnderIt) {
    b2World world(b2Vec2(0.f, 0.f));
    b2Body* ball = circle(world, b2_dynamicBody, b2Vec2(0.f, 0.f), 0.7f);
    circle(world, b2_staticBody, b2Vec2(3.f, 0.f), 0.7f);
    struct Case {
        b2Vec2 point;
        bool found;
    };
    for (const Case& c : {Case{b2Vec2(0.2f, 0.2f), true}, Case{b2Vec2(0.69f, 0.f), true},
                          Case{b2Vec2(0.6f, 0.6f), false}, Case{b2Vec2(3.f, 0.f), false}}) {
        QueryCallback query(c.point);
        b2AABB box;
        box.lowerBound = c.point - b2Vec2(0.001f, 0.001f);
        box.upperBound = c.point + b2Vec2(0.001f, 0.001f);
        world.QueryAABB(&query, box);
        EXPECT_EQ(query.getFixture() != nullptr, c.found) << c.point.x << ", " << c.point.y;
        if (query.getFixture()) {
            EXPECT_EQ(query.getFixture()->GetBody(), ball);
        }
    }
}

}  // namespace
