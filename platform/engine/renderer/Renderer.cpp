#include "engine/renderer/Renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLState.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/ProgramState.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/RenderState.h"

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

// How a quad's colour reaches the screen, known per command: whether a quad that is clear
// (alpha 0, or all four channels 0 when the source factor is ONE) leaves every pixel as it was, and
// whether an opaque colour makes the quad opaque, so drawing it without blending gives the same
// pixels.
struct QuadLook {
    bool skipClear = false;
    bool alphaOnly = false;  // clear means alpha 0 (source factor SRC_ALPHA), else all channels 0
    bool mayBeOpaque = false;
};

QuadLook quadLook(GLProgram::Output output, const BlendFunc& blend, bool opaqueTexture) {
    QuadLook look;
    if (output == GLProgram::Output::Other) return look;
    const bool keepsDestination = blend.dst == GL_ONE_MINUS_SRC_ALPHA || blend.dst == GL_ONE;
    look.skipClear = keepsDestination && (blend.src == GL_SRC_ALPHA || blend.src == GL_ONE);
    look.alphaOnly = blend.src == GL_SRC_ALPHA;
    const bool coversDestination = blend.dst == GL_ONE_MINUS_SRC_ALPHA || blend == BlendFunc::DISABLE;
    look.mayBeOpaque = coversDestination && (blend.src == GL_SRC_ALPHA || blend.src == GL_ONE) &&
                       (output == GLProgram::Output::Color || opaqueTexture);
    return look;
}

bool invisible(const V3F_C4B_T2F_Quad& q, bool alphaOnly) {
    auto clear = [alphaOnly](const Color4B& c) {
        return c.a == 0 && (alphaOnly || (c.r == 0 && c.g == 0 && c.b == 0));
    };
    return clear(q.tl.colors) && clear(q.bl.colors) && clear(q.tr.colors) && clear(q.br.colors);
}

// Wholly on the far side of one edge of the projection's box (w = 1: no perspective).
bool outside(const V3F_C4B_T2F_Quad& q, const Mat4& p) {
    const float* m = p.m;
    const V3F_C4B_T2F* v[4] = {&q.tl, &q.bl, &q.tr, &q.br};
    bool left = true, right = true, below = true, above = true;
    for (const V3F_C4B_T2F* c : v) {
        const float x = m[0] * c->vertices.x + m[4] * c->vertices.y + m[8] * c->vertices.z + m[12];
        const float y = m[1] * c->vertices.x + m[5] * c->vertices.y + m[9] * c->vertices.z + m[13];
        left = left && x <= -1.f;
        right = right && x >= 1.f;
        below = below && y <= -1.f;
        above = above && y >= 1.f;
    }
    return left || right || below || above;
}

// The cross product of a quad's two edges from its top-left corner: quads are parallelograms.
float quadArea(const V3F_C4B_T2F_Quad& q) {
    const float ax = q.tr.vertices.x - q.tl.vertices.x, ay = q.tr.vertices.y - q.tl.vertices.y;
    const float bx = q.bl.vertices.x - q.tl.vertices.x, by = q.bl.vertices.y - q.tl.vertices.y;
    return std::fabs(ax * by - ay * bx);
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

// Measured on this project's development machine (llvmpipe, 4 threads, the town map and a sprite
// scene): a texture switch costs the drawing thread about 7.5 us; a covered pixel costs 12.5 ns with
// the one-texture sprite program and 16.7 / 32 / 61 / 117 ns with the 2 / 4 / 8 / 16-slot forms,
// because a software rasteriser runs every branch of the slot choice for every fragment. There a
// multi-texture batch pays for itself only on quads under about 7.5 us / 4.2 ns = 1800 pixels with
// two slots and 380 with four, and the screens are mostly larger pictures: software rasterisers draw
// one texture a call. A GPU runs the choice far cheaper per pixel but not for free (divergent
// branches, more samplers live), while a switch still costs the driver microseconds: at most four
// slots, and only quads up to kMultiTextureMaxQuadArea (4096 pixels, a switch's worth at about 2 ns
// extra a pixel) join a multi-texture batch.
unsigned Renderer::defaultTextureSlots(const char* glRenderer, unsigned driverUnits) {
    const std::string name = glRenderer ? glRenderer : "";
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "SwiftShader", "Software Rasterizer"})
        if (name.find(software) != std::string::npos) return 1;
    return std::max(1u, std::min(driverUnits, 4u));
}

unsigned Renderer::contextTextureSlots() {
    static unsigned slots = 0;
    if (slots == 0) {
        const GLubyte* name = glGetString(GL_RENDERER);
        if (!name) return 1;  // no context to ask yet
        slots = defaultTextureSlots(reinterpret_cast<const char*>(name), GLProgram::multiTextureSlots());
    }
    return slots;
}

