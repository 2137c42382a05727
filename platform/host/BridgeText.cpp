/*
 * Converts text between UTF-8 and UTF-16 for the bridge and judges whether UTF-8 is well formed.
 * Validation and decoding to UTF-16 share decodeOne, so they agree on what counts as malformed,
 * but the first rejects the whole string while the second substitutes and goes on. The way back,
 * toUtf8, is strict and leaves no partial result.
 */
#include "host/BridgeText.h"

namespace engine {

namespace {

// Length of the well-formed sequence at text[i] and its code point; 0 when there is none.
size_t decodeOne(const std::string& text, size_t i, char32_t& cp) {
    const size_t n = text.size();
    const unsigned b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t len;
    char32_t min;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, min = 0x80, cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, min = 0x800, cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, min = 0x10000, cp = b0 & 0x07;
    } else {
        return 0;
    }
    // Checked before the continuation bytes are read, so a sequence cut off by the end of the text
    // is rejected.
    if (i + len > n) return 0;
    for (size_t k = 1; k < len; ++k) {
        const unsigned b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        // E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // The lead byte ranges alone still let through E0 80 80 (0, below min 0x800), ED A0 80 (the
    // surrogate 0xD800) and F4 90 80 80 (0x110000).
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

bool BridgeText::isValidUtf8(const std::string& text) {
    char32_t cp;
    for (size_t i = 0; i < text.size();) {
        const size_t len = decodeOne(text, i, cp);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::u16string BridgeText::toUtf16(const std::string& text) {
    std::u16string out;
    // One unit per byte is the upper bound: even four bytes give just two units.
    out.reserve(text.size());
    char32_t cp;
    for (size_t i = 0; i < text.size();) {
        size_t len = decodeOne(text, i, cp);
        if (len == 0) {
            cp = 0xFFFD;
            // Stepping one byte lets decoding resume at the next: E2 82 41 gives U+FFFD, U+FFFD,
            // 'A'.
            len = 1;
        }
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

bool BridgeText::toUtf8(const char16_t* units, size_t count, std::string& out) {
    out.clear();
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        char32_t cp = units[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= count || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) {
                out.clear();
                return false;
            }
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            // Skips the low surrogate already folded in; the next pass would take it for an
            // unpaired one.
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            out.clear();
            return false;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return true;
}

}  // namespace engine
