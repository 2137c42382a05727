#pragma once

#include "engine/physics/b2compat.h"

// Finds the dynamic fixture under a point (metres): the first one whose shape holds the point.
class QueryCallback : public b2QueryCallback {
public:
    explicit QueryCallback(const b2Vec2& point) : _point(point) {}
    ~QueryCallback() override = default;

    bool ReportFixture(b2Fixture* fixture) override;
    b2Fixture* getFixture() const { return _fixture; }

private:
    b2Vec2 _point;
    b2Fixture* _fixture = nullptr;
};