unsigned Renderer::getTextureSlots() const {
    const unsigned slots =
        _slotLimit > 0 ? std::min(GLProgram::multiTextureSlots(), _slotLimit) : contextTextureSlots();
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
            QuadRun run{quad->getTextureName(),
                        quad->getProgramState(),
                        quad->getBlendType(),
                        static_cast<uint32_t>(q.quadCount),
                        0,
                        false};
            const Mat4& mv = quad->getModelView();
            const V3F_C4B_T2F_Quad* src = quad->getQuads();
            const size_t first = q.quadCount, n = quad->getQuadCount();
            // What the program makes of a quad's colour: a state-less quad draws with the standard
            // program.
            const GLProgram* program = run.state ? run.state->getProgram() : nullptr;
            const GLProgram::Output output = run.state
                                                 ? (program ? program->getOutput() : GLProgram::Output::Other)
                                                 : GLProgram::Output::ColorTimesTexture;
            const QuadLook look = quadLook(output, run.blend, quad->hasOpaqueTexture());
            const Mat4 projection = currentProjection();
            const bool flat = projection.m[3] == 0.f && projection.m[7] == 0.f && projection.m[11] == 0.f &&
                              projection.m[15] == 1.f;
            // The one write of these vertices: straight into the store the vertex buffer is sent from
            // (grown, never shrunk, so a frame writes into storage made by the frames before). Quads
            // wholly outside the projection's box, or that change no pixel, are left out.
            growTo(q.quads, first + n);
            V3F_C4B_T2F_Quad* dst = q.quads.data() + first;
            size_t kept = 0;
            bool opaque = look.mayBeOpaque;
            for (size_t i = 0; i < n; ++i) {
                V3F_C4B_T2F_Quad& d = dst[kept];
                d.tl = transformed(src[i].tl, mv);
                d.bl = transformed(src[i].bl, mv);
                d.tr = transformed(src[i].tr, mv);
                d.br = transformed(src[i].br, mv);
                if (look.skipClear && invisible(d, look.alphaOnly)) continue;
                if (flat && outside(d, projection)) continue;
                if (opaque)
                    opaque = d.tl.colors.a == 255 && d.bl.colors.a == 255 && d.tr.colors.a == 255 &&
                             d.br.colors.a == 255;
                ++kept;
            }
            if (kept == 0) return;
            q.quadCount = first + kept;
            run.count = static_cast<uint32_t>(kept);
            run.opaque = opaque;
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
    _depthPass = false;
    if (_opaqueFirst && _screenFramebuffer >= 0) {
        GLint framebuffer = -1, depthBits = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        if (framebuffer == _screenFramebuffer) glGetIntegerv(GL_DEPTH_BITS, &depthBits);
        const Mat4 p = currentProjection();
        // Depth goes into z, so z must not move a vertex on the screen: no perspective, no tilt.
        if (depthBits > 0 && p.m[3] == 0.f && p.m[7] == 0.f && p.m[11] == 0.f && p.m[15] == 1.f &&
            p.m[8] == 0.f && p.m[9] == 0.f && p.m[10] != 0.f) {
            _depthPass = true;
            _depthScale = p.m[10];
            _depthOffset = p.m[14];
            _depthNext = 0;
            // Depths from just below 1 (the cleared value) down towards -1, one step a quad.
            _depthStep = 2.f / static_cast<float>(_running.quadCount + 2);
        }
    }
    _segment.clear();
    _depthCleared = false;
    planQueue(_running, 0, 0);
    if (_depthPass) planSegment(_running);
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
    // Only the main queue draws opaque quads first: a group's commands may draw into a render
    // texture.
    const bool segments = _depthPass && depth == 0;
    for (size_t i = 0; i < queue.size(); ++i) {
        const Entry e = queue[i];
        if (segments && static_cast<RenderCommand::Type>(e.type) != RenderCommand::Type::Quad) planSegment(q);
        switch (static_cast<RenderCommand::Type>(e.type)) {
            case RenderCommand::Type::Quad:
                if (segments)
                    _segment.push_back(e.index);
                else
                    planRun(q.runs[e.index], q.quads.data());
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

// A stretch of quads with no custom command between them: opaque runs first, last first, then the
// others in order (see setOpaqueFirst). Without an opaque run it draws in order without depth.
void Renderer::planSegment(Queues& q) {
    if (_segment.empty()) return;
    bool anyOpaque = false;
    for (uint32_t r : _segment) anyOpaque = anyOpaque || q.runs[r].opaque;
    if (!anyOpaque) {
        for (uint32_t r : _segment) planRun(q.runs[r], q.quads.data());
        _segment.clear();
        return;
    }
    // Later quads nearer: each quad's depth one step below the quad before it.
    for (uint32_t r : _segment) {
        const QuadRun& run = q.runs[r];
        for (uint32_t i = 0; i < run.count; ++i) {
            const float depth = 1.f - _depthStep * static_cast<float>(++_depthNext);
            const float z = (depth - _depthOffset) / _depthScale;
            V3F_C4B_T2F_Quad& quad = q.quads[run.first + i];
            quad.tl.vertices.z = quad.bl.vertices.z = quad.tr.vertices.z = quad.br.vertices.z = z;
        }
    }
    closeBatch();
    _planDepth = kOpaque;
    _planBackwards = true;
    for (size_t i = _segment.size(); i-- > 0;)
        if (q.runs[_segment[i]].opaque) planRun(q.runs[_segment[i]], q.quads.data());
    closeBatch();
    _planDepth = kTested;
    _planBackwards = false;
    for (uint32_t r : _segment)
        if (!q.runs[r].opaque) planRun(q.runs[r], q.quads.data());
    closeBatch();
    _planDepth = kNoDepth;
    _segment.clear();
}

void Renderer::planRun(const QuadRun& run, const V3F_C4B_T2F_Quad* quads) {
    ProgramState* state = run.state ? run.state : _standardState;
    if (!state) return;  // no program to draw with (no context yet)
    // A large quad costs more in a multi-texture program's pixels than its own draw call would.
    bool small = _planSlots >= 2;
    for (uint32_t i = 0; small && i < run.count; ++i)
        small = quadArea(quads[run.first + i]) <= kMultiTextureMaxQuadArea;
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
            if (op.blend == run.blend && op.depth == _planDepth && sameBatch(op.state, state) &&
                vertex >= op.vertexBase && vertex + 4 - op.vertexBase <= kWindow) {
                while (slot < op.textureCount && op.textures[slot] != run.texture) ++slot;
                if (!small) {
                    // Joins only a batch that stays one texture; then the batch stays so.
                    fits = slot == 0 && op.textureCount == 1;
                    if (fits) op.multiCapable = false;
                } else if (slot < op.textureCount) {
                    fits = true;
                } else if (op.multiCapable && op.textureCount < _planSlots) {
                    if (GLProgram* form = op.state->getProgram()->getMultiTextureForm(op.textureCount + 1)) {
                        op.multi = form;
                        op.textures[op.textureCount++] = run.texture;
                        _anyMulti = true;
                        fits = true;
                    }
                }
            }
        }
        if (!fits) {
            Op op{};
            op.state = state;
            op.multiCapable = small && !state->hasUniforms() && state->getProgram() &&
                              state->getProgram()->hasMultiTextureForm();
            op.blend = run.blend;
            op.depth = _planDepth;
            op.textureCount = 1;
            op.textures[0] = run.texture;
            // Runs planned last first go on with quads below these: the batch's indices reach down
            // as far as 16 bits allow from the run's end.
            const uint32_t top = end * 4;
            op.vertexBase = !_planBackwards ? vertex : top > kWindow ? std::min(vertex, top - kWindow) : 0;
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

void Renderer::setDepth(Depth depth) {
    if (depth == _depthState) return;
    if (depth == kNoDepth) {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
    } else {
        if (_depthState == kNoDepth) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LESS);
        }
        glDepthMask(depth == kOpaque ? GL_TRUE : GL_FALSE);
    }
    _depthState = depth;
}

void Renderer::setCountShadedPixels(bool on, int windowWidth, int windowHeight) {
    _countShaded = on && windowWidth > 0 && windowHeight > 0;
    _countWidth = windowWidth;
    _countHeight = windowHeight;
    _cellDepth.assign(
        _countShaded ? static_cast<size_t>((windowWidth + 3) / 4) * ((windowHeight + 3) / 4) : 0, 2.f);
}

void Renderer::countShaded(const Op& op) {
    constexpr int kCell = 4;
    const int cellsWide = (_countWidth + kCell - 1) / kCell, cellsHigh = (_countHeight + kCell - 1) / kCell;
    const RenderState::PixelBox vp = RenderState::getViewport();
    const Mat4 p = currentProjection();
    const float* m = p.m;
    const int x0 = std::max(0, vp.x), y0 = std::max(0, vp.y);
    const int x1 = std::min(_countWidth, vp.x + vp.width), y1 = std::min(_countHeight, vp.y + vp.height);
    const uint16_t* idx = _indices.data() + op.firstIndex;
    const bool multi = op.multi && op.textureCount > 1;
    for (uint32_t i = 0; i < op.indexCount; i += 6) {
        const uint32_t vertex = op.vertexBase + idx[i];
        const V3F_C4B_T2F_Quad& quad = _executing->quads[vertex / 4];
        // Window pixels of the corners; the quad is drawn as the triangles tl, bl, tr and bl, br,
        // tr (a skeleton mesh's triangle is a quad whose second triangle has no area).
        float px[4], py[4], depth = 0.f;
        const V3F_C4B_T2F* corner[4] = {&quad.tl, &quad.bl, &quad.tr, &quad.br};
        for (int c = 0; c < 4; ++c) {
            const Vec3& v = corner[c]->vertices;
            const float w = m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15];
            const float nx = (m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12]) / w;
            const float ny = (m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13]) / w;
            depth = (m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14]) / w;
            px[c] = static_cast<float>(vp.x) + (nx + 1.f) * 0.5f * static_cast<float>(vp.width);
            py[c] = static_cast<float>(vp.y) + (ny + 1.f) * 0.5f * static_cast<float>(vp.height);
        }
        // Each triangle's edge functions at a point: inside when both are in [0, 1] and sum to at
        // most 1. A cell counts once, whichever of the two holds it.
        struct Triangle {
            float ox, oy, ax, ay, bx, by, det;
            bool holds(float x, float y) const {
                if (det == 0.f) return false;
                const float dx = x - ox, dy = y - oy;
                const float a = (dx * by - dy * bx) / det, b = (ax * dy - ay * dx) / det;
                return a >= 0.f && b >= 0.f && a + b <= 1.f;
            }
        };
        auto triangle = [&](int o, int s, int t) {
            const float ax = px[s] - px[o], ay = py[s] - py[o], bx = px[t] - px[o], by = py[t] - py[o];
            return Triangle{px[o], py[o], ax, ay, bx, by, ax * by - ay * bx};
        };
        const Triangle first = triangle(0, 1, 2), second = triangle(1, 3, 2);
        const float minX = std::min({px[0], px[1], px[2], px[3]}),
                    maxX = std::max({px[0], px[1], px[2], px[3]});
        const float minY = std::min({py[0], py[1], py[2], py[3]}),
                    maxY = std::max({py[0], py[1], py[2], py[3]});
        const int cx0 = std::max(x0 / kCell, static_cast<int>(std::floor(minX / kCell)));
        const int cx1 =
            std::min(std::min(x1 / kCell, cellsWide - 1), static_cast<int>(std::floor(maxX / kCell)));
        const int cy0 = std::max(y0 / kCell, static_cast<int>(std::floor(minY / kCell)));
        const int cy1 =
            std::min(std::min(y1 / kCell, cellsHigh - 1), static_cast<int>(std::floor(maxY / kCell)));
        double shaded = 0;
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx) {
                const float x = (static_cast<float>(cx) + 0.5f) * kCell,
                            y = (static_cast<float>(cy) + 0.5f) * kCell;
                if (!first.holds(x, y) && !second.holds(x, y)) continue;
                float& cell = _cellDepth[static_cast<size_t>(cy) * cellsWide + cx];
                if (op.depth != kNoDepth && !(depth < cell)) continue;
                if (op.depth == kOpaque) cell = depth;
                shaded += kCell * kCell;
            }
        _shadedPixels += shaded;
        if (shaded > 0) {
            const unsigned texture = op.textures[multi && vertex < _slots.size() ? _slots[vertex] : 0];
            auto it =
                std::find_if(_shadedByTexture.begin(), _shadedByTexture.end(),
                             [texture](const std::pair<unsigned, double>& e) { return e.first == texture; });
            if (it == _shadedByTexture.end())
                _shadedByTexture.emplace_back(texture, shaded);
            else
                it->second += shaded;
        }
    }
}

