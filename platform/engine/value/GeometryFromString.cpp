/*
 * Parses brace-delimited number pairs into points, sizes and rects. readPair does the work and
 * moves a cursor past each pair, so a rect is two pairs joined by a comma inside outer braces, and
 * a size is a point under another type. Malformed shapes give zero as a whole, not a partly filled
 * result.
 */
#include "engine/value/GeometryFromString.h"

#include <cstdlib>

namespace engine {
namespace {

// Reads "{a,b}" starting at `pos` (leading spaces allowed); on success `pos` is just past the '}'.
bool readPair(const std::string& text, size_t& pos, float& a, float& b) {
    size_t open = text.find_first_not_of(" \t\r\n", pos);
    if (open == std::string::npos || text[open] != '{') return false;
    size_t close = text.find('}', open);
    if (close == std::string::npos) return false;
    std::string inner = text.substr(open + 1, close - open - 1);
    // The first '}' ends the pair, so "{{1,2},{3,4}}" yields "{1,2" here and is refused as nested.
    if (inner.find('{') != std::string::npos) return false;
    size_t comma = inner.find(',');
    // Exactly one comma is allowed: "{1,2,3}" fails.
    if (comma == std::string::npos || inner.find(',', comma + 1) != std::string::npos) return false;
    // Text that is not a number reads as 0, so "{a,5}" succeeds with 0 and 5.
    a = static_cast<float>(std::atof(inner.substr(0, comma).c_str()));
    b = static_cast<float>(std::atof(inner.substr(comma + 1).c_str()));
    pos = close + 1;
    return true;
}

bool onlySpaceFrom(const std::string& text, size_t pos) {
    return text.find_first_not_of(" \t\r\n", pos) == std::string::npos;
}

}  // namespace

Vec2 PointFromString(const std::string& text) {
    size_t pos = 0;
    float x = 0, y = 0;
    if (!readPair(text, pos, x, y) || !onlySpaceFrom(text, pos)) return Vec2::ZERO;
    return Vec2(x, y);
}

Size SizeFromString(const std::string& text) {
    Vec2 p = PointFromString(text);
    return Size(p.x, p.y);
}

Rect RectFromString(const std::string& text) {
    size_t open = text.find_first_not_of(" \t\r\n");
    size_t close = text.find_last_not_of(" \t\r\n");
    // A lone "{" fails here, so close lies beyond open and the length below cannot wrap.
    if (open == std::string::npos || text[open] != '{' || text[close] != '}') return Rect::ZERO;
    std::string inner = text.substr(open + 1, close - open - 1);
    // For "{{1,2},{3,4}}" inner is "{1,2},{3,4}": the first pair leaves pos at 5, on the comma,
    // and the second starts at 6.
    size_t pos = 0;
    float x = 0, y = 0, w = 0, h = 0;
    if (!readPair(inner, pos, x, y)) return Rect::ZERO;
    size_t comma = inner.find_first_not_of(" \t\r\n", pos);
    if (comma == std::string::npos || inner[comma] != ',') return Rect::ZERO;
    pos = comma + 1;
    if (!readPair(inner, pos, w, h) || !onlySpaceFrom(inner, pos)) return Rect::ZERO;
    return Rect(x, y, w, h);
}

}  // namespace engine
