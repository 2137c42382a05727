#include "engine/renderer/Renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLState.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/ProgramState.h"
#include "engine/renderer/QuadCommand.h"

namespace engine {
namespace {

// 16-bit indices: 16384 quads (65536 vertices) per draw call at most.
constexpr size_t kMaxQuadsPerDraw = 16384;
constexpr int kMaxGroupDepth = 64;

std::function<Mat4()>& projectionSource() {
    static std::function<Mat4()> source;
    return source;
}

inline V3F_C4B_T2F transformed(const V3F_C4B_T2F& v, const Mat4& m) {
    V3F_C4B_T2F out = v;
    const float* a = m.m;
    out.vertices.x = a[0] * v.vertices.x + a[4] * v.vertices.y + a[8] * v.vertices.z + a[12];
    out.vertices.y = a[1] * v.vertices.x + a[5] * v.vertices.y + a[9] * v.vertices.z + a[13];
    out.vertices.z = a[2] * v.vertices.x + a[6] * v.vertices.y + a[10] * v.vertices.z + a[14];
    return out;
}

bool sameBatch(ProgramState* a, ProgramState* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    if (a->getProgram() != b->getProgram()) return false;
    // Per-node uniforms can only share a draw when they are literally the same state.
    return !a->hasUniforms() && !b->hasUniforms();
}

}  // namespace

bool Renderer::Queues::empty() const {
    for (size_t i = 0; i < usedQueues; ++i)
        if (!queues[i].empty()) return false;
    return true;
}

Renderer::Renderer() {
    _pending.queues.resize(1);
    _running.queues.resize(1);
    _groupStack.push_back(0);
}

Renderer::~Renderer() {
    resetQueues(_pending);
    resetQueues(_running);
    // The GL names die with the context when there is none current; deleting 0 names is harmless.
    if (_vbo) glDeleteBuffers(1, &_vbo);
    if (_ibo) glDeleteBuffers(1, &_ibo);
}

void Renderer::setProjectionSource(std::function<Mat4()> source) {
    projectionSource() = std::move(source);
}

Mat4 Renderer::currentProjection() {
    if (projectionSource()) return projectionSource()();
    return Director::getInstance()->getMatrix(MatrixStackType::PROJECTION);
}

int Renderer::newQueue() {
    Queues& q = _pending;
    if (q.usedQueues == q.queues.size()) q.queues.emplace_back();
    q.queues[q.usedQueues].clear();
    return static_cast<int>(q.usedQueues++);
}

void Renderer::addCommand(RenderCommand* command) {
    if (!command) return;
    Queues& q = _pending;
    int target = _groupStack.back();
    if (target < 0 || static_cast<size_t>(target) >= q.usedQueues) target = 0;
    std::vector<Entry>& queue = q.queues[static_cast<size_t>(target)];
    Entry e{command->getGlobalOrder(), static_cast<uint32_t>(queue.size()),
            static_cast<uint8_t>(command->getType()), 0};
    switch (command->getType()) {
        case RenderCommand::Type::Quad: {
            auto* quad = static_cast<QuadCommand*>(command);
            if (quad->getQuadCount() == 0) return;
            QuadRun run{quad->getTextureName(), quad->getProgramState(), quad->getBlendType(),
                        static_cast<uint32_t>(q.quads.size()), static_cast<uint32_t>(quad->getQuadCount())};
            const Mat4& mv = quad->getModelView();
            const V3F_C4B_T2F_Quad* src = quad->getQuads();
            for (size_t i = 0; i < quad->getQuadCount(); ++i) {
                q.quads.push_back({transformed(src[i].tl, mv), transformed(src[i].bl, mv),
                                   transformed(src[i].tr, mv), transformed(src[i].br, mv)});
            }
            if (run.state) run.state->retain();
            e.index = static_cast<uint32_t>(q.runs.size());
            q.runs.push_back(run);
            break;
        }
        case RenderCommand::Type::Custom: {
            auto* custom = static_cast<CustomCommand*>(command);
            e.index = static_cast<uint32_t>(q.customs.size());
            q.customs.push_back(custom->func);
            break;
        }
        case RenderCommand::Type::Group: {
            auto* group = static_cast<GroupCommand*>(command);
            int id = newQueue();
            group->_renderQueueID = id;
            e.index = static_cast<uint32_t>(id);
            break;
        }
    }
    // newQueue may have grown the list of queues; look the target up again.
    q.queues[static_cast<size_t>(target)].push_back(e);
}

void Renderer::pushGroup(int renderQueueID) {
    if (renderQueueID <= 0 || static_cast<size_t>(renderQueueID) >= _pending.usedQueues) {
        log("renderer: pushGroup with unknown queue %d, drawing into the current one", renderQueueID);
        _groupStack.push_back(_groupStack.back());
        return;
    }
    _groupStack.push_back(renderQueueID);
}

void Renderer::popGroup() {
    if (_groupStack.size() > 1) _groupStack.pop_back();
}

void Renderer::resetQueues(Queues& q) {
    for (const QuadRun& run : q.runs)
        if (run.state) run.state->release();
    for (size_t i = 0; i < q.usedQueues; ++i) q.queues[i].clear();
    q.usedQueues = 1;
    q.quads.clear();
    q.runs.clear();
    q.customs.clear();
}

void Renderer::clear() {
    resetQueues(_pending);
    _groupStack.assign(1, 0);
}

void Renderer::render() {
    if (_rendering) return;  // a command asking for a render while one runs: its commands wait
    if (_pending.empty()) {
        GLState::invalidate();
        return;
    }
    _rendering = true;
    std::swap(_pending, _running);
    // Groups still open at this point would point into the queues being run.
    if (_groupStack.size() > 1) _groupStack.assign(1, 0);
    visitQueue(_running, 0, 0);
    flush();
    resetQueues(_running);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    GLState::invalidate();
    _rendering = false;
}

void Renderer::visitQueue(Queues& q, size_t queueIndex, int depth) {
    if (depth > kMaxGroupDepth || queueIndex >= q.usedQueues) return;
    std::vector<Entry>& queue = q.queues[queueIndex];
    // (z, submission) is a total order, so a plain sort is stable here and needs no buffer.
    std::sort(queue.begin(), queue.end(),
              [](const Entry& a, const Entry& b) { return a.z < b.z || (a.z == b.z && a.seq < b.seq); });
    for (size_t i = 0; i < queue.size(); ++i) {
        const Entry e = queue[i];
        switch (static_cast<RenderCommand::Type>(e.type)) {
            case RenderCommand::Type::Quad:
                appendToBatch(q, q.runs[e.index]);
                break;
            case RenderCommand::Type::Custom:
                flush();
                if (q.customs[e.index]) q.customs[e.index]();
                GLState::invalidate();
                break;
            case RenderCommand::Type::Group:
                flush();
                visitQueue(q, e.index, depth + 1);
                flush();
                break;
        }
    }
}

void Renderer::appendToBatch(Queues& q, const QuadRun& run) {
    if (_batchKey) {
        const QuadRun& k = *_batchKey;
        if (k.texture != run.texture || k.blend != run.blend || !sameBatch(k.state, run.state)) flush();
    }
    if (!_batchKey) _batchKey = &run;
    const V3F_C4B_T2F* first = &q.quads[run.first].tl;
    _batchVertices.insert(_batchVertices.end(), first, first + static_cast<size_t>(run.count) * 4);
}

void Renderer::setUpBuffers() {
    if (!_vbo) glGenBuffers(1, &_vbo);
    if (!_ibo) {
        glGenBuffers(1, &_ibo);
        std::vector<uint16_t> indices(kMaxQuadsPerDraw * 6);
        for (size_t i = 0; i < kMaxQuadsPerDraw; ++i) {
            uint16_t v = static_cast<uint16_t>(i * 4);
            // tl, bl, tr and bl, br, tr: the strip order of a quad as two triangles.
            uint16_t* p = &indices[i * 6];
            p[0] = v;
            p[1] = static_cast<uint16_t>(v + 1);
            p[2] = static_cast<uint16_t>(v + 2);
            p[3] = static_cast<uint16_t>(v + 1);
            p[4] = static_cast<uint16_t>(v + 3);
            p[5] = static_cast<uint16_t>(v + 2);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                     indices.data(), GL_STATIC_DRAW);
    }
}

void Renderer::flush() {
    if (!_batchKey || _batchVertices.empty()) {
        _batchKey = nullptr;
        _batchVertices.clear();
        return;
    }
    const QuadRun& key = *_batchKey;
    ProgramState* state = key.state;
    if (!state) state = ProgramState::getOrCreate(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    if (state) {
        setUpBuffers();
        // Vertices are already in world space: the program gets an identity model-view.
        state->apply(Mat4::IDENTITY);
        GLState::bindTexture2D(key.texture);
        GLState::blendFunc(key.blend.src, key.blend.dst);
        GLState::enableVertexAttribs(GLState::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
        const size_t stride = sizeof(V3F_C4B_T2F);
        const size_t totalQuads = _batchVertices.size() / 4;
        for (size_t done = 0; done < totalQuads; done += kMaxQuadsPerDraw) {
            size_t n = std::min(kMaxQuadsPerDraw, totalQuads - done);
            size_t bytes = n * 4 * stride;
            // Orphan the store each draw so the driver never waits on the previous batch.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), &_batchVertices[done * 4],
                         GL_STREAM_DRAW);
            _vboBytes = bytes;
            glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, vertices)));
            glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                  reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, colors)));
            glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, texCoords)));
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6), GL_UNSIGNED_SHORT, nullptr);
            ++_drawnBatches;
            _drawnVertices += n * 4;
        }
        // Client-side arrays in game code need no buffer bound.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    _batchKey = nullptr;
    _batchVertices.clear();
}

}  // namespace engine
