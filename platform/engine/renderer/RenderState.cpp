/*
 * Reads and changes the viewport, scissor, blend equation and blend function for code that draws
 * around the renderer's own batches. Nothing is saved here, so a caller that must restore a state
 * reads it first and sets it back afterwards. Viewport and scissor are read from GL itself, while
 * the blend equation comes from a variable kept beside it. A scissor box given as a Rect is cut to
 * the current viewport, so the viewport has to be set before it.
 */
#include "engine/renderer/RenderState.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLState.h"

namespace engine {
namespace {

RenderState::PixelBox query(GLenum what) {
    // The zeros stand if GL writes nothing, giving an empty box rather than stray values.
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(what, v);
    return {v[0], v[1], v[2], v[3]};
}

// One axis of a box: [origin, origin + size) in whole pixels, cut to [lo, lo + extent).
void cutSpan(float origin, float size, int lo, int extent, int& outOrigin, int& outSize) {
    const double first = std::trunc(static_cast<double>(origin));
    // Origin and size are truncated separately: origin -10.7 and size 50.9 over [0, 100) give
    // first -10 and last 40, so the result is origin 0, size 40. Doubles keep lo + extent from
    // overflowing an int.
    const double last = first + std::trunc(static_cast<double>(size));
    const double min = lo, max = static_cast<double>(lo) + extent;
    // Infinite input can make last NaN (-inf + inf), which must not reach the casts to int below.
    if (std::isnan(last) || last < first) {
        outOrigin = lo;
        outSize = 0;
        return;
    }
    const double a = std::clamp(first, min, max), b = std::clamp(last, min, max);
    outOrigin = static_cast<int>(a);
    outSize = static_cast<int>(b - a);
}

}  // namespace

RenderState::PixelBox RenderState::getViewport() {
    return query(GL_VIEWPORT);
}

void RenderState::setViewport(const PixelBox& box) {
    glViewport(box.x, box.y, box.width, box.height);
}

bool RenderState::isScissorEnabled() {
    return glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
}

void RenderState::enableScissor() {
    glEnable(GL_SCISSOR_TEST);
}

void RenderState::disableScissor() {
    glDisable(GL_SCISSOR_TEST);
}

RenderState::PixelBox RenderState::getScissorBox() {
    return query(GL_SCISSOR_BOX);
}

void RenderState::setScissorBox(const Rect& box) {
    setScissorBox(scissorPixels(box, getViewport()));
}

void RenderState::setScissorBox(const PixelBox& box) {
    glScissor(box.x, box.y, box.width, box.height);
}

RenderState::PixelBox RenderState::scissorPixels(const Rect& box, const PixelBox& viewport) {
    PixelBox out;
    if (std::isnan(box.origin.x) || std::isnan(box.origin.y) || std::isnan(box.size.width) ||
        std::isnan(box.size.height)) {
        out.x = viewport.x;
        out.y = viewport.y;
        return out;
    }
    cutSpan(box.origin.x, box.size.width, viewport.x, viewport.width, out.x, out.width);
    cutSpan(box.origin.y, box.size.height, viewport.y, viewport.height, out.y, out.height);
    return out;
}

namespace {
// Shared by all callers; Renderer::draw reads it to decide whether opaque quads can go without
// blending, so an equation set directly in GL would go unnoticed.
RenderState::BlendEquation g_blendEquation = RenderState::BlendEquation::Add;
}  // namespace

RenderState::BlendEquation RenderState::getBlendEquation() {
    return g_blendEquation;
}

void RenderState::setBlendEquation(BlendEquation equation) {
    g_blendEquation = equation;
    switch (equation) {
        case BlendEquation::Add:
            glBlendEquation(GL_FUNC_ADD);
            break;
        case BlendEquation::Subtract:
            glBlendEquation(GL_FUNC_SUBTRACT);
            break;
        case BlendEquation::ReverseSubtract:
            glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
            break;
    }
}

void RenderState::setBlendFunc(const BlendFunc& blend) {
    GLState::blendFunc(blend.src, blend.dst);
}

void RenderState::drawQuadNow(const V3F_C4B_T2F_Quad& quad, unsigned texture, const BlendFunc& blend) {
    GLState::enableVertexAttribs(GLState::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    GLState::bindTexture2D(texture);
    GLState::blendFunc(blend.src, blend.dst);
    // Client-side vertices: no buffer may be bound while they are read.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // With no buffer bound these pointers are real addresses, so the quad must stay alive until
    // glDrawArrays has read it.
    const auto* base = reinterpret_cast<const char*>(&quad);
    const GLsizei stride = sizeof(V3F_C4B_T2F);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride, base + 0);
    // Colour starts after three floats (12 bytes), texture coordinates after four colour bytes
    // more (16).
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + 12);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride, base + 16);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

}  // namespace engine
