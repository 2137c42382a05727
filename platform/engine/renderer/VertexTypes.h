#pragma once

#include <cstddef>

#include "engine/math/Color.h"
#include "engine/math/Vec2.h"

namespace engine {

struct Tex2F {
    float u = 0.f, v = 0.f;
};

// The one vertex layout of quads: 24 bytes, position (3 floats) at 0, colour (4 normalised bytes) at
// 12, texture coordinates (2 floats) at 16. Game code points raw glVertexAttribPointer calls at it.
struct V3F_C4B_T2F {
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};
static_assert(sizeof(V3F_C4B_T2F) == 24, "vertex stride is part of the drawing contract");
static_assert(offsetof(V3F_C4B_T2F, colors) == 12, "colour offset");
static_assert(offsetof(V3F_C4B_T2F, texCoords) == 16, "texcoord offset");

// Corners in triangle-strip order, so the four vertices draw as GL_TRIANGLE_STRIP without indices.
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F tl;
    V3F_C4B_T2F bl;
    V3F_C4B_T2F tr;
    V3F_C4B_T2F br;
};

}  // namespace engine
