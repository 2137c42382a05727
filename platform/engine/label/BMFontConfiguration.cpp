/*
 * Turns the text of a bitmap font description into numbers, page names and lists of letters and
 * kerning pairs. The parser cuts the text into lines, takes the first word of a line as its tag
 * and hands the rest to pairsOf, which returns raw strings. toInt and toCodePoint then convert the
 * wanted values without ever failing. No line depends on an earlier one, so the two requirements,
 * a common line and at least one letter, are checked after the last line.
 */
#include "engine/label/BMFontConfiguration.h"

#include <climits>
#include <cstdlib>
#include <utility>

namespace engine {

namespace {

// Carriage return counts as blank so that files with CRLF line ends parse the same: lines are
// split at '\n' alone, which leaves a '\r' at their end.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// The key=value pairs of one line after its tag. A quoted value runs to the closing quote, so file
// and face names may hold spaces.
std::vector<std::pair<std::string, std::string>> pairsOf(const std::string& line, size_t pos) {
    std::vector<std::pair<std::string, std::string>> pairs;
    const size_t n = line.size();
    while (pos < n) {
        while (pos < n && isBlank(line[pos])) ++pos;
        size_t keyStart = pos;
        while (pos < n && !isBlank(line[pos]) && line[pos] != '=') ++pos;
        std::string key = line.substr(keyStart, pos - keyStart);
        std::string value;
        // The '=' must touch both key and value. In "x=12 y" the key x gets "12" and y gets an
        // empty string, which toInt later reads as 0.
        if (pos < n && line[pos] == '=') {
            ++pos;
            if (pos < n && line[pos] == '"') {
                size_t close = line.find('"', pos + 1);
                // An unclosed quote takes the rest of the line as its value, and pos lands on n so
                // the loop ends.
                if (close == std::string::npos) close = n;
                value = line.substr(pos + 1, close - pos - 1);
                pos = close < n ? close + 1 : n;
            } else {
                size_t valueStart = pos;
                while (pos < n && !isBlank(line[pos])) ++pos;
                value = line.substr(valueStart, pos - valueStart);
            }
        }
        // Trailing blanks or a stray '=' give an empty key, which is dropped here.
        if (!key.empty()) pairs.emplace_back(std::move(key), std::move(value));
    }
    return pairs;
}

int toInt(const std::string& s) {
    char* end = nullptr;
    // strtoll saturates on overflow, so a huge number still ends at INT_MAX or INT_MIN below.
    // Trailing text is ignored: "12px" gives 12.
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (end == s.c_str()) return 0;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

char32_t toCodePoint(const std::string& s) {
    int v = toInt(s);
    // A negative id becomes 0 instead of wrapping round to a huge code point: "-1" gives 0.
    return v < 0 ? 0 : static_cast<char32_t>(v);
}

}  // namespace

bool BMFontConfiguration::parse(const std::string& text, std::string* error) {
    *this = BMFontConfiguration();
    bool sawCommon = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        // Steps over the newline. For a last line without one, end is the text size, so start goes
        // past it and the loop stops.
        start = end + 1;
        size_t pos = 0;
        while (pos < line.size() && isBlank(line[pos])) ++pos;
        size_t tagEnd = pos;
        while (tagEnd < line.size() && !isBlank(line[tagEnd])) ++tagEnd;
        const std::string tag = line.substr(pos, tagEnd - pos);
        if (tag == "common") {
            sawCommon = true;
            for (const auto& kv : pairsOf(line, tagEnd)) {
                if (kv.first == "lineHeight")
                    lineHeight = toInt(kv.second);
                else if (kv.first == "base")
                    base = toInt(kv.second);
                else if (kv.first == "scaleW")
                    scaleW = toInt(kv.second);
                else if (kv.first == "scaleH")
                    scaleH = toInt(kv.second);
                else if (kv.first == "pages")
                    pages = toInt(kv.second);
            }
        } else if (tag == "page") {
            int id = 0;
            std::string file;
            for (const auto& kv : pairsOf(line, tagEnd)) {
                if (kv.first == "id")
                    id = toInt(kv.second);
                else if (kv.first == "file")
                    file = kv.second;
            }
            // A repeated id replaces the earlier file, and the map keeps pages in ascending id
            // order whatever their order in the text.
            pageFiles[id] = file;
        } else if (tag == "char") {
            Char c;
            for (const auto& kv : pairsOf(line, tagEnd)) {
                const std::string& k = kv.first;
                if (k == "id")
                    c.id = toCodePoint(kv.second);
                else if (k == "x")
                    c.x = toInt(kv.second);
                else if (k == "y")
                    c.y = toInt(kv.second);
                else if (k == "width")
                    c.width = toInt(kv.second);
                else if (k == "height")
                    c.height = toInt(kv.second);
                else if (k == "xoffset")
                    c.xoffset = toInt(kv.second);
                else if (k == "yoffset")
                    c.yoffset = toInt(kv.second);
                else if (k == "xadvance")
                    c.xadvance = toInt(kv.second);
                else if (k == "page")
                    c.page = toInt(kv.second);
            }
            // Repeated ids are all kept, in file order.
            chars.push_back(c);
        } else if (tag == "kerning") {
            Kerning k;
            for (const auto& kv : pairsOf(line, tagEnd)) {
                if (kv.first == "first")
                    k.first = toCodePoint(kv.second);
                else if (kv.first == "second")
                    k.second = toCodePoint(kv.second);
                else if (kv.first == "amount")
                    k.amount = toInt(kv.second);
            }
            kernings.push_back(k);
        }
        // "info", "chars", "kernings" and anything else carry nothing the label uses.
    }
    if (!sawCommon) {
        if (error) *error = "no \"common\" line";
        return false;
    }
    // On either failure the fields keep what was read so far, so a caller should use them only
    // after true.
    if (chars.empty()) {
        if (error) *error = "no characters";
        return false;
    }
    return true;
}

}  // namespace engine
