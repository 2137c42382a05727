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

// The command queue filled by Node::visit and run by render(). Commands run in global-z order, then
// submission order. Adding a command copies what it draws, so a command object may be reused or
// changed right after it was added. Engine thread only.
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

    // Counted from the last clearDrawStats (the director clears them once a frame).
    size_t getDrawnBatches() const { return _drawnBatches; }
    size_t getDrawnVertices() const { return _drawnVertices; }
    void addDrawnBatches(size_t n) { _drawnBatches += n; }
    void addDrawnVertices(size_t n) { _drawnVertices += n; }
    void clearDrawStats() { _drawnBatches = _drawnVertices = 0; }

    bool isRendering() const { return _rendering; }

    // The projection of a draw, read when it is drawn: the top of the director's projection stack
    // (render textures load their own while they run), unless a source is installed instead.
    static void setProjectionSource(std::function<Mat4()> source);
    static Mat4 currentProjection();

private:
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
    struct Queues {
        std::vector<std::vector<Entry>> queues;  // [0] is the main queue
        size_t usedQueues = 1;
        std::vector<V3F_C4B_T2F_Quad> quads;
        std::vector<QuadRun> runs;
        std::vector<std::function<void()>> customs;
        bool empty() const;
    };

    void resetQueues(Queues& q);
    int newQueue();
    void visitQueue(Queues& q, size_t queueIndex, int depth);
    void appendToBatch(Queues& q, const QuadRun& run);
    void flush();
    void setUpBuffers();

    Queues _pending;
    Queues _running;
    std::vector<int> _groupStack;

    // The batch being gathered while rendering.
    std::vector<V3F_C4B_T2F> _batchVertices;
    const QuadRun* _batchKey = nullptr;

    unsigned _vbo = 0;
    unsigned _ibo = 0;
    size_t _vboBytes = 0;
    bool _rendering = false;
    size_t _drawnBatches = 0;
    size_t _drawnVertices = 0;
};

}  // namespace engine
