#pragma once

#include <string>
#include <vector>

namespace engine {

// The image bytes of a particle file's embedded texture: base64 text (whitespace allowed) of a gzip
// or zlib stream, or of the image file itself, bare or as a "data:<type>;base64," address. Empty when
// the text is not base64 or the stream is damaged. Expanded data is capped at `maxBytes`.
std::vector<unsigned char> decodeTextureImageData(const std::string& text, size_t maxBytes = 64u << 20);

// Plain base64 (RFC 4648 alphabet, '=' padding optional, whitespace skipped); false on any other
// character.
bool decodeBase64(const std::string& text, std::vector<unsigned char>& out);

}  // namespace engine