void Renderer::execute(Queues& q) {
    _executing = &q;
    for (const Op& op : _ops) {
        if (op.custom) {
            // Client-side arrays in game code need no buffer bound, nor depth tested.
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            slotAttribOff();
            setDepth(kNoDepth);
            if (q.customs[op.customIndex]) q.customs[op.customIndex]();
            GLState::invalidate();
            continue;
        }
        if (op.depth != kNoDepth && !_depthCleared) {
            // The depths of this render start from the cleared value; the box is the scissor's.
            setDepth(kNoDepth);
            glDepthMask(GL_TRUE);
            glClear(GL_DEPTH_BUFFER_BIT);
            _depthCleared = true;
            std::fill(_cellDepth.begin(), _cellDepth.end(), 2.f);
        }
        setDepth(op.depth);
        draw(op);
    }
    slotAttribOff();
    setDepth(kNoDepth);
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
    // An opaque quad drawn without blending gives the pixels blending gives, as long as the blend
    // equation adds (the others can darken even where alpha is 1).
    if (op.depth == kOpaque && RenderState::getBlendEquation() == RenderState::BlendEquation::Add)
        GLState::blendFunc(GL_ONE, GL_ZERO);
    else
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
    if (_countShaded) countShaded(op);
    ++_drawnBatches;
    _drawnVertices += op.vertexCount;
}

}  // namespace engine
