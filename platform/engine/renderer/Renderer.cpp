#include "engine/renderer/Renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>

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

static_assert(GLState::kMaxTextureUnits >= 8, "every GLES2 device gives the fragment stage 8 units");

template <typename T>
void growTo(std::vector<T>& v, size_t n) {
    if (v.size() < n) v.resize(std::max(n, v.size() * 2));
}

// Orphans the buffer's store (or grows it, by half again) and sends `bytes` of `data`, so the driver
// never waits on the draws of the frame before.
void sendToBuffer(GLenum target, unsigned buffer, size_t& capacity, const void* data, size_t bytes) {
    glBindBuffer(target, buffer);
    if (bytes > capacity) capacity = std::max(bytes, capacity + capacity / 2);
    glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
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
    if (_slotVbo) glDeleteBuffers(1, &_slotVbo);
    if (_ibo) glDeleteBuffers(1, &_ibo);
}

unsigned Renderer::getTextureSlots() const {
    unsigned slots = GLProgram::multiTextureSlots();
    if (_slotLimit > 0) slots = std::min(slots, _slotLimit);
    return std::max(1u, std::min(slots, kMaxSlots));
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
                        static_cast<uint32_t>(q.quadCount), static_cast<uint32_t>(quad->getQuadCount())};
            const Mat4& mv = quad->getModelView();
            const V3F_C4B_T2F_Quad* src = quad->getQuads();
            const size_t first = q.quadCount, n = quad->getQuadCount();
            // The one write of these vertices: straight into the store the vertex buffer is sent from
            // (grown, never shrunk, so a frame writes into storage made by the frames before).
            growTo(q.quads, first + n);
            q.quadCount = first + n;
            V3F_C4B_T2F_Quad* dst = q.quads.data() + first;
            for (size_t i = 0; i < n; ++i) {
                dst[i].tl = transformed(src[i].tl, mv);
                dst[i].bl = transformed(src[i].bl, mv);
                dst[i].tr = transformed(src[i].tr, mv);
                dst[i].br = transformed(src[i].br, mv);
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
    q.quadCount = 0;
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

    // Plan every draw first, so the frame's vertices, slots and indices go to GL in one send each
    // and the custom commands in between find them there.
    _ops.clear();
    _indexCount = 0;
    _open = false;
    _anyMulti = false;
    _hasLastTexture = false;
    _planSlots = getTextureSlots();
    _standardState = ProgramState::getOrCreate(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    planQueue(_running, 0, 0);
    closeBatch();
    upload(_running);
    execute(_running);

    resetQueues(_running);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    GLState::invalidate();
    _rendering = false;
}

void Renderer::planQueue(Queues& q, size_t queueIndex, int depth) {
    if (depth > kMaxGroupDepth || queueIndex >= q.usedQueues) return;
    std::vector<Entry>& queue = q.queues[queueIndex];
    // (z, submission) is a total order, so a plain sort is stable here and needs no buffer. Most
    // frames queue everything at z 0, already in order.
    auto before = [](const Entry& a, const Entry& b) { return a.z < b.z || (a.z == b.z && a.seq < b.seq); };
    if (!std::is_sorted(queue.begin(), queue.end(), before)) std::sort(queue.begin(), queue.end(), before);
    for (size_t i = 0; i < queue.size(); ++i) {
        const Entry e = queue[i];
        switch (static_cast<RenderCommand::Type>(e.type)) {
            case RenderCommand::Type::Quad:
                planRun(q.runs[e.index]);
                break;
            case RenderCommand::Type::Custom: {
                closeBatch();
                Op op{};
                op.custom = true;
                op.customIndex = e.index;
                _ops.push_back(op);
                break;
            }
            case RenderCommand::Type::Group:
                closeBatch();
                planQueue(q, e.index, depth + 1);
                closeBatch();
                break;
        }
    }
}

void Renderer::planRun(const QuadRun& run) {
    ProgramState* state = run.state ? run.state : _standardState;
    if (!state) return;  // no program to draw with (no context yet)
    const bool newTexture = !_hasLastTexture || run.texture != _lastTexture;
    if (newTexture) {
        if (_hasLastTexture) ++_textureSwitches;
        endTextureRun();
    }
    _lastTexture = run.texture;
    _hasLastTexture = true;

    // 16-bit indices count from the batch's first vertex, so a batch spans 65536 vertices at most.
    constexpr uint32_t kWindow = static_cast<uint32_t>(kMaxQuadsPerDraw) * 4;
    uint32_t quad = run.first;
    const uint32_t end = run.first + run.count;
    while (quad < end) {
        const uint32_t vertex = quad * 4;
        unsigned slot = 0;
        bool fits = false;
        if (_open) {
            Op& op = _ops.back();
            if (op.blend == run.blend && sameBatch(op.state, state) && vertex >= op.vertexBase &&
                vertex + 4 - op.vertexBase <= kWindow) {
                while (slot < op.textureCount && op.textures[slot] != run.texture) ++slot;
                if (slot < op.textureCount) {
                    fits = true;
                } else if (op.multiCapable && op.textureCount < _planSlots) {
                    if (GLProgram* form = op.state->getProgram()->getMultiTextureForm(op.textureCount + 1)) {
                        op.multi = form;
                        op.textures[op.textureCount++] = run.texture;
                        fits = true;
                    }
                }
            }
        }
        if (!fits) {
            Op op{};
            op.state = state;
            op.multiCapable = !state->hasUniforms() && _planSlots >= 2 && state->getProgram() &&
                              state->getProgram()->hasMultiTextureForm();
            op.blend = run.blend;
            op.textureCount = 1;
            op.textures[0] = run.texture;
            op.vertexBase = vertex;
            op.firstIndex = static_cast<uint32_t>(_indexCount);
            _ops.push_back(op);
            _open = true;
            slot = 0;
            _runFirstIndex = op.firstIndex;
            _runQuads = 0;
        } else if (newTexture && quad == run.first) {
            _runFirstIndex = static_cast<uint32_t>(_indexCount);
            _runQuads = 0;
        }
        Op& op = _ops.back();
        const uint32_t take = std::min(end - quad, (op.vertexBase + kWindow - vertex) / 4);
        const size_t at = _indexCount;
        _indexCount += static_cast<size_t>(take) * 6;
        growTo(_indices, _indexCount);
        uint16_t* p = _indices.data() + at;
        for (uint32_t i = 0; i < take; ++i, p += 6) {
            const uint16_t v = static_cast<uint16_t>(vertex + i * 4 - op.vertexBase);
            // tl, bl, tr and bl, br, tr: the strip order of a quad as two triangles.
            p[0] = v;
            p[1] = static_cast<uint16_t>(v + 1);
            p[2] = static_cast<uint16_t>(v + 2);
            p[3] = static_cast<uint16_t>(v + 1);
            p[4] = static_cast<uint16_t>(v + 3);
            p[5] = static_cast<uint16_t>(v + 2);
        }
        if (op.multiCapable) {
            growTo(_slots, static_cast<size_t>(vertex) + take * 4);
            std::memset(_slots.data() + vertex, static_cast<int>(slot), static_cast<size_t>(take) * 4);
            _anyMulti = true;
        }
        op.indexCount += take * 6;
        op.vertexCount += take * 4;
        _runQuads += take;
        quad += take;
    }
}

// A long run of one texture costs a draw call of its own less than it costs a multi-texture
// program: every fragment of it may pay for each unit the program chooses from (software
// rasterisers run every branch). So a run that long leaves the multi-texture batch it ended in.
void Renderer::endTextureRun() {
    if (!_open || _runQuads < kLongRun) return;
    _open = false;
    Op& op = _ops.back();
    if (op.textureCount < 2 || _runFirstIndex <= op.firstIndex) return;
    Op single = op;
    single.multi = nullptr;
    single.multiCapable = false;
    single.textureCount = 1;
    single.textures[0] = _lastTexture;
    single.firstIndex = _runFirstIndex;
    single.indexCount = op.firstIndex + op.indexCount - _runFirstIndex;
    single.vertexCount = single.indexCount / 6 * 4;
    op.indexCount -= single.indexCount;
    op.vertexCount -= single.vertexCount;
    _ops.push_back(single);
}

void Renderer::upload(const Queues& q) {
    if (_indexCount == 0) return;
    if (!_vbo) glGenBuffers(1, &_vbo);
    if (!_ibo) glGenBuffers(1, &_ibo);
    sendToBuffer(GL_ARRAY_BUFFER, _vbo, _vboCapacity, q.quads.data(), q.quadCount * sizeof(V3F_C4B_T2F_Quad));
    if (_anyMulti) {
        if (!_slotVbo) glGenBuffers(1, &_slotVbo);
        sendToBuffer(GL_ARRAY_BUFFER, _slotVbo, _slotVboCapacity, _slots.data(),
                     std::min(_slots.size(), q.quadCount * 4));
    }
    sendToBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo, _iboCapacity, _indices.data(),
                 _indexCount * sizeof(uint16_t));
}

