#include "engine/misc/DrawNode.h"

#include <algorithm>

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/ProgramCache.h"
#include "engine/renderer/ProgramState.h"
#include "engine/renderer/Renderer.h"

namespace engine {
namespace {

const char* const kProgramName = "engine/DrawNodeSegment";

// Texture coordinates carry the offset from the segment's axis in units of the radius; the body has
// u = 0, the caps run u from 0 out to 1. Inside the unit disc is the shape, with a thin soft rim.
const char* const kSegmentFragment = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main() {
    float d = length(v_texCoord);
    gl_FragColor = v_fragmentColor * (1.0 - smoothstep(0.9, 1.0, d));
}
)";

GLProgram* segmentProgram() {
    ProgramCache* cache = ProgramCache::getInstance();
    GLProgram* program = cache->get(kProgramName);
    if (!program) {
        program = GLProgram::createWithSources(GLProgram::VERTEX_SOURCE_POSITION_TEXTURE_COLOR_NO_MVP,
                                               kSegmentFragment);
        if (program) cache->add(program, kProgramName);
    }
    return program;
}

V3F_C4B_T2F vertex(const Vec2& p, const Color4B& c, float u, float v) {
    V3F_C4B_T2F out;
    out.vertices = Vec3(p.x, p.y, 0.f);
    out.colors = c;
    out.texCoords = {u, v};
    return out;
}

uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::min(1.f, std::max(0.f, v)) * 255.f);
}

}  // namespace

DrawNode::DrawNode() = default;

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    if (radius <= 0.f) return;
    const float a = std::min(1.f, std::max(0.f, color.a));
    const Color4B c(toByte(color.r * a), toByte(color.g * a), toByte(color.b * a), toByte(a));

    Vec2 along = to - from;
    if (along.lengthSquared() <= 0.f) along = Vec2(1.f, 0.f);
    along.normalize();
    const Vec2 t = along * radius;                    // along the segment
    const Vec2 n = Vec2(-along.y, along.x) * radius;  // across it, to the left

    // Quads are tl, bl, tr, br: two triangles (tl, bl, tr) and (bl, br, tr).
    auto quad = [&](const Vec2& p0, const Vec2& p1, float u0, float u1) {
        V3F_C4B_T2F_Quad q;
        q.tl = vertex(p0 + n, c, u0, 1.f);
        q.bl = vertex(p0 - n, c, u0, -1.f);
        q.tr = vertex(p1 + n, c, u1, 1.f);
        q.br = vertex(p1 - n, c, u1, -1.f);
        _quads.push_back(q);
    };
    quad(from - t, from, -1.f, 0.f);
    quad(from, to, 0.f, 0.f);
    quad(to, to + t, 0.f, 1.f);
}

void DrawNode::clear() {
    _quads.clear();
}

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (!renderer || _quads.empty()) return;
    ProgramState* state = getProgramState();
    if (!state) state = ProgramState::getOrCreate(segmentProgram());
    if (!state) return;
    const V3F_C4B_T2F_Quad* quads = _quads.data();
    if (_displayedOpacity != 255 || _displayedColor != Color3B::WHITE) {
        // Colours are premultiplied, so the tint and the opacity scale all four channels alike.
        _tinted.assign(_quads.begin(), _quads.end());
        const unsigned r = _displayedColor.r * _displayedOpacity, g = _displayedColor.g * _displayedOpacity;
        const unsigned b = _displayedColor.b * _displayedOpacity, a = 255u * _displayedOpacity;
        for (V3F_C4B_T2F_Quad& q : _tinted)
            for (V3F_C4B_T2F* v : {&q.tl, &q.bl, &q.tr, &q.br}) {
                v->colors.r = static_cast<uint8_t>(v->colors.r * r / 65025u);
                v->colors.g = static_cast<uint8_t>(v->colors.g * g / 65025u);
                v->colors.b = static_cast<uint8_t>(v->colors.b * b / 65025u);
                v->colors.a = static_cast<uint8_t>(v->colors.a * a / 65025u);
            }
        quads = _tinted.data();
    }
    _command.init(_globalZOrder, 0, state, _blendFunc, quads, _quads.size(), transform);
    renderer->addCommand(&_command);
}

}  // namespace engine
