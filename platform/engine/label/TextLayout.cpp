/*
 * Breaks decoded text into lines and gives each code point a pen position in a block whose y axis
 * points up. The first pass walks the text greedily, measuring pen positions from the line's own
 * left edge and recording line ranges and widths. Only when all lines are known can the second
 * pass derive the block size and shift the letters by their line's alignment. Places stay indexed
 * by code point throughout, including those that draw nothing.
 */
#include "engine/label/TextLayout.h"

#include <cmath>

#include "engine/label/FontAtlas.h"

namespace engine {

namespace {

// U+3000, the ideographic space, also lies in a range isCJK accepts, so layout tests for blanks
// first and never offers a break in front of it.
bool isSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000;
}

// A half-open range of code point indices, begin included and end not. Trailing blanks belong to
// the range but not to the width, so they do not disturb centred or right-aligned text.
struct Line {
    size_t begin = 0;
    size_t end = 0;
    float width = 0.f;  // to the end of its last non-blank letter
};

}  // namespace

bool TextLayout::isCJK(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) ||  // Hangul Jamo
           (c >= 0x2E80 && c <= 0x9FFF) ||  // radicals, punctuation, kana, bopomofo, ideographs
           (c >= 0xA960 && c <= 0xA97F) ||  // Hangul Jamo extended
           (c >= 0xAC00 && c <= 0xD7AF) ||  // Hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) ||  // compatibility forms
           (c >= 0xFF00 && c <= 0xFFEF) ||  // full-width and half-width forms
           (c >= 0x20000 && c <= 0x3FFFF);  // supplementary ideographs
}

bool TextLayout::isNoBreakBefore(char32_t c) {
    switch (c) {
        case U',':
        case U'.':
        case U';':
        case U':':
        case U'?':
        case U'!':
        case U')':
        case U']':
        case U'}':
        case U'%':
        case 0x3001:
        case 0x3002:  // 、 。
        case 0x3009:
        case 0x300B:
        case 0x300D:
        case 0x300F:  // 〉 》 」 』
        case 0x3011:
        case 0x3015:
        case 0x3017:  // 】 〕 〗
        case 0x2026:
        case 0x00B7:
        case 0x30FC:  // … · ー
        case 0xFF01:
        case 0xFF09:
        case 0xFF0C:
        case 0xFF0E:  // ！ ） ， ．
        case 0xFF1A:
        case 0xFF1B:
        case 0xFF1F:
        case 0xFF3D:  // ： ； ？ ］
        case 0xFF5D:
        case 0xFF5E:  // ｝ ～
            return true;
        default:
            return false;
    }
}

