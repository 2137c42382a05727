#pragma once

#include <cstdint>
#include <vector>

#include "engine/renderer/VertexTypes.h"

namespace engine {

class Texture2D;

// A textured quad cut into pieces by what its texels hold (Texture2D::getCoverage): opaque pieces,
// which the renderer draws first, front to back, hiding what is under them from shading; partial
// pieces, drawn blended as the whole quad was; and empty parts, left out. Every fragment of a piece
// samples only texels of the piece's kind (its box read one texel wider, as linear filtering
// reads), and the pieces tile the drawn part of the quad edge to edge, so drawing them gives the
// pixels the whole quad gives. Pieces meet at T-junctions, which leave no crack only while the quad
// lies along the window's axes (a corner's x then depends on a alone, its y on b alone). The pieces
// follow the quad's texture rectangle, so a sheet frame is cut by its own texels.
//
// Use: update() with the quad as drawn (once a frame is cheap: the pieces are kept while the
// texture's pixels and the quad's texture coordinates stay), then cut() each frame. Only for quads
// drawn with a blend that keeps what is below wherever a texel is empty, with a program whose colour
// is the vertex colour times the texel, with one colour at all four corners, and lying along the
// window's axes once transformed (the callers check; see Sprite and the skeleton node).
class QuadPieces {
public:
    struct Piece {
        float a0, a1;  // along tl -> tr, 0 to 1
        float b0, b1;  // along tl -> bl
        bool opaque;
    };

    // The choices, with the figures behind them (llvmpipe, 4 threads): a covered pixel costs about
    // 12.5 ns shaded and blended, 4 ns when the depth test rejects it, while one more quad costs the
    // drawing thread about 1 us (cutting it, queueing it, llvmpipe's setup and binning), so a piece
    // pays for itself once it saves some 80 pixels. On the town map at the design size, blocks of
    // 8 / 16 / 32 texels shade 1.15 / 1.19 / 1.27 windows (2.30 whole) with 487 / 262 / 129 quads
    // a frame, and 16 costs the least process CPU (26-29 ms, against 31-32 and 28-30; 46-47 ms
    // whole). Cells of 4 texels (Texture2D) and partial pieces brought in a cell at a time follow an
    // outline to within a cell. Below 64 x 64 texels a picture saves too few pixels for its extra
    // quads, and more than 512 pieces means a picture too ragged to gain.
    static constexpr int kBlock = 16;
    static constexpr int kMinTexels = 64 * 64;
    static constexpr size_t kMaxPieces = 512;

    // Whether the quad is worth drawing in pieces, rebuilding them when the texture's pixels or the
    // quad's texture coordinates changed since the last call. False draws the quad whole: pixels
    // unknown, opaque texture (nothing to gain), a texture rectangle not along the texture's axes,
    // too small, or nothing to leave out or to draw opaque.
    bool update(const Texture2D& texture, const V3F_C4B_T2F_Quad& quad);
    const std::vector<Piece>& pieces() const { return _pieces; }
    // Appends the pieces of `quad` (the quad given to update, or one moved or stretched from it with
    // the same texture coordinates) to `opaque` and `partial`.
    void cut(const V3F_C4B_T2F_Quad& quad, std::vector<V3F_C4B_T2F_Quad>& opaque,
             std::vector<V3F_C4B_T2F_Quad>& partial) const;

    // The point at (a, b) of the quad (a along tl -> tr, b along tl -> bl): position and texture
    // coordinates interpolated, the colour of tl.
    static V3F_C4B_T2F at(const V3F_C4B_T2F_Quad& q, float a, float b);
    // One colour at all four corners.
    static bool oneColor(const V3F_C4B_T2F_Quad& q);

private:
    bool build(const Texture2D& texture, const V3F_C4B_T2F_Quad& quad);

    const Texture2D* _texture = nullptr;
    unsigned _version = 0;
    Tex2F _coords[4];
    bool _split = false;
    std::vector<Piece> _pieces;
    // Scratch of build(), kept for its storage.
    struct Run {
        int x0, x1, y0, y1;
        uint8_t coverage;
        bool matched;
    };
    std::vector<uint8_t> _row;
    std::vector<Run> _open, _runs;
};

}  // namespace engine
