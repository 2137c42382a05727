/*
 * Turns a property list of body shapes into Box2D fixture definitions and later makes fixtures
 * from them on bodies. addShapesWithFile checks the ratio, passes each body's entries through
 * readFixtures into a local map, and moves that map into _shapes once the whole file has passed.
 * The two addFixtures methods look the shape up through usableShape, point each stored definition
 * at the shape it owns and call CreateFixture. A file therefore has to be loaded before its names
 * can be used.
 */
#include "core/physics/PhysicsLoader.h"

#include <cmath>
#include <vector>

#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/value/GeometryFromString.h"
#include "engine/value/Value.h"

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;
using engine::Vec2;

namespace {

void logLine(const char* function, const std::string& message) {
    engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", function, message.c_str());
}

// The result points into the map, so it holds only as long as the map does. Null lets a caller
// tell a missing key from a stored zero.
const Value* find(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

// A missing key reads as 0, so a fixture without "density" gets density 0, and a circle without
// "radius" gets radius 0 and is refused later.
float floatOf(const ValueMap& map, const char* key) {
    const Value* v = find(map, key);
    return v ? v->asFloat() : 0.f;
}

bool finite(const Vec2& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Why Box2D could not take these points as a polygon (metres), or "" when it can. Box2D wants 3 to
// 8 points, welds points closer than half a linear slop, drops collinear ones and needs an area
// left over; it would assert on anything less.
std::string polygonProblem(const std::vector<b2Vec2>& points) {
    const size_t n = points.size();
    if (n < 3 || n > static_cast<size_t>(b2_maxPolygonVertices))
        return "a polygon has " + std::to_string(n) + " points (3 to " +
               std::to_string(b2_maxPolygonVertices) + " allowed)";
    // This has to come before the geometric tests: comparisons with NaN are false, so a bad point
    // would pass the distance and area checks.
    for (const b2Vec2& p : points)
        if (!p.IsValid()) return "a polygon point is not a number";
    // Both sides are squared, which avoids a square root. The limit is a full linear slop, twice
    // the distance at which Box2D starts to weld points.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (b2DistanceSquared(points[i], points[j]) < b2_linearSlop * b2_linearSlop)
                return "a polygon has two points in the same place";
    // Convex: every point lies on the same side of every edge (or on it), one way round.
    int turn = 0;
    // The first non-zero cross product sets the turn and later ones must agree, so either winding
    // is accepted. For (0,0), (2,0), (0.5,0.5), (0,2) the first edge gives 1 for the third point,
    // but the second edge gives -2 for the fourth, so the polygon is refused.
    for (size_t i = 0; i < n; ++i) {
        const b2Vec2 a = points[i], edge = points[(i + 1) % n] - a;
        for (size_t k = 0; k < n; ++k) {
            if (k == i || k == (i + 1) % n) continue;
            const float side = b2Cross(edge, points[k] - a);
            if (side == 0.f) continue;
            const int sign = side > 0.f ? 1 : -1;
            if (turn == 0) turn = sign;
            if (sign != turn) return "a polygon is not convex";
        }
    }
    // Sums a fan of triangles around point 0, which gives twice the signed area: a unit square
    // adds 0 + 1 + 1 + 0 = 2, halved to 1. Points all on one line leave turn at 0 and pass the
    // convexity loop, so they are caught here.
    float area = 0.f;
    for (size_t i = 0; i < n; ++i) area += b2Cross(points[i] - points[0], points[(i + 1) % n] - points[0]);
    if (std::fabs(area) * 0.5f <= 10.f * b2_epsilon) return "a polygon has no area";
    return std::string();
}

// Reads one fixture entry into `out`; returns why it cannot be taken, or "".
std::string readFixtures(const ValueMap& entry, float ratio, std::vector<PhysicsFixtureDef>& out) {
    b2FixtureDef base;
    base.userData.pointer = 0;
    base.friction = floatOf(entry, "friction");
    base.density = floatOf(entry, "density");
    base.restitution = floatOf(entry, "restitution");
    const Value* sensor = find(entry, "isSensor");
    base.isSensor = sensor && sensor->asBool();
    const Value* category = find(entry, "filter_categoryBits");
    const Value* mask = find(entry, "filter_maskBits");
    const Value* group = find(entry, "filter_groupIndex");
    // Missing filter keys become 0, not Box2D's own defaults; with mask 0 and group 0 the fixture
    // collides with nothing. The casts keep the low 16 bits, so 65535 and -1 both give a mask of
    // 0xFFFF.
    base.filter.categoryBits = static_cast<uint16_t>(category ? category->asInt() : 0);
    base.filter.maskBits = static_cast<uint16_t>(mask ? mask->asInt() : 0);
    base.filter.groupIndex = static_cast<int16_t>(group ? group->asInt() : 0);
    // Finiteness is tested before the sign, because NaN < 0 is false and would get past the
    // density check.
    if (!std::isfinite(base.friction) || !std::isfinite(base.restitution) || !std::isfinite(base.density))
        return "a fixture's material is not a number";
    if (base.density < 0.f) return "a fixture has a negative density";
    const Value* callback = find(entry, "userdataCbValue");
    const int callbackValue = callback ? callback->asInt() : 0;
    const Value* typeValue = find(entry, "fixture_type");
    const std::string type = typeValue ? typeValue->asString() : std::string();

    // Each shape gets its own copy of the entry's material, filter and callback value, so an entry
    // with three polygons yields three fixtures that differ only in shape.
    auto add = [&](std::unique_ptr<b2Shape> shape) {
        PhysicsFixtureDef def;
        def.fixture = base;
        def.shape = std::move(shape);
        def.callbackValue = callbackValue;
        out.push_back(std::move(def));
    };
    if (type == "POLYGON") {
        const Value* polygons = find(entry, "polygons");
        if (!polygons || polygons->getType() != Value::Type::VECTOR)
            return "a polygon fixture has no polygons";
        // An empty list adds no fixtures and is not a problem.
        for (const Value& polygon : polygons->asValueVector()) {
            std::vector<b2Vec2> points;
            for (const Value& point : polygon.asValueVector()) {
                const Vec2 p = engine::PointFromString(point.asString());
                // With a ratio of 32 the point (64, 32) becomes (2, 1) metres. The division comes
                // before polygonProblem because its limits are in metres.
                points.emplace_back(p.x / ratio, p.y / ratio);
            }
            const std::string problem = polygonProblem(points);
            // Polygons added before this one stay in `out`; the caller drops the whole half-read
            // shape.
            if (!problem.empty()) return problem;
            auto shape = std::make_unique<b2PolygonShape>();
            // Set copies the points, so the local vector may go. It may also reorder them while
            // building the hull.
            shape->Set(points.data(), static_cast<int32>(points.size()));
            add(std::move(shape));
        }
    } else if (type == "CIRCLE") {
        const Value* circle = find(entry, "circle");
        if (!circle || circle->getType() != Value::Type::MAP) return "a circle fixture has no circle";
        const ValueMap& c = circle->asValueMap();
        const float radius = floatOf(c, "radius") / ratio;
        const Value* position = find(c, "position");
        const Vec2 centre = position ? engine::PointFromString(position->asString()) : Vec2::ZERO;
        if (!std::isfinite(radius) || radius <= 0.f) return "a circle has no radius";
        if (!finite(centre)) return "a circle's position is not a number";
        auto shape = std::make_unique<b2CircleShape>();
        shape->m_radius = radius;
        shape->m_p.Set(centre.x / ratio, centre.y / ratio);
        add(std::move(shape));
    }
    // Any other type makes no fixture.
    return std::string();
}

}  // namespace

PhysicsLoader* PhysicsLoader::getInstance() {
    static PhysicsLoader* instance = new PhysicsLoader();  // lives for the process
    return instance;
}

bool PhysicsLoader::addShapesWithFile(const std::string& file) {
    const auto refuse = [&file](const std::string& why) {
        logLine("addShapesWithFile", file + ": " + why + "; nothing loaded");
        return false;
    };
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(file);
    if (path.empty()) return refuse("not found");
    const ValueMap root = files->getValueMapFromFile(path);
    const Value* metadata = find(root, "metadata");
    if (!metadata || metadata->getType() != Value::Type::MAP) return refuse("no metadata");
    const Value* ratioValue = find(metadata->asValueMap(), "ptm_ratio");
    const float ratio = ratioValue ? ratioValue->asFloat() : 0.f;
    // Everything readFixtures divides by this ratio, so zero has to be stopped here. A missing key
    // was read as 0 and ends here too.
    if (!std::isfinite(ratio) || ratio <= 0.f)
        return refuse("the points-per-metre ratio is missing or not above 0");
    const Value* bodies = find(root, "bodies");
    if (!bodies || bodies->getType() != Value::Type::MAP) return refuse("no bodies");

    // New shapes gather here first. A refusal at a later body destroys them with this map, before
    // _shapes or _ptmRatio has been touched.
    std::map<std::string, std::unique_ptr<PhysicsShapeDef>> read;
    for (const auto& body : bodies->asValueMap()) {
        const ValueMap& b = body.second.asValueMap();
        const Value* fixtures = find(b, "fixtures");
        // Such a body is skipped without refusing the file, and a shape loaded earlier under the
        // same name stays in place.
        if (!fixtures || fixtures->asValueVector().empty()) continue;  // no fixture entries, no shape
        auto shape = std::make_unique<PhysicsShapeDef>();
        const Value* anchor = find(b, "anchorpoint");
        shape->anchorPoint = anchor ? engine::PointFromString(anchor->asString()) : Vec2::ZERO;
        if (!finite(shape->anchorPoint)) return refuse(body.first + ": the anchor point is not a number");
        for (const Value& entry : fixtures->asValueVector()) {
            const std::string problem = readFixtures(entry.asValueMap(), ratio, shape->fixtures);
            if (!problem.empty()) return refuse(body.first + ": " + problem);
        }
        read[body.first] = std::move(shape);
    }
    for (auto& entry : read) _shapes[entry.first] = std::move(entry.second);  // frees a shape read before
    // This is the ratio of the latest file taken; shapes from earlier files were already divided
    // by their own.
    _ptmRatio = ratio;
    return true;
}

// The body is checked before its world is asked for, and a locked world is turned away because
// Box2D does not allow fixtures to be created during a step, for example from a contact callback.
// The pointer is not const because the callers write to the stored definitions.
PhysicsShapeDef* PhysicsLoader::usableShape(b2Body* body, const std::string& name, const char* caller) {
    auto it = _shapes.find(name);
    if (it == _shapes.end()) {
        logLine(caller, "no shape named " + name);
        return nullptr;
    }
    if (!body) {
        logLine(caller, "no body for " + name);
        return nullptr;
    }
    if (body->GetWorld()->IsLocked()) {
        logLine(caller, "the world is stepping; no fixtures made for " + name);
        return nullptr;
    }
    return it->second.get();
}

void PhysicsLoader::addFixturesToBody(b2Body* body, const std::string& name, unsigned short category,
                                      unsigned short mask, unsigned short group) {
    PhysicsShapeDef* shape = usableShape(body, name, "addFixturesToBody");
    if (!shape) return;
    for (PhysicsFixtureDef& def : shape->fixtures) {
        def.fixture.filter.categoryBits = category;
        def.fixture.filter.maskBits = mask;
        // The unsigned group is read as signed: 65535 becomes -1, and Box2D keeps fixtures that
        // share a negative group from colliding.
        def.fixture.filter.groupIndex = static_cast<int16_t>(group);
        // CreateFixture clones the shape, so the loader keeps ownership and the same definition
        // can serve many bodies.
        def.fixture.shape = def.shape.get();
        body->CreateFixture(&def.fixture);
    }
}

void PhysicsLoader::addFixturesToBodyWithFilter(b2Body* body, const std::string& name) {
    PhysicsShapeDef* shape = usableShape(body, name, "addFixturesToBodyWithFilter");
    if (!shape) return;
    // The filters come from the file until addFixturesToBody overwrites them for this shape.
    for (PhysicsFixtureDef& def : shape->fixtures) {
        def.fixture.shape = def.shape.get();
        body->CreateFixture(&def.fixture);
    }
}

Vec2 PhysicsLoader::getAnchorPointForShape(const std::string& name) const {
    auto it = _shapes.find(name);
    if (it == _shapes.end()) {
        logLine("getAnchorPointForShape", "no shape named " + name);
        return Vec2::ZERO;
    }
    return it->second->anchorPoint;
}

// A miss is not logged. The loader keeps ownership, so the pointer dangles after reset() or after
// a file that replaces this name.
const PhysicsShapeDef* PhysicsLoader::getShape(const std::string& name) const {
    auto it = _shapes.find(name);
    return it == _shapes.end() ? nullptr : it->second.get();
}

// Fixtures already on bodies survive, since they hold clones. _ptmRatio keeps its last value.
void PhysicsLoader::reset() {
    _shapes.clear();
}
