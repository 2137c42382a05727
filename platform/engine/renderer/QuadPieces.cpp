#include "engine/renderer/QuadPieces.h"

#include <algorithm>
#include <cmath>

#include "engine/textures/Texture2D.h"

namespace engine {
namespace {

using Coverage = Texture2D::Coverage;

// The quad's parameter (0 to 1) at texel `t` along an edge whose texture coordinate in texels runs
// from `from` to `to`; exactly 0 or 1 at the quad's own edges.
float param(float t, float from, float to) {
    float p = (t - from) / (to - from);
    if (p < 1e-5f) p = 0.f;
    if (p > 1.f - 1e-5f) p = 1.f;
    return p;
}

}  // namespace

V3F_C4B_T2F QuadPieces::at(const V3F_C4B_T2F_Quad& q, float a, float b) {
    V3F_C4B_T2F v = q.tl;
    v.vertices.x =
        q.tl.vertices.x + a * (q.tr.vertices.x - q.tl.vertices.x) + b * (q.bl.vertices.x - q.tl.vertices.x);
    v.vertices.y =
        q.tl.vertices.y + a * (q.tr.vertices.y - q.tl.vertices.y) + b * (q.bl.vertices.y - q.tl.vertices.y);
    v.vertices.z =
        q.tl.vertices.z + a * (q.tr.vertices.z - q.tl.vertices.z) + b * (q.bl.vertices.z - q.tl.vertices.z);
    v.texCoords.u = q.tl.texCoords.u + a * (q.tr.texCoords.u - q.tl.texCoords.u) +
                    b * (q.bl.texCoords.u - q.tl.texCoords.u);
    v.texCoords.v = q.tl.texCoords.v + a * (q.tr.texCoords.v - q.tl.texCoords.v) +
                    b * (q.bl.texCoords.v - q.tl.texCoords.v);
    return v;
}

bool QuadPieces::oneColor(const V3F_C4B_T2F_Quad& q) {
    return q.tl.colors == q.bl.colors && q.tl.colors == q.tr.colors && q.tl.colors == q.br.colors;
}

bool QuadPieces::update(const Texture2D& texture, const V3F_C4B_T2F_Quad& quad) {
    const Tex2F coords[4] = {quad.tl.texCoords, quad.bl.texCoords, quad.tr.texCoords, quad.br.texCoords};
    bool same = _texture == &texture && _version == texture.getPixelsVersion();
    for (int i = 0; same && i < 4; ++i) same = coords[i].u == _coords[i].u && coords[i].v == _coords[i].v;
    if (same) return _split;
    _texture = &texture;
    _version = texture.getPixelsVersion();
    std::copy(coords, coords + 4, _coords);
    _split = build(texture, quad);
    if (!_split) _pieces.clear();
    return _split;
}

bool QuadPieces::build(const Texture2D& texture, const V3F_C4B_T2F_Quad& q) {
    _pieces.clear();
    if (texture.isOpaque()) return false;
    const float w = static_cast<float>(texture.getPixelsWide()),
                h = static_cast<float>(texture.getPixelsHigh());
    if (w <= 0 || h <= 0) return false;
    // Which texture axis runs along which side of the quad: along tl -> tr (a) and tl -> bl (b),
    // or turned, as a frame stored turned in its sheet.
    const float duA = q.tr.texCoords.u - q.tl.texCoords.u, duB = q.bl.texCoords.u - q.tl.texCoords.u;
    const float dvA = q.tr.texCoords.v - q.tl.texCoords.v, dvB = q.bl.texCoords.v - q.tl.texCoords.v;
    bool turned;
    if (duB == 0.f && dvA == 0.f && duA != 0.f && dvB != 0.f)
        turned = false;
    else if (duA == 0.f && dvB == 0.f && duB != 0.f && dvA != 0.f)
        turned = true;
    else
        return false;
    if (q.br.texCoords.u != q.tl.texCoords.u + duA + duB || q.br.texCoords.v != q.tl.texCoords.v + dvA + dvB)
        return false;  // not a parallelogram in the texture
    // The texels the quad shows: u (x) runs from ux0 to ux1 along its axis, v (y) likewise.
    const float ux0 = q.tl.texCoords.u * w, ux1 = (turned ? q.bl.texCoords.u : q.tr.texCoords.u) * w;
    const float vy0 = q.tl.texCoords.v * h, vy1 = (turned ? q.tr.texCoords.v : q.bl.texCoords.v) * h;
    // Coordinates beyond the texture repeat its edge texels (clamped), which the content box does
    // not describe.
    if (std::min(ux0, ux1) < 0.f || std::max(ux0, ux1) > w || std::min(vy0, vy1) < 0.f ||
        std::max(vy0, vy1) > h)
        return false;
    // Cut to the content box too, at texel precision: beyond it nothing is drawn.
    const Rect& box = texture.getContentBox();
    const int x0 =
        std::max(static_cast<int>(std::floor(std::min(ux0, ux1))), static_cast<int>(box.getMinX()));
    const int x1 = std::min(static_cast<int>(std::ceil(std::max(ux0, ux1))), static_cast<int>(box.getMaxX()));
    const int y0 =
        std::max(static_cast<int>(std::floor(std::min(vy0, vy1))), static_cast<int>(box.getMinY()));
    const int y1 = std::min(static_cast<int>(std::ceil(std::max(vy0, vy1))), static_cast<int>(box.getMaxY()));
    if (std::fabs((ux1 - ux0) * (vy1 - vy0)) < static_cast<float>(kMinTexels)) return false;
    if (x0 >= x1 || y0 >= y1) return true;  // nothing to draw: no pieces

    // Blocks row by row, each classified by the texels its fragments may sample; runs of one kind
    // along a row, merged with the run of the same columns and kind in the row above.
    const int columns = (x1 - x0 + kBlock - 1) / kBlock;
    _row.resize(static_cast<size_t>(columns));
    _open.clear();
    bool anyLeftOut = x0 > std::min(ux0, ux1) || x1 < std::max(ux0, ux1) || y0 > std::min(vy0, vy1) ||
                      y1 < std::max(vy0, vy1);
    bool anyOpaque = false;
    // A partial rectangle's sides that face empty texels come in, a cell at a time, as far as the
    // strip they leave out (read one texel wider) stays empty: blocks then waste at most a cell.
    auto empty = [&](int sx0, int sy0, int sx1, int sy1) {
        return texture.getCoverage(sx0 - 1, sy0 - 1, sx1 + 1, sy1 + 1) == Coverage::Empty;
    };
    constexpr int kStep = Texture2D::kCoverageCell;
    auto close = [&](Run r) {
        if (r.coverage == static_cast<uint8_t>(Coverage::Partial)) {
            while (r.y1 - r.y0 > kStep && empty(r.x0, r.y0, r.x1, r.y0 + kStep)) r.y0 += kStep;
            while (r.y1 - r.y0 > kStep && empty(r.x0, r.y1 - kStep, r.x1, r.y1)) r.y1 -= kStep;
            while (r.x1 - r.x0 > kStep && empty(r.x0, r.y0, r.x0 + kStep, r.y1)) r.x0 += kStep;
            while (r.x1 - r.x0 > kStep && empty(r.x1 - kStep, r.y0, r.x1, r.y1)) r.x1 -= kStep;
        }
        Piece p;
        // Texel x maps to the a or b parameter, y to the other.
        const float px0 = param(static_cast<float>(r.x0), ux0, ux1),
                    px1 = param(static_cast<float>(r.x1), ux0, ux1);
        const float py0 = param(static_cast<float>(r.y0), vy0, vy1),
                    py1 = param(static_cast<float>(r.y1), vy0, vy1);
        const float lx = std::min(px0, px1), hx = std::max(px0, px1);
        const float ly = std::min(py0, py1), hy = std::max(py0, py1);
        if (turned) {
            p.a0 = ly, p.a1 = hy, p.b0 = lx, p.b1 = hx;
        } else {
            p.a0 = lx, p.a1 = hx, p.b0 = ly, p.b1 = hy;
        }
        p.opaque = r.coverage == static_cast<uint8_t>(Coverage::Opaque);
        if (p.a1 > p.a0 && p.b1 > p.b0) _pieces.push_back(p);
    };
    for (int by0 = y0; by0 < y1; by0 += kBlock) {
        const int by1 = std::min(y1, by0 + kBlock);
        for (int c = 0; c < columns; ++c) {
            const int bx0 = x0 + c * kBlock, bx1 = std::min(x1, bx0 + kBlock);
            _row[static_cast<size_t>(c)] =
                static_cast<uint8_t>(texture.getCoverage(bx0 - 1, by0 - 1, bx1 + 1, by1 + 1));
        }
        _runs.clear();
        for (int c = 0; c < columns;) {
            const uint8_t kind = _row[static_cast<size_t>(c)];
            int e = c + 1;
            while (e < columns && _row[static_cast<size_t>(e)] == kind) ++e;
            if (kind == static_cast<uint8_t>(Coverage::Empty))
                anyLeftOut = true;
            else
                _runs.push_back({x0 + c * kBlock, std::min(x1, x0 + e * kBlock), by0, by1, kind, false});
            anyOpaque = anyOpaque || kind == static_cast<uint8_t>(Coverage::Opaque);
            c = e;
        }
        // Rectangles of the rows above go on where this row has the same run, else they end.
        size_t kept = 0;
        for (Run& o : _open) {
            auto same = std::find_if(_runs.begin(), _runs.end(), [&](const Run& r) {
                return !r.matched && r.x0 == o.x0 && r.x1 == o.x1 && r.coverage == o.coverage;
            });
            if (same != _runs.end()) {
                same->matched = true;
                o.y1 = by1;
                _open[kept++] = o;
            } else {
                close(o);
            }
        }
        _open.resize(kept);
        for (const Run& r : _runs)
            if (!r.matched) _open.push_back(r);
        if (_pieces.size() + _open.size() > kMaxPieces) return false;
    }
    for (const Run& o : _open) close(o);
    return anyLeftOut || anyOpaque;
}

void QuadPieces::cut(const V3F_C4B_T2F_Quad& quad, std::vector<V3F_C4B_T2F_Quad>& opaque,
                     std::vector<V3F_C4B_T2F_Quad>& partial) const {
    for (const Piece& p : _pieces) {
        V3F_C4B_T2F_Quad piece;
        piece.tl = at(quad, p.a0, p.b0);
        piece.tr = at(quad, p.a1, p.b0);
        piece.bl = at(quad, p.a0, p.b1);
        piece.br = at(quad, p.a1, p.b1);
        (p.opaque ? opaque : partial).push_back(piece);
    }
}

}  // namespace engine
