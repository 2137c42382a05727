#pragma once

#include <vector>

#include "engine/math/Color.h"
#include "engine/node/Node.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/VertexTypes.h"

namespace engine {

// Keeps the shapes drawn into it (in node space) and draws them every frame until cleared.
//
// Colours are straight (not premultiplied) when given; they are stored premultiplied and the
// default blend is the premultiplied one (GL_ONE, GL_ONE_MINUS_SRC_ALPHA). The node's displayed
// colour and opacity tint every shape.
class DrawNode : public Node {
public:
    ENGINE_CREATE_FUNC(DrawNode)

    // A segment of width 2 x radius with round ends: the ends are half discs of that radius centred
    // on `from` and `to`. A segment of length 0 is a disc.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    // Forgets every shape.
    void clear();

    virtual void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    virtual const BlendFunc& getBlendFunc() const { return _blendFunc; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // Each segment is three quads (start cap, body, end cap).
    size_t getQuadCount() const { return _quads.size(); }

protected:
    DrawNode();

    std::vector<V3F_C4B_T2F_Quad> _quads;
    std::vector<V3F_C4B_T2F_Quad> _tinted;  // scratch for a node drawn tinted or faded
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    QuadCommand _command;
};

}  // namespace engine
