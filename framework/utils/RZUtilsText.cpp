/*
 * Splits, replaces, compares and parses short strings, and formats the engine clock as local time.
 * The const char* overloads of split, replace, replaceAll and stringAddInt turn null into an empty
 * string and pass on to the std::string ones, which hold the rules. Functions with a vector
 * parameter append to it and never clear it. Numbers are read with atoi and atof, so text that is
 * no number counts as 0.
 */
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "engine/base/Clock.h"
#include "framework/utils/RZUtils.h"

namespace {

std::string localTime(const char* format) {
    time_t seconds = static_cast<time_t>(engine::Clock::get()->nowMicros() / 1000000);
    struct tm parts {};
    localtime_r(&seconds, &parts);
    char text[64];
    // strftime returns 0 when the result does not fit in the buffer, which makes the returned
    // string empty.
    size_t n = std::strftime(text, sizeof text, format, &parts);
    return std::string(text, n);
}

}  // namespace

// Each character of delimiters separates on its own, and a run of them counts as one. A leading
// delimiter gives an empty first piece, a trailing one gives nothing: ",a,,b," split at ","
// appends "", "a" and "b". Empty text appends one empty piece.
void RZUtils::split(const std::string& text, const std::string& delimiters, std::vector<std::string>& out) {
    size_t pos = 0;
    while (true) {
        size_t end = text.find_first_of(delimiters, pos);
        out.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos) return;
        size_t next = text.find_first_not_of(delimiters, end);
        if (next == std::string::npos) return;
        pos = next;
    }
}

void RZUtils::split(const char* text, const char* delimiters, std::vector<std::string>& out) {
    split(std::string(text ? text : ""), std::string(delimiters ? delimiters : ""), out);
}

bool RZUtils::replace(std::string& s, const std::string& from, const std::string& to) {
    // An empty pattern would be found at position 0, and to would be inserted there.
    if (from.empty()) return false;
    size_t at = s.find(from);
    if (at == std::string::npos) return false;
    s.replace(at, from.size(), to);
    return true;
}

std::string RZUtils::replace(const char* text, const char* from, const char* to) {
    std::string s(text ? text : "");
    replace(s, std::string(from ? from : ""), std::string(to ? to : ""));
    return s;
}

bool RZUtils::replaceAll(std::string& s, const std::string& from, const std::string& to) {
    if (from.empty()) return true;
    // When to contains from, searching from the start again would find the inserted text and never
    // end. This single pass resumes behind each insertion: "a" to "aa" turns "aba" into "aabaa".
    if (to.find(from) != std::string::npos) {
        for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
            s.replace(at, from.size(), to);
        return true;
    }
    // Each round searches from the start, so matches that a replacement brings about go too:
    // removing "ab" from "aabb" leaves "ab", then nothing.
    while (replace(s, from, to)) {
    }
    return true;
}

std::string RZUtils::replaceAll(const char* text, const char* from, const char* to) {
    std::string s(text ? text : "");
    replaceAll(s, std::string(from ? from : ""), std::string(to ? to : ""));
    return s;
}

void RZUtils::stringAddInt(std::string& s, int n, int width) {
    char text[32];
    // Pads with zeros up to width, the sign included: 7 at width 3 gives "007", -5 gives "-05".
    // Longer numbers keep all their digits.
    std::snprintf(text, sizeof text, "%0*d", width, n);
    s += text;
}

std::string RZUtils::stringAddInt(const char* text, int n, int width) {
    std::string s(text ? text : "");
    stringAddInt(s, n, width);
    return s;
}

bool RZUtils::startWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0 && text.size() >= prefix.size();
}

bool RZUtils::endWith(const std::string& text, const std::string& suffix) {
    // The last occurrence is the only one that can touch the end. An empty suffix is found at
    // text.size() and so matches.
    size_t at = text.rfind(suffix);
    return at != std::string::npos && at + suffix.size() == text.size();
}

bool RZUtils::equals(const std::string& text, const std::string& other) {
    return text == other;
}

// Reads "{12,34.5}" as x 12 and y 34.5. The first and last characters are dropped whatever they
// are. Null, text shorter than two characters or a missing comma leaves x and y untouched.
void RZUtils::parsePositionCString(const char* text, float& x, float& y) {
    if (!text) return;
    std::string s(text);
    if (s.size() < 2) return;
    s = s.substr(1, s.size() - 2);
    size_t comma = s.find(',');
    if (comma == std::string::npos) return;
    x = static_cast<float>(std::atof(s.substr(0, comma).c_str()));
    y = static_cast<float>(std::atof(s.substr(comma + 1).c_str()));
}

void RZUtils::parsePositionString(const std::string& text, float& x, float& y) {
    parsePositionCString(text.c_str(), x, y);
}

void RZUtils::parseIntString(const std::string& text, std::vector<int>& out) {
    if (text.empty()) return;
    size_t sep = text.find(',', 1);
    if (sep == std::string::npos) {
        out.push_back(std::atoi(text.c_str()));
        return;
    }
    size_t pos = 0;
    while (true) {
        out.push_back(std::atoi(text.substr(pos, sep - pos).c_str()));
        pos = sep + 1;
        // The search skips the first character of the item, so items are expected to be non-empty.
        // In "3,14,5" the separators are found at 1 and 4, and the 5 is added as the rest. A start
        // beyond the end just gives npos, so a trailing comma adds no item.
        size_t next = text.find(',', sep + 2);
        if (next == std::string::npos) {
            if (pos < text.size()) out.push_back(std::atoi(text.c_str() + pos));
            return;
        }
        sep = next;
    }
}

// Expects "red|green|blue" in decimal; with fewer than two bars the result is black. Only the low
// byte of each number is kept, so 300 becomes 44.
engine::Color3B RZUtils::parseColorString(const std::string& text) {
    size_t first = text.find('|');
    size_t second = first == std::string::npos ? std::string::npos : text.find('|', first + 1);
    if (second == std::string::npos) return engine::Color3B(0, 0, 0);
    auto part = [&](size_t from, size_t to) {
        return static_cast<uint8_t>(std::atoi(text.substr(from, to - from).c_str()) & 0xff);
    };
    return engine::Color3B(part(0, first), part(first + 1, second), part(second + 1, text.size()));
}

std::string RZUtils::getSystemYMDHMS() {
    return localTime("%Y%m%d%H%M%S");
}

std::string RZUtils::getSystemYMD() {
    return localTime("%Y%m%d");
}
