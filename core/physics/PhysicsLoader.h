#pragma once

#include <map>
#include <memory>
#include <string>

#include "core/physics/PhysicsShapeDef.h"
#include "engine/math/Vec2.h"

class b2Body;

// Reads body shapes drawn in a physics editor (a property list with "metadata" and "bodies"),
// keeps them by name and builds their fixtures on Box2D bodies. Lengths in the file are points and
// are divided by the file's points-per-metre ratio once, on reading.
//
// A file is taken whole or not at all: a missing or non-positive ratio, a polygon with fewer than 3
// or more than 8 points, a polygon that is not convex or has no area, a circle without a radius,
// a negative density or a number that is not finite refuses the file with one log line, and the
// shapes and ratio stay as they were. So nothing handed to Box2D can trip its checks. A name read
// again replaces (and frees) the earlier shape. One loader serves the process; engine thread only.
class PhysicsLoader {
public:
    static PhysicsLoader* getInstance();

    // False when the file was refused (or could not be read).
    bool addShapesWithFile(const std::string& file);
    // Gives every fixture of the shape this filter (kept for later calls) and makes them on the
    // body, in file order. An unknown name, a null body or a world in the middle of a step
    // changes nothing and logs.
    void addFixturesToBody(b2Body* body, const std::string& name, unsigned short category,
                           unsigned short mask, unsigned short group);
    // The same with the filter each fixture has now.
    void addFixturesToBodyWithFilter(b2Body* body, const std::string& name);
    // (0, 0), logged, for an unknown name.
    engine::Vec2 getAnchorPointForShape(const std::string& name) const;
    float getPtmRatio() const { return _ptmRatio; }
    // The shape read under the name, or null.
    const PhysicsShapeDef* getShape(const std::string& name) const;
    void reset();

private:
    PhysicsLoader() = default;
    PhysicsShapeDef* usableShape(b2Body* body, const std::string& name, const char* caller);

    std::map<std::string, std::unique_ptr<PhysicsShapeDef>> _shapes;
    float _ptmRatio = 0.f;
};
