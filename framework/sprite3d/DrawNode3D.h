#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Mat4.h"
#include "engine/node/Node.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/VertexTypes.h"

namespace engine {
class EventListener;
class GLProgram;
}  // namespace engine

// Lines in 3D, kept until cleared and drawn every frame with the depth test on: the outline of a 3D
// node's touch box.
class DrawNode3D : public engine::Node {
public:
    // One vertex as the GPU reads it: position, then the colour as four normalised bytes.
    struct Vertex {
        engine::Vec3 position;
        engine::Color4B color;
    };
    static_assert(sizeof(Vertex) == 16, "vertex stride is part of the drawing contract");

    ENGINE_CREATE_FUNC(DrawNode3D)
    ~DrawNode3D() override;

    bool init() override;

    // Makes room for `count` more vertices.
    void ensureCapacity(int count);
    void drawLine(const engine::Vec3& from, const engine::Vec3& to, const engine::Color4F& color);
    // The twelve edges of a box given by its eight corners in the engine's corner order (AABB).
    void drawCube(const engine::Vec3* corners, const engine::Color4F& color);
    void clear();

    const engine::BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const engine::BlendFunc& blendFunc) { _blendFunc = blendFunc; }

    int getVertexCount() const { return _bufferCount; }
    const Vertex* getVertices() const { return _buffer.data(); }

    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;

protected:
    DrawNode3D() = default;

    // Makes the GL objects (again, after the context was lost) and schedules a fresh upload.
    void setUpGL();
    void onDraw(const engine::Mat4& transform);
    void releaseGL();

    unsigned _vao = 0;
    unsigned _vbo = 0;
    int _bufferCapacity = 0;
    int _bufferCount = 0;
    std::vector<Vertex> _buffer;
    bool _dirty = false;
    engine::CustomCommand _customCommand;
    engine::BlendFunc _blendFunc = engine::BlendFunc::ALPHA_PREMULTIPLIED;
    engine::GLProgram* _program = nullptr;
    engine::EventListener* _foregroundListener = nullptr;
};
