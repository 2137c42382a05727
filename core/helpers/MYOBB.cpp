/*
 * Tests whether the content rectangles of two nodes overlap in world space, whatever their
 * rotation. The corners are taken once, when the box is built, so a box does not follow its node
 * and has to be built again after a move. The test projects both boxes onto the edge normals of
 * each.
 */
#include "core/helpers/MYOBB.h"

#include <algorithm>

#include "engine/node/Node.h"

MYOBB* MYOBB::getMYOBB(engine::Node* node) {
    auto* box = new MYOBB();
    box->autorelease();
    if (!node) return box;
    const engine::Size size = node->getContentSize();
    const engine::Vec2 corners[4] = {
        {0.f, 0.f}, {size.width, 0.f}, {size.width, size.height}, {0.f, size.height}};
    for (int i = 0; i < 4; ++i) {
        const engine::Vec2 world = node->convertToWorldSpace(corners[i]);
        box->vertices[i] = MAKE_VECTOR2(world.x, world.y);
    }
    return box;
}

void MYOBB::getAxies(VECTOR2 axes[4]) const {
    for (int i = 0; i < 4; ++i) {
        VECTOR2 edge;
        Vec2Sub(edge, vertices[i], vertices[(i + 1) % 4]);
        Vec2Normalize(edge, edge);
        axes[i] = MAKE_VECTOR2(-edge.y, edge.x);
    }
}

Projection MYOBB::getProjection(const VECTOR2& axis) const {
    Projection p;
    for (int i = 0; i < 4; ++i) {
        float d = 0.f;
        Vec2Dot(d, vertices[i], axis);
        if (i == 0) {
            p.min = p.max = d;
        } else {
            p.min = std::min(p.min, d);
            p.max = std::max(p.max, d);
        }
    }
    return p;
}

bool MYOBB::isCollidWithMYOBB(const MYOBB* other) const {
    if (!other) return false;
    VECTOR2 axes[8];
    getAxies(axes);
    other->getAxies(axes + 4);
    for (const VECTOR2& axis : axes) {
        // One axis with a gap proves the boxes apart, so the loop stops there; a hit needs overlap
        // on all eight.
        if (!getProjection(axis).overlap(other->getProjection(axis))) return false;
    }
    return true;
}