void Renderer::execute(Queues& q) {
    for (const Op& op : _ops) {
        if (op.custom) {
            // Client-side arrays in game code need no buffer bound.
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            slotAttribOff();
            if (q.customs[op.customIndex]) q.customs[op.customIndex]();
            GLState::invalidate();
            continue;
        }
        draw(op);
    }
    slotAttribOff();
}

// Game code between and after the renderer's draws knows nothing of the slot attribute: it must
// not stay switched on, pointing into the renderer's buffer.
void Renderer::slotAttribOff() {
    if (!_slotAttribOn) return;
    GLState::enableVertexAttribs(GLState::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    _slotAttribOn = false;
}

void Renderer::draw(const Op& op) {
    if (op.indexCount == 0) return;
    const bool multi = op.multi && op.textureCount > 1;  // multi is set once a second texture joined
    if (multi) {
        op.multi->use();
        op.multi->setBuiltinUniforms(Mat4::IDENTITY);
        // Downwards, so the cache ends on unit 0 with as few unit changes as it can.
        for (unsigned i = op.textureCount; i-- > 0;) GLState::bindTexture2DN(i, op.textures[i]);
    } else {
        // Vertices are already in world space: the program gets an identity model-view.
        op.state->apply(Mat4::IDENTITY);
        GLState::bindTexture2D(op.textures[0]);
    }
    GLState::blendFunc(op.blend.src, op.blend.dst);
    GLState::enableVertexAttribs(multi ? GLState::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX |
                                             GLState::VERTEX_ATTRIB_FLAG_TEX_SLOT
                                       : GLState::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    _slotAttribOn = multi;
    const size_t stride = sizeof(V3F_C4B_T2F);
    const size_t base = static_cast<size_t>(op.vertexBase) * stride;
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(V3F_C4B_T2F, vertices)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(base + offsetof(V3F_C4B_T2F, colors)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(V3F_C4B_T2F, texCoords)));
    if (multi) {
        glBindBuffer(GL_ARRAY_BUFFER, _slotVbo);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_SLOT, 1, GL_UNSIGNED_BYTE, GL_FALSE, 1,
                              reinterpret_cast<const void*>(static_cast<size_t>(op.vertexBase)));
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(op.indexCount), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(static_cast<size_t>(op.firstIndex) * sizeof(uint16_t)));
    ++_drawnBatches;
    _drawnVertices += op.vertexCount;
}

}  // namespace engine
