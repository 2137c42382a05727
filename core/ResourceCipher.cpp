/*
 * Turns a key into a 256-entry table and XORs data with a stream drawn from it. A table from a
 * successful buildTable comes first; apply then serves both directions, while encipher adds the
 * marker and decipher uses it to decide whether to touch a buffer.
 */
#include "core/ResourceCipher.h"

bool ResourceCipher::isValidKey(const std::string& key) {
    if (key.empty()) return false;
    for (char ch : key) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c > 0x7E) return false;
    }
    return true;
}

bool ResourceCipher::buildTable(const std::string& key, Table& table) {
    table.fill(0);
    if (!isValidKey(key)) return false;
    int sum = kStartSum;
    for (std::size_t k = 0; k < table.size(); ++k) {
        // Signed on every target, so tables agree between ARM (unsigned char) and x86.
        sum += static_cast<signed char>(key[k % key.size()]);
        // Key "A" (65) gives 94, 159, 224, then 289 % 251 = 38; the sum peaks near 32,000, well
        // within int.
        table[k] = static_cast<unsigned char>(sum % kTableModulus);
    }
    return true;
}

void ResourceCipher::apply(const Table& table, unsigned char* data, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        // i counts from the buffer's start, so data must begin at the file's first byte. At i =
        // 200 the divisor is 6 + 131 = 137 and pick is 63.
        const std::size_t pick = i % ((i % kPickSpan) + kPickBase);
        data[i] ^= static_cast<unsigned char>((i + table[pick]) % kKeyModulus);
    }
}

bool ResourceCipher::endsWithMarker(const unsigned char* data, std::size_t n) {
    if (n < kMarkerSize) return false;
    const unsigned char* tail = data + n - kMarkerSize;
    return tail[0] == kMarker[0] && tail[1] == kMarker[1] && tail[2] == kMarker[2];
}

std::size_t ResourceCipher::decipher(const Table& table, unsigned char* data, std::size_t n) {
    if (!endsWithMarker(data, n)) return n;
    apply(table, data, n - kMarkerSize);
    return n - kMarkerSize;
}

std::string ResourceCipher::encipher(const Table& table, const std::string& plain) {
    std::string stored = plain;
    apply(table, reinterpret_cast<unsigned char*>(&stored[0]), stored.size());
    // The marker goes on after the XOR, because decipher looks for it unciphered.
    stored.append(reinterpret_cast<const char*>(kMarker), kMarkerSize);
    return stored;
}