std::u32string TextLayout::decodeUtf8(const std::string& text) {
    std::u32string out;
    // Each pass consumes at least one byte per code point written, so this capacity is enough.
    out.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned b0 = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        char32_t minimum = 0;
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        } else if ((b0 & 0xE0) == 0xC0) {
            // The minimum is the smallest value that needs this many bytes. It lets the check
            // after the loop refuse overlong forms: C0 80 decodes to 0, which is below 0x80.
            extra = 1, cp = b0 & 0x1F, minimum = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2, cp = b0 & 0x0F, minimum = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3, cp = b0 & 0x07, minimum = 0x10000;
        } else {
            extra = -1;
        }
        bool ok = extra > 0;
        if (ok) {
            for (int k = 1; k <= extra; ++k) {
                if (i + static_cast<size_t>(k) >= n) {
                    ok = false;
                    break;
                }
                const unsigned b = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
                if ((b & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                // Each continuation byte adds six bits. E4 BD A0 starts as 4, becomes 0x13D and
                // ends as 0x4F60.
                cp = (cp << 6) | (b & 0x3F);
            }
        }
        if (ok && (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (ok) {
            out.push_back(cp);
            i += static_cast<size_t>(extra) + 1;
        } else {
            out.push_back(0xFFFD);
            // Only the lead byte is skipped, so the bytes after it are examined afresh. E4 41
            // gives U+FFFD and then "A", while a sequence cut short as E4 BD gives two U+FFFD,
            // since a lone continuation byte is malformed as well.
            ++i;
        }
    }
    return out;
}

TextLayout::Result TextLayout::layout(const std::u32string& text, FontAtlas& font, const Options& options) {
    Result result;
    const size_t n = text.size();
    result.places.assign(n, Place());
    // Zero here means no wrapping; the test in the loop then leaves line feeds as the only line
    // ends.
    const float wrap = options.dimensions.width > 0.f
                           ? options.dimensions.width
                           : (options.maxLineWidth > 0.f ? options.maxLineWidth : 0.f);
    std::vector<Line> lines;
    size_t i = 0;
    // Empty text skips the loop and yields no lines, so an unfixed block side becomes 0. Otherwise
    // the breaks inside end the loop.
    while (n > 0) {
        Line line;
        line.begin = i;
        float pen = 0.f;
        char32_t prev = 0;
        bool hasPrev = false;
        // The latest place the line may end before: the index the next line would start at and the
        // width the line would have.
        size_t breakAt = 0;
        float widthAtBreak = 0.f;
        bool endsParagraph = false;
        size_t j = i;
        for (; j < n; ++j) {
            const char32_t c = text[j];
            if (c == U'\n') {
                endsParagraph = true;
                break;
            }
            // Other control characters (a "\r" before a line feed) take no room and draw nothing.
            if (c < 0x20 && c != U'\t') continue;
            const FontLetter* letter = font.getLetter(c);
            // Kerning needs a previous letter on the same line, so a line's first letter gets
            // none. Code points without a letter leave prev alone, and kerning then spans across
            // them.
            const float kern = (letter && hasPrev) ? font.getKerning(prev, c) : 0.f;
            const float advance = letter ? letter->advance : 0.f;
            // Blanks never trigger a wrap; they may hang past the width, and the next visible
            // letter starts the new line.
            if (!isSpace(c) && j > line.begin) {
                const char32_t before = text[j - 1];
                // A blank before is enough by itself. Otherwise one of the two neighbours must be
                // CJK and the later one must be allowed to begin a line, so U+6F22 followed by "a"
                // may split but U+6F22 followed by U+3002 may not.
                const bool opportunity =
                    isSpace(before) || ((isCJK(c) || isCJK(before)) && !isNoBreakBefore(c));
                if (opportunity) {
                    breakAt = j;
                    widthAtBreak = line.width;
                }
                // Requiring a positive width keeps at least one visible letter on each wrapped
                // line, so a letter wider than the limit cannot stall the loop. With advances of
                // 10, no kerning and a limit of 55, "abc de" overflows at "e" (50 + 10); the line
                // falls back to index 4 with width 30, and "d" is placed again on the next line.
                if (wrap > 0.f && pen + kern + advance > wrap && line.width > 0.f) {
                    size_t next = 0;
                    if (breakAt > line.begin) {
                        next = breakAt;
                        line.width = widthAtBreak;
                    } else if (options.breakWithoutSpaces) {
                        // The line's width already ends at the previous letter, so it needs no
                        // correction here.
                        next = j;
                    }
                    if (next > line.begin) {
                        j = next;
                        break;
                    }
                }
            }
            Place& place = result.places[j];
            place.onLine = true;
            // The current line is pushed only after the loop, so the count of finished lines is
            // its index.
            place.line = static_cast<int>(lines.size());
            place.penX = pen + kern;
            if (letter) {
                pen += kern + advance;
                prev = c;
                hasPrev = true;
                if (!isSpace(c)) line.width = pen;
            }
        }
        line.end = j;
        // Letters past a wrap were placed on this line; the next line places them again.
        lines.push_back(line);
        if (j >= n) break;
        // A line feed is stepped over and belongs to no line's range; a wrap resumes at the very
        // letter that did not fit or at the earlier break.
        i = endsParagraph ? j + 1 : j;
        if (endsParagraph && i == n) {
            // A final line feed opens one more, empty line.
            Line empty;
            empty.begin = empty.end = n;
            lines.push_back(empty);
            break;
        }
    }

    const float lineHeight = font.getLineHeight();
    const float textHeight = lineHeight * static_cast<float>(lines.size());
    float widest = 0.f;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    const float width = options.dimensions.width > 0.f ? options.dimensions.width : widest;
    const float height = options.dimensions.height > 0.f ? options.dimensions.height : textHeight;
    float top = 0.f;  // from the block's top down to the first line's top
    // The offset goes negative when the text is taller than a fixed height, so centred text then
    // overhangs at both ends. Flooring keeps the centring offset a whole number.
    if (options.vAlign == TextVAlignment::CENTER)
        top = std::floor((height - textHeight) / 2.f);
    else if (options.vAlign == TextVAlignment::BOTTOM)
        top = height - textHeight;

    result.lineWidths.reserve(lines.size());
    for (size_t k = 0; k < lines.size(); ++k) {
        const Line& l = lines[k];
        float left = 0.f;
        if (options.hAlign == TextHAlignment::CENTER)
            left = std::floor((width - l.width) / 2.f);
        else if (options.hAlign == TextHAlignment::RIGHT)
            left = width - l.width;
        // Lines go down while y goes up, hence the subtraction. A height of 100 with two lines of
        // 20, centred, gives top 30 and line tops 70 and 50.
        const float lineTop = height - top - lineHeight * static_cast<float>(k);
        for (size_t p = l.begin; p < l.end; ++p) {
            Place& place = result.places[p];
            // Skipped control characters keep their default place, untouched by alignment.
            if (!place.onLine) continue;
            place.penX += left;
            place.lineTop = lineTop;
        }
        result.lineWidths.push_back(l.width);
    }
    result.contentSize = Size(width, height);
    return result;
}

}  // namespace engine
