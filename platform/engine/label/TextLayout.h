#pragma once

#include <string>
#include <vector>

#include "engine/math/Geometry.h"

namespace engine {

class FontAtlas;

enum class TextHAlignment { LEFT = 0, CENTER = 1, RIGHT = 2 };
enum class TextVAlignment { TOP = 0, CENTER = 1, BOTTOM = 2 };

// Lays a string out in lines for one font: where each code point's pen starts, which line it is
// on, and the size of the block. Coordinates are node space (y up), with (0, 0) at the lower-left
// corner of the block.
class TextLayout {
public:
    struct Options {
        // Lines wrap past this width (0: only at line feeds). Dimensions with a width wrap at that
        // width instead.
        float maxLineWidth = 0.f;
        // A non-zero width or height fixes that side of the block; the text is aligned inside it.
        Size dimensions;
        TextHAlignment hAlign = TextHAlignment::LEFT;
        TextVAlignment vAlign = TextVAlignment::TOP;
        // Off: lines break only at spaces (and around CJK characters); a longer word runs past the
        // width. On: a word that does not fit is broken between any two letters.
        bool breakWithoutSpaces = false;
    };

    struct Place {
        bool onLine = false;  // false for line feeds and other control characters
        int line = 0;
        float penX = 0.f;     // the letter's pen position
        float lineTop = 0.f;  // y of the top of its line
    };

    struct Result {
        std::vector<Place> places;  // one per code point
        std::vector<float> lineWidths;
        Size contentSize;
    };

    // Letters the font lacks take no room. The atlas may rasterise letters on demand.
    static Result layout(const std::u32string& text, FontAtlas& font, const Options& options);

    // Malformed bytes become U+FFFD, one per byte, so the code-point count stays predictable.
    static std::u32string decodeUtf8(const std::string& text);

    // CJK ideographs, kana, hangul, CJK punctuation and full-width forms: each one may start or end
    // a line.
    static bool isCJK(char32_t c);
    // Closing punctuation that must not begin a line.
    static bool isNoBreakBefore(char32_t c);
};

}  // namespace engine
