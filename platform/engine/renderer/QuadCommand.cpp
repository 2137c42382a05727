/*
 * Fills a quad command with the inputs of one draw. The quads are held by pointer, so they must
 * stay valid until the command is added.
 */
#include "engine/renderer/QuadCommand.h"

namespace engine {

void QuadCommand::init(float globalOrder, unsigned textureName, ProgramState* programState,
                       const BlendFunc& blend, const V3F_C4B_T2F_Quad* quads, size_t quadCount,
                       const Mat4& modelView) {
    _globalOrder = globalOrder;
    _textureName = textureName;
    _programState = programState;
    _blend = blend;
    _quads = quads;
    // Null quads make an empty command, whatever the count.
    _quadCount = quads ? quadCount : 0;
    _modelView = modelView;
    _opaqueTexture = false;
}

}  // namespace engine
