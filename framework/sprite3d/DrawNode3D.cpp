/*
 * Collects coloured line vertices on the CPU and draws them as GL_LINES from one vertex buffer.
 * The drawing calls only append to _buffer and set _dirty; the upload waits for onDraw, which the
 * renderer runs later through the queued custom command. _bufferCapacity sizes both the CPU
 * reserve and the GL store, while _bufferCount is the number of vertices in use. The GL names are
 * made in init and again on return to the foreground, so GL calls need the current context.
 */
#include "framework/sprite3d/DrawNode3D.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstring>

#include "engine/director/Director.h"
#include "engine/events/CustomEventListener.h"
#include "engine/events/EventDispatcher.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"

namespace {

constexpr int kInitialCapacity = 512;

struct VertexArrayFunctions {
    PFNGLGENVERTEXARRAYSOESPROC gen = nullptr;
    PFNGLBINDVERTEXARRAYOESPROC bind = nullptr;
    PFNGLDELETEVERTEXARRAYSOESPROC del = nullptr;
    bool usable() const { return gen && bind && del; }
};

VertexArrayFunctions lookUpVertexArrays() {
    VertexArrayFunctions f;
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // The extension string is tested first because eglGetProcAddress may return a non-null pointer
    // for a function the driver does not support. A null string, as without a current context,
    // leaves the table empty, and the caller's static then keeps that for the process.
    if (!extensions || !std::strstr(extensions, "GL_OES_vertex_array_object")) return f;
    f.gen = reinterpret_cast<PFNGLGENVERTEXARRAYSOESPROC>(eglGetProcAddress("glGenVertexArraysOES"));
    f.bind = reinterpret_cast<PFNGLBINDVERTEXARRAYOESPROC>(eglGetProcAddress("glBindVertexArrayOES"));
    f.del = reinterpret_cast<PFNGLDELETEVERTEXARRAYSOESPROC>(eglGetProcAddress("glDeleteVertexArraysOES"));
    return f;
}

// Vertex array objects are an extension on GL ES 2.0; without it the attributes are set per draw.
// Looked up once, with the first context: the device's support does not change.
const VertexArrayFunctions& vertexArrays() {
    static const VertexArrayFunctions functions = lookUpVertexArrays();
    return functions;
}

void pointAttributes() {
    // Each vertex is 16 bytes: three floats at offset 0, then four colour bytes at offset 12.
    // GL_TRUE normalises the bytes, so 255 reaches the shader as 1.0. The pointers are offsets
    // into the bound GL_ARRAY_BUFFER, so the vertex buffer must be bound before this call.
    const GLsizei stride = sizeof(DrawNode3D::Vertex);
    glEnableVertexAttribArray(engine::GLProgram::VERTEX_ATTRIB_POSITION);
    glVertexAttribPointer(engine::GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(DrawNode3D::Vertex, position)));
    glEnableVertexAttribArray(engine::GLProgram::VERTEX_ATTRIB_COLOR);
    glVertexAttribPointer(engine::GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(DrawNode3D::Vertex, color)));
}

}  // namespace

DrawNode3D::~DrawNode3D() {
    // The listener's lambda captures this, so it has to be gone before the node is.
    if (_foregroundListener) {
        if (engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher())
            dispatcher->removeEventListener(_foregroundListener);
        _foregroundListener = nullptr;
    }
    releaseGL();
}

bool DrawNode3D::init() {
    if (!Node::init()) return false;
    _blendFunc = engine::BlendFunc::ALPHA_PREMULTIPLIED;
    _program = engine::GLProgram::getNamed(engine::GLProgram::SHADER_NAME_POSITION_COLOR);
    _bufferCount = 0;
    _buffer.clear();
    ensureCapacity(kInitialCapacity);
    setUpGL();
    // The GL objects go with the context; make them again when the app comes back. One listener
    // for the node's life, however often that happens.
    if (!_foregroundListener) {
        if (engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher())
            _foregroundListener = dispatcher->addCustomEventListener(
                engine::EventDispatcher::EVENT_COME_TO_FOREGROUND, [this](engine::EventCustom*) {
                    // The old names belong to the lost context: forget them, never delete them.
                    _vao = _vbo = 0;
                    setUpGL();
                });
    }
    return true;
}

