/*
 * Turns the text of an embedded picture into image bytes in up to three steps. A data address is
 * cut down to its base64 part, the base64 is decoded, and the result is inflated if its first two
 * bytes look like a gzip or zlib header. A failed step gives an empty vector, and no state is kept
 * between calls.
 */
#include "engine/particles/TextureImageData.h"

#include <zlib.h>

#include <cstring>

namespace engine {
namespace {

int base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Appends to `out` one chunk at a time until zlib reports the end of the stream. On false `out`
// may hold part of the data, which the caller here drops.
bool inflateAll(const std::vector<unsigned char>& in, size_t maxBytes, std::vector<unsigned char>& out) {
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    // 15 + 32: a gzip or a zlib header, told apart by zlib.
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return false;
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    unsigned char chunk[16384];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        size_t produced = sizeof chunk - zs.avail_out;
        // Tested before the copy, so `out` never grows past maxBytes; output of exactly maxBytes
        // still passes.
        if (out.size() + produced > maxBytes) {
            rc = Z_MEM_ERROR;
            break;
        }
        out.insert(out.end(), chunk, chunk + produced);
        if (rc == Z_OK && produced == 0 && zs.avail_in == 0) {
            rc = Z_DATA_ERROR;  // truncated stream
            break;
        }
    }
    inflateEnd(&zs);
    return rc == Z_STREAM_END;
}

}  // namespace

bool decodeBase64(const std::string& text, std::vector<unsigned char>& out) {
    out.clear();
    out.reserve(text.size() / 4 * 3);
    unsigned buffer = 0;
    int bits = 0;
    bool padding = false;
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        int v = base64Value(c);
        if (v < 0 || padding) return false;  // a stray character, or data after the padding
        // Six bits come in per character and a byte leaves once eight are waiting. For "TW", 19
        // and 22 make 1238 in 12 bits; 1238 >> 4 is 77, 'M', and 4 bits wait for the next
        // character. Bits left over at the end are dropped.
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<unsigned char>((buffer >> bits) & 0xFFu));
        }
    }
    return true;
}

std::vector<unsigned char> decodeTextureImageData(const std::string& text, size_t maxBytes) {
    // Some editors write the picture as a data address: "data:image/png;base64,<base64>".
    std::string base64Text;
    const std::string* base64 = &text;
    size_t start = text.find_first_not_of(" \t\r\n");
    if (start != std::string::npos && text.compare(start, 5, "data:") == 0) {
        const size_t comma = text.find(',', start);
        // The test for comma < 7 keeps comma - 7 from wrapping round below zero.
        if (comma == std::string::npos || comma < 7 || text.compare(comma - 7, 7, ";base64") != 0) return {};
        base64Text = text.substr(comma + 1);
        base64 = &base64Text;
    }
    std::vector<unsigned char> packed;
    if (!decodeBase64(*base64, packed) || packed.empty()) return {};
    const bool gzip = packed.size() >= 2 && packed[0] == 0x1f && packed[1] == 0x8b;
    // The low four bits must be 8 (deflate) and the two bytes, read as one number, a multiple of
    // 31: 0x78 0x9c is 30876 = 31 * 996. A PNG starts with 0x89, whose low bits are 9, so it is
    // returned as it is.
    const bool zlib =
        packed.size() >= 2 && (packed[0] & 0x0f) == 8 && ((packed[0] << 8) | packed[1]) % 31 == 0;
    if (!gzip && !zlib) return packed;  // the image file itself
    std::vector<unsigned char> image;
    if (!inflateAll(packed, maxBytes, image)) return {};
    return image;
}

}  // namespace engine
