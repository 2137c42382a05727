#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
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
// the grey ones) keep one batch across texture changes, up to getTextureSlots() textures a call, for
// quads no larger than kMultiTextureMaxQuadArea (see defaultTextureSlots for both figures); other
// programs, program states with uniforms of their own, and larger quads break the batch at each
// texture change. Each queued vertex is written once, at addCommand, into a store reused frame after frame;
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
    // Commands go to the main queue now, not a group's (such as a render texture's, which never
    // draws opaque quads first).
    bool isQueueingToMainQueue() const { return _groupStack.back() == 0; }

    // Counted from the last clearDrawStats (the director clears them once a frame). Batches are draw
    // calls; texture switches are the times a drawn quad's texture differs from the quad drawn before
    // it, whether or not that ended a batch.
    size_t getDrawnBatches() const { return _drawnBatches; }
    size_t getDrawnVertices() const { return _drawnVertices; }
    size_t getTextureSwitches() const { return _textureSwitches; }
    void addDrawnBatches(size_t n) { _drawnBatches += n; }
    void addDrawnVertices(size_t n) { _drawnVertices += n; }
    void clearDrawStats() {
        _drawnBatches = _drawnVertices = _textureSwitches = 0;
        _shadedPixels = 0;
        _shadedByTexture.clear();
    }
    // For benchmarks: while on, each drawn quad adds the pixels it makes the rasteriser shade,
    // estimated on a grid of 4 x 4 pixel cells over the window (width x height pixels): cells whose
    // centre is inside one of the quad's two triangles and the viewport, less those the depth test
    // rejects when opaque quads go first. Transparent texels count (the rasteriser shades them too).
    // A custom command's own drawing is not seen here (the town map has none: skeletons, particles
    // and labels queue quads). Costs time; off by default.
    void setCountShadedPixels(bool on, int windowWidth = 0, int windowHeight = 0);
    double getShadedPixels() const { return _shadedPixels; }
    // The same pixels by the texture they were drawn with (GL name, pixels), in first-drawn order.
    const std::vector<std::pair<unsigned, double>>& getShadedPixelsByTexture() const {
        return _shadedByTexture;
    }

    // Textures one multi-texture batch may hold: defaultTextureSlots for this context, or the number
    // set with setTextureSlotLimit (never more than the units the driver gives the fragment stage,
    // GLProgram::multiTextureSlots). 1 draws one texture a call.
    unsigned getTextureSlots() const;
    // Sets the slots instead of the default (at most the driver's units); 0 goes back to the default.
    void setTextureSlotLimit(unsigned limit) { _slotLimit = limit; }

    // The slots a batch holds by default on a driver that names itself `glRenderer` (GL_RENDERER)
    // and gives `driverUnits` units: the one place that choice is made, with its figures.
    static unsigned defaultTextureSlots(const char* glRenderer, unsigned driverUnits);
    // defaultTextureSlots for the current context, asked of it once.
    static unsigned contextTextureSlots();
    // Quads larger than this (in world units, which are pixels at the design size) never draw
    // with a multi-texture program; see defaultTextureSlots.
    static constexpr float kMultiTextureMaxQuadArea = 64.f * 64.f;

    // Opaque quads first: in a render on the screen's framebuffer (which has a depth buffer), each
    // stretch of quads between custom commands draws its opaque quads first, nearest first, without
    // blending, writing depth, then the other quads in their order, testing it; quads get a depth
    // from their place in the drawing order, so the picture is the one drawing in order gives while
    // pixels hidden under opaque quads are never shaded. A quad is opaque when its program draws its
    // colour (times a texture of opaque pixels only: QuadCommand::setOpaqueTexture), its blend
    // covers what is below at alpha 1, and its four colours have alpha 1. Render textures, groups
    // and renders on other framebuffers draw in order as before. On by default.
    void setOpaqueFirst(bool on) { _opaqueFirst = on; }
    // The framebuffer the window shows (the hosts set it once their context is current); -1: none.
    void setScreenFramebuffer(int framebuffer) { _screenFramebuffer = framebuffer; }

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
        bool opaque;  // every quad covers its pixels fully (see quadLook)
    };
    // One step of a render, planned before anything is drawn: a draw call or a custom command.
    // How a draw uses the depth buffer (see setOpaqueFirst).
    enum Depth : uint8_t { kNoDepth, kOpaque, kTested };
    struct Op {
        bool custom;
        Depth depth;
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
    void planRun(const QuadRun& run, const V3F_C4B_T2F_Quad* quads);
    void endTextureRun();
    void closeBatch() {
        endTextureRun();
        _open = false;
    }
    void planSegment(Queues& q);
    void setDepth(Depth depth);
    void upload(const Queues& q);
    void execute(Queues& q);
    void draw(const Op& op);
    void countShaded(const Op& op);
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
    bool _anyMulti = false;       // a batch of this render draws with a multi-texture form
    bool _slotAttribOn = false;
    unsigned _planSlots = 1;
    ProgramState* _standardState = nullptr;
    unsigned _lastTexture = 0;
    uint32_t _runFirstIndex = 0;  // where the current texture run starts in _indices
    uint32_t _runQuads = 0;
    bool _hasLastTexture = false;

    bool _opaqueFirst = true;
    int _screenFramebuffer = -1;
    bool _depthPass = false;                      // this render may draw opaque quads first
    Depth _planDepth = kNoDepth;                  // the depth use of the ops being planned
    bool _planBackwards = false;                  // runs come last first (opaque ones, nearest first)
    std::vector<uint32_t> _segment;               // runs since the last custom command, when _depthPass
    uint32_t _depthNext = 0;                      // the next quad's place in the drawing order
    float _depthScale = 0.f, _depthOffset = 0.f;  // world z = (depth - offset) / scale
    float _depthStep = 0.f;
    bool _depthCleared = false;
    Depth _depthState = kNoDepth;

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
    double _shadedPixels = 0;
    std::vector<std::pair<unsigned, double>> _shadedByTexture;
    bool _countShaded = false;
    int _countWidth = 0, _countHeight = 0;
    std::vector<float> _cellDepth;  // per 4 x 4 cell while counting; reset with each depth clear
    const Queues* _executing = nullptr;
};

}  // namespace engine
