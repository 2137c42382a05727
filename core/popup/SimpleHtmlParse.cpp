/*
 * Splits marked-up text into coloured spans and paints a label's letters with them. The parser
 * goes once from left to right, with pos marking the first character not yet consumed. The label
 * function joins the span texts into one string, then walks its letters in the same order to
 * colour them.
 */
#include "core/popup/SimpleHtmlParse.h"

#include <cstdlib>

#include "engine/label/Label.h"
#include "engine/sprites/Sprite.h"

namespace {

const engine::Color3B kWhite(255, 255, 255);
const char* const kClose = "</color>";
constexpr size_t kCloseLength = 8;

// Code points in UTF-8 text: every byte that does not continue a sequence starts one.
int codePoints(const std::string& text) {
    // "é" is the bytes C3 A9: C3 counts, A9 continues it, so the result is 1.
    int count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

}  // namespace

engine::Color3B SimpleHtmlParse::colorFromRGB(uint32_t rgb) {
    return engine::Color3B(static_cast<uint8_t>((rgb >> 16) & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
                           static_cast<uint8_t>(rgb & 0xFF));
}

std::vector<FormatString> SimpleHtmlParse::parseString(const std::string& s) {
    std::vector<FormatString> spans;
    size_t pos = 0;
    while (pos < s.size()) {
        const size_t a = s.find('<', pos);
        if (a == std::string::npos || a > pos) {
            const size_t end = a == std::string::npos ? s.size() : a;
            spans.push_back({kWhite, s.substr(pos, end - pos)});
            pos = end;
            continue;
        }
        pos = a + 1;
        if (pos < s.size() && s[pos] == '/') {
            // A closing tag with no opening one: only "</" goes.
            ++pos;
            continue;
        }
        // pos already stands behind the "<", so the next round reads the rest as plain text: "a<b"
        // gives "a" and "b".
        if (s.compare(pos, 5, "color") != 0) continue;
        const size_t e = s.find('>', pos);
        if (e == std::string::npos) {
            spans.push_back({kWhite, s.substr(a)});
            break;
        }
        const size_t eq = s.find('=', pos);
        uint32_t rgb = 0;
        // An "=" behind the ">" belongs to the text; the colour then stays 0, black.
        if (eq != std::string::npos && eq < e) {
            const std::string digits = s.substr(eq + 1, e - eq - 1);
            rgb = static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
        }
        const size_t c = s.find(kClose, e + 1);
        if (c == std::string::npos) {
            spans.push_back({colorFromRGB(rgb), s.substr(e + 1)});
            break;
        }
        // For "<color=FF0000>Hi</color>" e is 13 and c is 16, so two characters are taken and pos
        // becomes 24.
        spans.push_back({colorFromRGB(rgb), s.substr(e + 1, c - e - 1)});
        pos = c + kCloseLength;
    }
    return spans;
}

void SimpleHtmlParse::formatLabelWithColor(engine::Label* label, const std::string& text) {
    if (!label) return;
    const std::vector<FormatString> spans = parseString(text);
    label->removeAllChildren();
    std::string joined;
    for (const FormatString& span : spans) joined += span.text;
    label->setString(joined);
    // Runs on across the spans, and advances even where the label has no letter sprite.
    int i = 0;
    for (const FormatString& span : spans) {
        const int letters = codePoints(span.text);
        for (int k = 0; k < letters; ++k, ++i)
            if (engine::Sprite* letter = label->getLetter(i)) letter->setColor(span.color);
    }
}