void DrawNode3D::setUpGL() {
    glGenBuffers(1, &_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(Vertex) * _bufferCapacity), nullptr,
                 GL_STREAM_DRAW);
    const VertexArrayFunctions& vao = vertexArrays();
    if (vao.usable()) {
        vao.gen(1, &_vao);
        // The array object records the enabled attributes and the buffer each one reads, so onDraw
        // needs one bind instead of the whole setup. Binding 0 afterwards keeps other code from
        // changing the record.
        vao.bind(_vao);
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
        pointAttributes();
        vao.bind(0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The new store has no contents yet; this makes the next onDraw send the kept vertices again.
    _dirty = true;
}

void DrawNode3D::releaseGL() {
    if (_vbo) glDeleteBuffers(1, &_vbo);
    if (_vao) {
        const VertexArrayFunctions& vao = vertexArrays();
        if (vao.usable()) vao.del(1, &_vao);
    }
    _vbo = _vao = 0;
}

void DrawNode3D::ensureCapacity(int count) {
    if (count <= 0 || _bufferCount + count <= _bufferCapacity) return;
    // At least doubles, so repeated small additions rarely reallocate. From 0, init's request
    // gives 512; with 512 vertices in use, a line needing 2 more raises it to 1024.
    _bufferCapacity += std::max(_bufferCapacity, count);
    _buffer.reserve(static_cast<size_t>(_bufferCapacity));
    _dirty = true;  // the GL store grows on the next upload
}

void DrawNode3D::drawLine(const engine::Vec3& from, const engine::Vec3& to, const engine::Color4F& color) {
    ensureCapacity(2);
    const engine::Color4B c(color);
    _buffer.push_back({from, c});
    _buffer.push_back({to, c});
    _bufferCount += 2;
    _dirty = true;
}

void DrawNode3D::drawCube(const engine::Vec3* corners, const engine::Color4F& color) {
    // Two rings of four edges, 0-3 and 4-7, then four edges joining them. The second ring is
    // numbered the opposite way round, so corner 0 meets 7 and 1 meets 6. One box adds 24
    // vertices.
    static const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                      {6, 7}, {7, 4}, {0, 7}, {1, 6}, {2, 5}, {3, 4}};
    for (const auto& edge : kEdges) drawLine(corners[edge[0]], corners[edge[1]], color);
}

void DrawNode3D::clear() {
    _bufferCount = 0;
    _buffer.clear();
    _dirty = true;
}

void DrawNode3D::draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t /*flags*/) {
    if (!renderer) return;
    // The transform is copied because the command runs after this call returns. The vertices are
    // not: lines added or cleared before then show in the same frame.
    _customCommand.init(_globalZOrder, [this, transform] { onDraw(transform); });
    renderer->addCommand(&_customCommand);
}

void DrawNode3D::onDraw(const engine::Mat4& transform) {
    // With no vertices _dirty stays set, so the upload happens once there is something to draw.
    if (!_program || !_vbo || _bufferCount == 0) return;
    _program->use();
    _program->setBuiltinUniforms(transform);
    glEnable(GL_DEPTH_TEST);
    engine::RenderState::setBlendFunc(_blendFunc);

    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    if (_dirty) {
        // Respecifying the whole store lets the driver hand out fresh memory rather than wait for
        // a draw still using the old one, and also applies any capacity growth. Only the used part
        // is then filled.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(Vertex) * _bufferCapacity), nullptr,
                     GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(Vertex) * _bufferCount),
                        _buffer.data());
        _dirty = false;
    }
    const VertexArrayFunctions& vao = vertexArrays();
    const bool useVao = _vao && vao.usable();
    if (useVao) {
        vao.bind(_vao);
    } else {
        pointAttributes();
        // These vertices have no texture coordinates; an array left enabled by an earlier draw
        // could read through a stale pointer.
        glDisableVertexAttribArray(engine::GLProgram::VERTEX_ATTRIB_TEX_COORD);
    }
    glDrawArrays(GL_LINES, 0, _bufferCount);
    if (useVao) vao.bind(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    if (engine::Director* director = engine::Director::getInstance()) {
        if (engine::Renderer* r = director->getRenderer()) {
            r->addDrawnBatches(1);
            r->addDrawnVertices(static_cast<size_t>(_bufferCount));
        }
    }
    glDisable(GL_DEPTH_TEST);
}
