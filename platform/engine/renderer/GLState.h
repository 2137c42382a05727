#pragma once

#include <cstdint>

namespace engine {

// Cache of the few GL bindings the engine changes on every draw. Write-through: a call that matches
// the cached value is skipped, anything else reaches GL at once. The renderer invalidates the cache
// after every custom command and every render, so raw GL calls made by game code in between can never
// leave it believing something GL no longer holds. Engine thread only.
class GLState {
public:
    enum VertexAttribFlag : uint32_t {
        VERTEX_ATTRIB_FLAG_NONE = 0,
        VERTEX_ATTRIB_FLAG_POSITION = 1 << 0,
        VERTEX_ATTRIB_FLAG_COLOR = 1 << 1,
        VERTEX_ATTRIB_FLAG_TEX_COORD = 1 << 2,
        VERTEX_ATTRIB_FLAG_POS_COLOR_TEX = 7,
        // The texture slot of the renderer's multi-texture batches (location 3).
        VERTEX_ATTRIB_FLAG_TEX_SLOT = 1 << 3,
    };

    // Texture units the cache tracks; binds to higher units are ignored.
    static constexpr unsigned kMaxTextureUnits = 16;

    // Texture unit 0 unless told; leaves GL_TEXTURE0 active.
    static void bindTexture2D(unsigned textureName);
    static void bindTexture2DN(unsigned unit, unsigned textureName);
    // Deletes the texture and forgets it in every unit that had it bound.
    static void deleteTexture(unsigned textureName);
    static void useProgram(unsigned programName);
    // Forgets the program when it is deleted, so a reused name is bound again.
    static void deleteProgram(unsigned programName);
    // (GL_ONE, GL_ZERO) switches blending off, anything else on.
    static void blendFunc(unsigned src, unsigned dst);
    // Enables the attributes in `flags` (locations 0 to 3) and disables the others.
    static void enableVertexAttribs(uint32_t flags);

    // Forgets everything: the next call of each kind goes to GL.
    static void invalidate();
};

}  // namespace engine
