#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Mat4.h"
#include "engine/renderer/VertexTypes.h"

namespace engine {

class RenderCommand;
class ProgramState;
class GLProgram;

// The command queue filled by Node::visit and run by render(). Commands run in global-z order, then
// submission order. Adding a command copies what it draws, so a command object may be reused or
// changed right after it was added. Engine thread only.
//
// Batching: consecutive quads (in drawing order) with the same program and blend draw in one call.
// Programs with a multi-texture form (GLProgram::getMultiTextureForm: the standard sprite program,
// the grey ones) keep one batch across texture changes, up to getTextureSlots() textures a call;
// other programs, and program states with uniforms of their own, break the batch at each texture
// change. Each queued vertex is written once, at addCommand, into a store reused frame after frame;
// render() sends the whole store to one vertex buffer and draws at offsets into it.
class Renderer {
public:
    Renderer();
    ~Renderer();

    void addCommand(RenderCommand* command);
    // Runs the queue now and empties it. Callable outside the frame. Commands added while it runs
    // wait for the next render.
    void render();
    // Drops queued commands without running them.
    void clear();

    // Sends the next commands to a group's queue (see GroupCommand), until the matching popGroup.
    void pushGroup(int renderQueueID);
    void popGroup();

    // Counted from the last clearDrawStats (the director clears them once a frame). Batches are draw
    // calls; texture switches are the times a drawn quad's texture differs from the quad drawn before
    // it, whether or not that ended a batch.
    size_t getDrawnBatches() const { return _drawnBatches; }
    size_t getDrawnVertices() const { return _drawnVertices; }
    size_t getTextureSwitches() const { return _textureSwitches; }
    void addDrawnBatches(size_t n) { _drawnBatches += n; }
    void addDrawnVertices(size_t n) { _drawnVertices += n; }
    void clearDrawStats() { _drawnBatches = _drawnVertices = _textureSwitches = 0; }

    // Textures one multi-texture batch may hold: the units the driver gives the fragment stage
    // (GLProgram::multiTextureSlots), or fewer when limited. 1 draws one texture a call.
    unsigned getTextureSlots() const;
    // Caps the slots below what the driver gives; 0 lifts the cap.
    void setTextureSlotLimit(unsigned limit) { _slotLimit = limit; }

    bool isRendering() const { return _rendering; }

    // The projection of a draw, read when it is drawn: the top of the director's projection stack
    // (render textures load their own while they run), unless a source is installed instead.
    static void setProjectionSource(std::function<Mat4()> source);
    static Mat4 currentProjection();

private:
    static constexpr unsigned kMaxSlots = 16;
    // Quads in a row from one texture that draw with their own call rather than in a multi-texture
    // batch (see endTextureRun).
    static constexpr uint32_t kLongRun = 64;
    struct Entry {
        float z;
        uint32_t seq;
        uint8_t type;
        uint32_t index;
    };
    struct QuadRun {
        unsigned texture;
        ProgramState* state;  // retained while queued
        BlendFunc blend;
        uint32_t first;
        uint32_t count;
    };
    // One step of a render, planned before anything is drawn: a draw call or a custom command.
    struct Op {
        bool custom;
        uint32_t customIndex;
        ProgramState* state;  // the run's state, or the standard one
        bool multiCapable;    // the program has a multi-texture form and the state no uniforms
        GLProgram* multi;     // the form for textureCount textures, once there are two
        BlendFunc blend;
        unsigned textureCount;
        unsigned textures[kMaxSlots];
        uint32_t vertexBase;  // first vertex the indices count from
        uint32_t firstIndex;
        uint32_t indexCount;
        uint32_t vertexCount;
    };
    struct Queues {
        std::vector<std::vector<Entry>> queues;  // [0] is the main queue
        size_t usedQueues = 1;
        std::vector<V3F_C4B_T2F_Quad> quads;  // the first quadCount are queued
        size_t quadCount = 0;
        std::vector<QuadRun> runs;
        std::vector<std::function<void()>> customs;
        bool empty() const;
    };

    void resetQueues(Queues& q);
    int newQueue();
    void planQueue(Queues& q, size_t queueIndex, int depth);
    void planRun(const QuadRun& run);
    void endTextureRun();
    void closeBatch() {
        endTextureRun();
        _open = false;
    }
    void upload(const Queues& q);
    void execute(Queues& q);
    void draw(const Op& op);
    void slotAttribOff();

    Queues _pending;
    Queues _running;
    std::vector<int> _groupStack;

    // The plan of the render being run; kept between renders for its storage.
    std::vector<Op> _ops;
    std::vector<uint16_t> _indices;  // the first _indexCount are this render's
    size_t _indexCount = 0;
    std::vector<uint8_t> _slots;  // per vertex, for multi-texture batches
    bool _open = false;           // _ops.back() may take more quads
    bool _anyMulti = false;
    bool _slotAttribOn = false;
    unsigned _planSlots = 1;
    ProgramState* _standardState = nullptr;
    unsigned _lastTexture = 0;
    uint32_t _runFirstIndex = 0;  // where the current texture run starts in _indices
    uint32_t _runQuads = 0;
    bool _hasLastTexture = false;

    unsigned _vbo = 0;
    unsigned _slotVbo = 0;
    unsigned _ibo = 0;
    size_t _vboCapacity = 0;
    size_t _slotVboCapacity = 0;
    size_t _iboCapacity = 0;
    unsigned _slotLimit = 0;
    bool _rendering = false;
    size_t _drawnBatches = 0;
    size_t _drawnVertices = 0;
    size_t _textureSwitches = 0;
};

}  // namespace engine
