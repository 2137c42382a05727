/*
 * Filters the engine's GL state changes through one file-wide cache: each setter compares its
 * argument with the last value recorded and calls GL only when they differ. Deletions also correct
 * the cache, because GL may hand out a freed name again. After raw GL calls the cache must be
 * invalidated, which makes every comparison fail once.
 */
#include "engine/renderer/GLState.h"

#include <GLES2/gl2.h>

namespace engine {
namespace {

// Zero can't mark an unknown entry: it is a real value for a texture, a program and a blend factor
// (GL_ZERO).
constexpr unsigned kUnknown = 0xFFFFFFFFu;
constexpr unsigned kUnits = GLState::kMaxTextureUnits;
constexpr uint32_t kAllAttribs =
    GLState::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX | GLState::VERTEX_ATTRIB_FLAG_TEX_SLOT;

struct Cache {
    unsigned textures[kUnits];
    unsigned activeUnit;
    unsigned program;
    unsigned blendSrc;
    unsigned blendDst;
    uint32_t attribs;
    // Any bit pattern in attribs is a valid state, so knowing it takes a separate flag.
    bool attribsKnown;
};

Cache makeUnknown() {
    Cache c{};
    for (unsigned& t : c.textures) t = kUnknown;
    c.activeUnit = kUnknown;
    c.program = kUnknown;
    c.blendSrc = kUnknown;
    c.blendDst = kUnknown;
    c.attribs = 0;
    c.attribsKnown = false;
    return c;
}

Cache g_cache = makeUnknown();

void activeUnit(unsigned unit) {
    if (g_cache.activeUnit != unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        g_cache.activeUnit = unit;
    }
}

}  // namespace

void GLState::bindTexture2D(unsigned textureName) {
    bindTexture2DN(0, textureName);
}

void GLState::bindTexture2DN(unsigned unit, unsigned textureName) {
    if (unit >= kUnits) return;
    if (g_cache.textures[unit] != textureName) {
        activeUnit(unit);
        glBindTexture(GL_TEXTURE_2D, textureName);
        g_cache.textures[unit] = textureName;
    }
    // Runs on a cache hit too, so code that calls glTexImage2D or glTexParameteri next works on
    // unit 0 whichever unit was bound.
    activeUnit(0);
}

void GLState::deleteTexture(unsigned textureName) {
    if (textureName == 0) return;
    for (unsigned& t : g_cache.textures)
        if (t == textureName) t = 0;  // GL unbinds a deleted texture from every unit
    GLuint name = textureName;
    glDeleteTextures(1, &name);
}

void GLState::useProgram(unsigned programName) {
    if (g_cache.program != programName) {
        glUseProgram(programName);
        g_cache.program = programName;
    }
}

void GLState::deleteProgram(unsigned programName) {
    if (programName == 0) return;
    if (g_cache.program == programName) g_cache.program = kUnknown;
    glDeleteProgram(programName);
}

void GLState::blendFunc(unsigned src, unsigned dst) {
    if (g_cache.blendSrc == src && g_cache.blendDst == dst) return;
    if (src == GL_ONE && dst == GL_ZERO) {
        // glBlendFunc is skipped here, leaving GL's old factors in place. That is harmless, since
        // leaving this pair always sets both the enable and the factors.
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(src, dst);
    }
    g_cache.blendSrc = src;
    g_cache.blendDst = dst;
}

void GLState::enableVertexAttribs(uint32_t flags) {
    for (unsigned i = 0; i < 4; ++i) {
        uint32_t bit = 1u << i;
        bool want = (flags & bit) != 0;
        bool had = (g_cache.attribs & bit) != 0;
        // With 7 cached and 15 asked for, only location 3 is enabled; while the cache is unknown,
        // all four locations are set explicitly.
        if (!g_cache.attribsKnown || want != had) {
            if (want)
                glEnableVertexAttribArray(i);
            else
                glDisableVertexAttribArray(i);
        }
    }
    g_cache.attribs = flags & kAllAttribs;
    g_cache.attribsKnown = true;
}

void GLState::invalidate() {
    for (unsigned& t : g_cache.textures) t = kUnknown;
    g_cache.activeUnit = kUnknown;
    g_cache.program = kUnknown;
    g_cache.blendSrc = kUnknown;
    g_cache.blendDst = kUnknown;
    g_cache.attribsKnown = false;
}

}  // namespace engine
