#pragma once

#include <cstddef>

#include "engine/math/Color.h"
#include "engine/math/Mat4.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/VertexTypes.h"

namespace engine {

class ProgramState;

// Textured quads. Adding the command copies the quads, moved into world space by the model-view
// matrix, together with the texture, program and blend, so the caller may change or reuse its
// vertices and the command at once. Consecutive quad commands with the same program and blend (and
// no per-node uniforms) draw as one batch, across texture changes when the program has a
// multi-texture form (see Renderer).
class QuadCommand : public RenderCommand {
public:
    QuadCommand() : RenderCommand(Type::Quad) {}

    void init(float globalOrder, unsigned textureName, ProgramState* programState, const BlendFunc& blend,
              const V3F_C4B_T2F_Quad* quads, size_t quadCount, const Mat4& modelView);

    unsigned getTextureName() const { return _textureName; }
    ProgramState* getProgramState() const { return _programState; }
    const BlendFunc& getBlendType() const { return _blend; }
    const V3F_C4B_T2F_Quad* getQuads() const { return _quads; }
    size_t getQuadCount() const { return _quadCount; }
    const Mat4& getModelView() const { return _modelView; }
    // The texture's pixels are all opaque (Texture2D::isOpaque): with an opaque colour and a plain
    // program the renderer may draw the quads first, front to back. Init clears it.
    void setOpaqueTexture(bool opaque) { _opaqueTexture = opaque; }
    bool hasOpaqueTexture() const { return _opaqueTexture; }

private:
    unsigned _textureName = 0;
    ProgramState* _programState = nullptr;
    BlendFunc _blend;
    const V3F_C4B_T2F_Quad* _quads = nullptr;
    size_t _quadCount = 0;
    Mat4 _modelView;
    bool _opaqueTexture = false;
};

}  // namespace engine
