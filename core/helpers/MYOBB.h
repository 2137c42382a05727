#pragma once

#include "core/helpers/GameVectors.h"
#include "core/helpers/Projection.h"
#include "engine/base/Ref.h"

namespace engine {
class Node;
}

// A node's content rectangle as an oriented box in world space, so rotated, scaled and skewed nodes
// can be tested for overlap (separating axes).
class MYOBB : public engine::Ref {
public:
    // The corners (0, 0), (w, 0), (w, h), (0, h) of the node's content through its whole parent
    // chain, autoreleased.
    static MYOBB* getMYOBB(engine::Node* node);

    // The four edge normals, unit length.
    void getAxies(VECTOR2 axes[4]) const;
    Projection getProjection(const VECTOR2& axis) const;
    bool isCollidWithMYOBB(const MYOBB* other) const;

    VECTOR2 vertices[4];
};
